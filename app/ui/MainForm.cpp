/*
 * Builds the main window: the constructor makes the tab control, fills the first tab itself and
 * hands each other tab page, with the timer it runs on, to a page object. The timers are made
 * before the pages because the page constructors take them by reference, and coreView goes to the
 * core at the end, when the controls it looks up exist. Form_Load then writes the version, sets up
 * the help for the window and resets both fan divisors; Form_Unload closes the help.
 */
#include "MainForm.h"

#include "AppVersion.h"
#include "ChannelModePage.h"
#include "Pictures.h"
#include "Place.h"
#include "ReadWritePage.h"
#include "VisualDisplayPage.h"
#include "frmAbout.h"

#include <core/Declarations.h>
#include <core/Help.h>
#include <core/MainView.h>

using namespace vb;

namespace {

Timer* MakeTimer(QObject* parent, const QString& name) {
    auto* t = new Timer(parent);
    t->setName(name);
    t->setInterval(0);
    return t;
}

}  // namespace

QString MainForm::NoteText() {
    return QStringLiteral(
               "To begin monitoring the QVM3650 applications board voltages, temperatures and fan speeds, the ") +
           "\"Start\"" + " bit in the first configuration register must be set to 1. Alternatively, pressing the " +
           "\"easy setup\"" +
           " button on the visual display tab will set this bit high. Press F1 for more information.";
}

MainForm::MainForm(QWidget* parent) : Form(parent) {
    setName("MainForm");
    setCaption("QVM3650 Evaluation Software");
    setWidth(12000);
    setHeight(8400);
    // Controls sit at fixed twip positions with no layout behind them, so the window must not be
    // resized; setFixedSize is Qt's own and takes pixels.
    setFixedSize(twipsToPixels(12000), twipsToPixels(8400));

    // The order of these captions gives the tab indices and must match the Tab enum, which tabPage
    // and the tab change rely on.
    Main_Form_Tab = new TabDlg::SSTab({"Main", "Read/Write", "Visual Display", "Channel Mode/VID "}, this);
    Main_Form_Tab->setName("Main_Form_Tab");
    Main_Form_Tab->Move(60, 60, 11880, 8280);

    QWidget* page = Main_Form_Tab->Page(MainTab);
    Label4 = ui::PlaceLabel(page, "Label4", "QVM3650 Evaluation Software", 240, 420, 11280, 660);
    Label4->setFontSize(20);
    Label4->setFontBold(true);
    Label4->setAlignment(2);

    Image2 = new Image(page);
    Image2->setName("Image2");
    Image2->Move(600, 1500, 4800, 4200);
    Image2->setStretch(true);
    Image2->setPicture(Pictures::EvaluationBoard(QSize(twipsToPixels(4800), twipsToPixels(4200))));

    Label5 = ui::PlaceLabel(page, "Label5", "Version:", 6000, 1620, 1140, 330);
    Label5->setFontBold(true);
    lblVersion = ui::PlaceLabel(page, "lblVersion", QString(), 7200, 1620, 3600, 330);
    Label3 = ui::PlaceLabel(page, "Label3", "Press F1 for Help.", 6000, 2160, 4800, 330);
    Label28 = ui::PlaceLabel(page, "Label28", "Note:", 6000, 2880, 1140, 330);
    Label28->setFontBold(true);
    Label31 = ui::PlaceLabel(page, "Label31", NoteText(), 6000, 3240, 5340, 1920);
    Label31->setWordWrap(true);
    // The qualified call reaches Qt's own setAlignment with its flags; the one of vb::Label takes
    // a number, like the 2 given to the title above.
    Label31->QLabel::setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Command3 = new CommandButton("About", page);
    Command3->setName("Command3");
    Command3->Move(6000, 5340, 1455, 420);

    visual_timer = MakeTimer(this, "visual_timer");
    visual_timer->setEnabled(false);
    Timer3 = MakeTimer(this, "Timer3");
    vid_channel_mode = MakeTimer(this, "vid_channel_mode");
    readWritePage = new ReadWritePage(*this, *Timer3, tabPage(ReadWriteTab));
    visualDisplayPage = new VisualDisplayPage(*this, *visual_timer, tabPage(VisualDisplayTab));
    channelModePage = new ChannelModePage(*this, *vid_channel_mode, tabPage(ChannelModeTab));

    connect(Main_Form_Tab, &TabDlg::SSTab::Changed, this, &MainForm::Main_Form_Tab_Changed);
    connect(Main_Form_Tab, &TabDlg::SSTab::MouseMove, this, &MainForm::Main_Form_Tab_MouseMove);
    connect(Command3, &CommandButton::Click, this, &MainForm::Command3_Click);
    core::SetMainView(&coreView);
}

// coreView is a member, so it is destroyed before the base class deletes the child controls, and
// the core lets go of the window first.
MainForm::~MainForm() = default;

QWidget* MainForm::tabPage(int i) const {
    if (i < 0 || i >= Main_Form_Tab->Tabs()) return nullptr;
    return Main_Form_Tab->Page(static_cast<int16_t>(i));
}

void MainForm::Form_Load() {
    lblVersion->setCaption(App::VersionText());
    core::SetUpHelp(hWnd());
    Declarations::Fan1Divisor = 1;
    Declarations::Fan2Divisor = 1;
}

void MainForm::Form_Unload() { core::CloseHelp(); }

void MainForm::Command3_Click() { frmAbout::ShowAbout(); }
