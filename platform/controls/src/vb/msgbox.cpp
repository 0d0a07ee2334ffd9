// Message boxes: the real box, the test seam and the scripted responder.
#include "controls/vb/msgbox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>

#include <algorithm>
#include <utility>

namespace vb {

namespace {
// Turns a MsgBox call into a result code, either through an installed responder or through a modal
// QMessageBox. MsgBox packs its arguments into a MsgBoxCall and passes it to g_responder if one is
// set, else to showRealBox, which maps the codes to Qt buttons and the clicked button back.
// ScriptedMsgBoxes occupies that single global slot for its lifetime, records the calls it gets
// and replays queued answers in order.
MsgBoxResponder g_responder;

// The order counts, as defaultResult picks from this list by position. An unknown set falls back
// to OK alone, so the list is never empty and size() - 1 cannot wrap.
std::vector<int> buttonResults(int set) {
    switch (set) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK};
    }
}

QMessageBox::StandardButton standardButton(int result) {
    switch (result) {
    case vbCancel: return QMessageBox::Cancel;
    case vbAbort: return QMessageBox::Abort;
    case vbRetry: return QMessageBox::Retry;
    case vbIgnore: return QMessageBox::Ignore;
    case vbYes: return QMessageBox::Yes;
    case vbNo: return QMessageBox::No;
    default: return QMessageBox::Ok;
    }
}

int showRealBox(const MsgBoxCall& call) {
    QString text = call.prompt;
    // CR LF pairs go first; replacing lone CRs first would turn each pair into two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(call.title);
    box.setText(text);
    box.setWindowModality(Qt::ApplicationModal);
    switch (call.icon()) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    const std::vector<int> results = buttonResults(call.buttonSet());
    QMessageBox::StandardButtons set;
    for (int r : results) set |= standardButton(r);
    box.setStandardButtons(set);
    box.setDefaultButton(standardButton(call.defaultResult()));
    const int chosen = box.exec();
    for (int r : results)
        if (chosen == standardButton(r)) return r;
    // Closed without a button: Cancel where there is one, else the default.
    for (int r : results)
        if (r == vbCancel) return r;
    return call.defaultResult();
}
}  // namespace

int MsgBoxCall::defaultResult() const {
    const std::vector<int> results = buttonResults(buttonSet());
    // The default button number sits above the low eight bits: 0x100 >> 8 is 1, which in a Yes/No
    // set gives vbNo. An index past the end is cut to the last button.
    const size_t index = std::min<size_t>(static_cast<size_t>(defaultButton() >> 8), results.size() - 1);
    return results[index];
}

int MsgBox(const QString& prompt, int buttons, const QString& title) {
    MsgBoxCall call;
    call.prompt = prompt;
    call.buttons = buttons;
    call.title = title.isEmpty() ? QCoreApplication::applicationName() : title;
    if (g_responder) return g_responder(call);
    return showRealBox(call);
}

void setMsgBoxResponder(MsgBoxResponder responder) { g_responder = std::move(responder); }

ScriptedMsgBoxes::ScriptedMsgBoxes() {
    // The lambda holds this, so the destructor must empty the slot before the object is gone.
    setMsgBoxResponder([this](const MsgBoxCall& c) { return respond(c); });
}

ScriptedMsgBoxes::~ScriptedMsgBoxes() { setMsgBoxResponder({}); }

void ScriptedMsgBoxes::answer(int result, std::function<void()> whileOpen) {
    answers_.push_back({result, std::move(whileOpen)});
}

int ScriptedMsgBoxes::respond(const MsgBoxCall& call) {
    calls_.push_back(call);
    if (answers_.empty()) return call.defaultResult();
    Answer a = std::move(answers_.front());
    // The answer leaves the queue before whileOpen runs, so a message box opened inside that
    // callback takes the next answer and not this one again.
    answers_.erase(answers_.begin());
    if (a.whileOpen) a.whileOpen();
    return a.result;
}

}  // namespace vb
