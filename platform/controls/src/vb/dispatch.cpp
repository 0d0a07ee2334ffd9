// Guarded dispatch: errors that escape a notification are reported, not fatal.
#include "controls/vb/dispatch.h"

#include <exception>

#include "controls/vb/form.h"
#include "controls/vb/msgbox.h"

namespace vb {

namespace {
int g_depth = 0;
bool g_reporting = false;
QString g_lastError;
int g_errorCount = 0;

void reportError(const QString& text) {
    g_lastError = text;
    ++g_errorCount;
    // The message box can let further events run, and one of their handlers may fail as well. That
    // error is recorded and logged, but opens no second box.
    if (g_reporting) {
        qWarning("unhandled error while an error report is open: %s", qPrintable(text));
        return;
    }
    g_reporting = true;
    try {
        MsgBox(text, vbCritical | vbOKOnly, QStringLiteral("Error"));
    } catch (...) {
        qWarning("error report failed: %s", qPrintable(text));
    }
    g_reporting = false;
}
}  // namespace

// The EndProgram thrown by End() stops here without a report: it has done its work by unwinding
// the handler.
void Dispatch(const std::function<void()>& fn) {
    // The destructor lowers the depth on every way out. It is still raised while an error is being
    // reported.
    struct Depth {
        Depth() { ++g_depth; }
        ~Depth() { --g_depth; }
    } depth;
    try {
        fn();
    } catch (const EndProgram&) {
    } catch (const std::exception& e) {
        reportError(QString::fromUtf8(e.what()));
    } catch (...) {
        reportError(QStringLiteral("Unexpected error"));
    }
}

QString LastDispatchError() { return g_lastError; }
int DispatchErrorCount() { return g_errorCount; }
int DispatchDepth() { return g_depth; }

}  // namespace vb
