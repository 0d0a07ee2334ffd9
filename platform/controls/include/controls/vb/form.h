// Forms, their lifecycle and the end of the program.
#pragma once

#include <QCursor>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

#include "controls/vb/base.h"
#include "controls/vb/colour.h"

namespace vb {

// A top-level window. Subclasses build their controls in the constructor and override Form_Load
// and Form_Unload. Load runs Form_Load once per load; Show loads if needed and shows modeless;
// Unload (also the close box) runs Form_Unload, stops every timer the form owns, hides the window
// and removes it from Forms(). When the last loaded form is unloaded the program ends. F1 opens
// the help file.
class Form : public QWidget, public ControlBase {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    void Load();    // Load Form
    void Show();    // Form.Show (modeless)
    void Hide();    // Form.Hide (stays loaded)
    void Unload();  // Unload Form
    bool IsLoaded() const { return loaded_; }

    QString Caption() const;
    void setCaption(const QString& caption);
    OLE_COLOR BackColor() const { return backColor_; }
    void setBackColor(OLE_COLOR c);

    // The window's pointer: vbDefault, vbCustom (MouseIcon, by default customCursor()),
    // vbHourglass, vbIconPointer, ...
    void setMousePointer(int16_t pointer) override;
    QCursor MouseIcon() const { return mouseIcon_; }
    void setMouseIcon(const QCursor& icon);

    void* hWnd() { return this; }
    // What F1 does: WinHelpA with the program's help file (nothing when none is set).
    void ShowHelp();

signals:
    void Loaded();    // after Form_Load
    void Unloaded();  // after Form_Unload, once the form has left Forms()

protected:
    virtual void Form_Load() {}
    virtual void Form_Unload() {}

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool loaded_ = false;
    bool unloading_ = false;
    OLE_COLOR backColor_ = vbButtonFace;
    QCursor mouseIcon_;
};

// The loaded forms, in load order.
std::vector<Form*> Forms();
// Unloads every loaded form (each runs its Form_Unload).
void UnloadAllForms();
// End: stops the program at once, without unload routines. In the program (controls::install()
// ran) the process exits. Otherwise (tests) ProgramEnded() becomes true, the end handler (if
// any) runs and EndProgram is thrown, which abandons the notification: Dispatch passes it
// silently.
struct EndProgram {};
[[noreturn]] void End();
void setEndHandler(std::function<void()> handler);
// When the last loaded form is unloaded the program ends: in the program the event loop quits;
// in tests only ProgramEnded() becomes true and the handler (if any) runs.
void setProgramEndHandler(std::function<void()> handler);
bool ProgramEnded();             // the last form has been unloaded, or End ran
void resetProgramState();        // tests: forget ProgramEnded
void setRealProgram(bool real);  // called by controls::install()

}  // namespace vb
