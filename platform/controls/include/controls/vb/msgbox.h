// Message boxes, and a scripted stand-in for tests.
#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace vb {

constexpr int vbOKOnly = 0;
constexpr int vbOKCancel = 1;
constexpr int vbAbortRetryIgnore = 2;
constexpr int vbYesNoCancel = 3;
constexpr int vbYesNo = 4;
constexpr int vbRetryCancel = 5;
constexpr int vbCritical = 16;
constexpr int vbQuestion = 32;
constexpr int vbExclamation = 48;
constexpr int vbInformation = 64;
constexpr int vbDefaultButton1 = 0;
constexpr int vbDefaultButton2 = 256;
constexpr int vbDefaultButton3 = 512;

constexpr int vbOK = 1;
constexpr int vbCancel = 2;
constexpr int vbAbort = 3;
constexpr int vbRetry = 4;
constexpr int vbIgnore = 5;
constexpr int vbYes = 6;
constexpr int vbNo = 7;

// One message box as shown.
struct MsgBoxCall {
    QString prompt;                                  // exactly as passed (line breaks as given, e.g. "\r")
    int buttons = 0;                                 // the whole buttons argument
    QString title;                                   // the title shown (the application name when none was passed)
    int buttonSet() const { return buttons & 0x7; }  // vbOKOnly, vbYesNo, ...
    int icon() const { return buttons & 0x70; }      // 0, vbCritical, vbExclamation, ...
    int defaultButton() const { return buttons & 0x300; }  // vbDefaultButton1..3
    int defaultResult() const;                             // the answer of the default button
};

// Shows a modal message box and returns the button chosen (vbOK, vbYes, ...). The real box is
// a QMessageBox; its nested event loop keeps timers ticking while it is open.
int MsgBox(const QString& prompt, int buttons = vbOKOnly, const QString& title = QString());

// Test seam: while set, MsgBox calls the responder instead of showing a box. The responder may
// run events (timer ticks) before it answers, as if the box were open.
using MsgBoxResponder = std::function<int(const MsgBoxCall&)>;
void setMsgBoxResponder(MsgBoxResponder responder);  // empty: the real box again

// Scripted responder for tests: records every box, answers from a queue (the default button's
// answer when the queue is empty); an answer may carry an action run while the box is "open".
class ScriptedMsgBoxes {
public:
    ScriptedMsgBoxes();   // installs itself
    ~ScriptedMsgBoxes();  // restores the real box
    ScriptedMsgBoxes(const ScriptedMsgBoxes&) = delete;
    ScriptedMsgBoxes& operator=(const ScriptedMsgBoxes&) = delete;

    void answer(int result, std::function<void()> whileOpen = {});
    const std::vector<MsgBoxCall>& calls() const { return calls_; }
    int count() const { return static_cast<int>(calls_.size()); }
    const MsgBoxCall& last() const { return calls_.back(); }
    void clear() { calls_.clear(); }

private:
    struct Answer {
        int result;
        std::function<void()> whileOpen;
    };
    int respond(const MsgBoxCall& call);
    std::vector<MsgBoxCall> calls_;
    std::vector<Answer> answers_;
};

}  // namespace vb
