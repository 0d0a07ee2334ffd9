// The about box: the program's title, version and purpose. Modeless, without owner, one
// instance at a time.
#pragma once

#include <controls/controls.h>

class frmAbout : public vb::Form {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);
    ~frmAbout() override;

    // Shows the box, creating and loading it when none is open; brings the open one forward.
    static void ShowAbout();
    // The open box (nullptr when none).
    static frmAbout* Current();

    vb::Image* picIcon;
    vb::Label* lblTitle;
    vb::Label* lblVersion;
    vb::Label* lblDescription;
    vb::Label* lblDisclaimer;
    vb::CommandButton* cmdOK;

    void cmdOK_Click();

protected:
    void Form_Load() override;
};
