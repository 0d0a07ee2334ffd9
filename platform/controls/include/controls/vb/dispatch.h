// Guarded dispatch of notifications.
#pragma once

#include <QString>

#include <functional>

namespace vb {

// Runs fn; an exception that fn lets escape is reported once in a message box titled "Error" (the
// exception's text, critical icon, OK) and the program keeps running. While such a report is
// open, further escaped errors are written to the log instead of stacking more boxes. Every
// notification and timer tick of these controls is raised through here; forms may use it for
// their own entry points too. End() (below) is not an error: it passes silently.
void Dispatch(const std::function<void()>& fn);
// The text reported for the last escaped error, and how many were caught (tests).
QString LastDispatchError();
int DispatchErrorCount();
// Nesting depth of Dispatch calls now running (0: outside every notification).
int DispatchDepth();

}  // namespace vb
