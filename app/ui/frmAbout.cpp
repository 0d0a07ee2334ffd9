/*
 * Builds the fixed-size about box and keeps at most one current instance. ShowAbout creates the
 * box on demand; closing it raises Unloaded, which schedules its deletion, and the guarded pointer
 * then clears itself.
 */
#include "frmAbout.h"

#include "AppVersion.h"
#include "Pictures.h"
#include "Place.h"

#include <QPointer>

using namespace vb;

namespace {

// The QPointer does not own the box; it turns null once the box is destroyed, so it never dangles.
QPointer<frmAbout>& Instance() {
    static QPointer<frmAbout> instance;
    return instance;
}

}  // namespace

frmAbout::frmAbout(QWidget* parent) : Form(parent) {
    setName("frmAbout");
    setWidth(6300);
    setHeight(3600);
    setFixedSize(twipsToPixels(6300), twipsToPixels(3600));

    picIcon = new Image(this);
    picIcon->setName("picIcon");
    picIcon->Move(240, 240, 720, 720);
    picIcon->setStretch(true);
    picIcon->setPicture(Pictures::ChipIcon(QSize(twipsToPixels(720), twipsToPixels(720))));

    lblTitle = ui::Place<Label>(this, "lblTitle", 1200, 240, 4860, 480);
    lblTitle->setFontSize(12);
    lblTitle->setFontBold(true);
    lblVersion = ui::Place<Label>(this, "lblVersion", 1200, 780, 4860, 300);
    lblDescription = ui::Place<Label>(this, "lblDescription", 1200, 1200, 4860, 1140);
    lblDescription->setCaption(
        "This software allows the user to read and write to an QVM3650 on a computer motherboard connected to the "
        "SMBus or alternatively, an QVM3650 Evaluation Board connected to either a parallel printer port or a PC "
        "SMBus ");
    lblDisclaimer = ui::Place<Label>(this, "lblDisclaimer", 240, 2700, 4200, 600);
    lblDisclaimer->setCaption("Warning: ");

    cmdOK = new CommandButton("OK", this);
    cmdOK->setName("cmdOK");
    cmdOK->Move(4800, 2820, 1260, 375);
    cmdOK->setDefault(true);

    connect(cmdOK, &CommandButton::Click, this, &frmAbout::cmdOK_Click);
    // Discarded once closed; the next ShowAbout creates a new one.
    connect(this, &Form::Unloaded, this, &QObject::deleteLater);
}

frmAbout::~frmAbout() = default;

frmAbout* frmAbout::Current() { return Instance().data(); }

void frmAbout::ShowAbout() {
    QPointer<frmAbout>& box = Instance();
    // A closed box still exists until the event loop runs its deleteLater, so a non-null pointer
    // is not enough and IsLoaded is asked too. The old box still deletes itself after the pointer
    // has moved on.
    if (!box || !box->IsLoaded()) box = new frmAbout;
    box->Show();
    box->raise();
    box->activateWindow();
}

// Fills the caption and the two labels that the constructor leaves without text.
void frmAbout::Form_Load() {
    setCaption("About " + App::Title());
    lblVersion->setCaption(App::VersionText());
    lblTitle->setCaption(App::Title());
}

// Goes through Unload so that Unloaded fires and the box is discarded.
void frmAbout::cmdOK_Click() { Unload(); }
