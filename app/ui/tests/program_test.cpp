// The main window frame, the about box, and the program's main road end to end.
#include "UiFixture.h"

#include "frmAbout.h"

#include <core/Declarations.h>
#include <core/LinkNewComPort.h>
#include <winapi/winapi.h>

#include <QCoreApplication>
#include <QKeyEvent>

#include <controls/controls.h>

namespace {

using Program = UiFixture;

// Only Byte events count on the ports, so a trace holding just other kinds of event still reads as
// untouched. On the SMBus a single recorded transfer is enough. The answer covers everything since
// the last ClearBus, not just the latest step.
bool BusTouched(hwsim::Machine& m) {
    for (size_t i = 0; i < m.portCount(); ++i)
        for (const hwsim::BusEvent& e : m.port(i).events())
            if (e.kind == hwsim::BusEvent::Kind::Byte) return true;
    return !m.smbus().transfers().empty();
}

// Starts a new stretch for BusTouched. Without it, traffic recorded earlier, such as the wizard's
// search, would count against the step under test.
void ClearBus(hwsim::Machine& m) {
    for (size_t i = 0; i < m.portCount(); ++i) m.port(i).clearTrace();
    m.smbus().clearTransfers();
}

TEST_F(Program, MainWindowFrame) {
    MainForm main;
    EXPECT_EQ(main.Caption(), "QVM3650 Evaluation Software");
    ASSERT_EQ(main.Main_Form_Tab->Tabs(), 4);
    // The captions are compared exactly, including the blank that ends the fourth one.
    const char* captions[] = {"Main", "Read/Write", "Visual Display", "Channel Mode/VID "};
    for (int16_t i = 0; i < 4; ++i) {
        EXPECT_EQ(main.Main_Form_Tab->TabCaption(i), captions[i]);
        ASSERT_NE(main.tabPage(i), nullptr);
        EXPECT_EQ(main.tabPage(i), main.Main_Form_Tab->Page(i));
    }
    // Four tabs mean pages 0 to 3; an index just past either end must give null, not a
    // neighbouring page.
    EXPECT_EQ(main.tabPage(4), nullptr);
    EXPECT_EQ(main.tabPage(-1), nullptr);
    EXPECT_EQ(main.Main_Form_Tab->CurrentTab(), 0);
    EXPECT_EQ(main.Label4->Caption(), "QVM3650 Evaluation Software");
    EXPECT_EQ(main.Label5->Caption(), "Version:");
    EXPECT_EQ(main.Label3->Caption(), "Press F1 for Help.");
    EXPECT_EQ(main.Label28->Caption(), "Note:");
    EXPECT_EQ(main.Label31->Caption(),
              "To begin monitoring the QVM3650 applications board voltages, temperatures and fan speeds, the "
              "\"Start\" bit in the first configuration register must be set to 1. Alternatively, pressing the "
              "\"easy setup\" button on the visual display tab will set this bit high. Press F1 for more "
              "information.");
    EXPECT_EQ(main.Command3->Caption(), "About");
    EXPECT_FALSE(main.Image2->Picture().isNull());
    // The casts give the list one element type; a braced list of different pointer types would not
    // compile in a range-for.
    for (QWidget* w : {static_cast<QWidget*>(main.Label4), static_cast<QWidget*>(main.lblVersion),
                       static_cast<QWidget*>(main.Command3), static_cast<QWidget*>(main.Image2)})
        EXPECT_EQ(w->parentWidget(), main.tabPage(0));
}

TEST_F(Program, MainWindowLoadTouchesNeitherChipNorTimers) {
    ClearBus(machine);
    MainForm main;
    main.Load();
    EXPECT_EQ(main.lblVersion->Caption(), "Version 2.0.0");
    EXPECT_EQ(Declarations::Fan1Divisor, 1);
    EXPECT_EQ(Declarations::Fan2Divisor, 1);
    EXPECT_TRUE(QString(winapi_HelpFile()).endsWith("/QVM3650.HLP"));
    for (vb::Timer* t : {main.visual_timer, main.Timer3, main.vid_channel_mode}) {
        EXPECT_EQ(t->Interval(), 0) << t->Name().toStdString();
        EXPECT_FALSE(t->IsRunning()) << t->Name().toStdString();
    }
    // Only visual_timer has to be disabled as well. For the other two, an interval of 0 and not
    // running are all that is asked.
    EXPECT_FALSE(main.visual_timer->Enabled());
    EXPECT_FALSE(BusTouched(machine));
    EXPECT_TRUE(helpCommands.empty());
    main.Unload();
    // The whole list is compared and it was empty before Unload, so HELP_QUIT must be sent exactly
    // once and nothing else with it.
    EXPECT_EQ(helpCommands, std::vector<unsigned>{HELP_QUIT});
}

TEST_F(Program, AboutBoxOpensOnceAndAfreshAfterClosing) {
    MainForm main;
    main.Show();
    // The second round shows that closing the box really forgets it: a stale pointer from round
    // one would fail the checks below.
    for (int round = 0; round < 2; ++round) {
        main.Command3->click();
        frmAbout* box = frmAbout::Current();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        // Qt destroys children along with their parent. Having none, the box can outlive the main
        // window, which the two tests after this one depend on.
        EXPECT_EQ(box->parentWidget(), nullptr);
        EXPECT_FALSE(box->isModal());
        EXPECT_EQ(box->Caption(), "About QVM3650 Evaluation Software");
        EXPECT_EQ(box->lblTitle->Caption(), "QVM3650 Evaluation Software");
        EXPECT_EQ(box->lblVersion->Caption(), "Version 2.0.0");
        EXPECT_EQ(box->lblDescription->Caption(),
                  "This software allows the user to read and write to an QVM3650 on a computer motherboard "
                  "connected to the SMBus or alternatively, an QVM3650 Evaluation Board connected to either a "
                  "parallel printer port or a PC SMBus ");
        EXPECT_EQ(box->lblDisclaimer->Caption(), "Warning: ");
        EXPECT_EQ(box->cmdOK->Caption(), "OK");
        main.Command3->click();
        EXPECT_EQ(frmAbout::Current(), box);  // the same window again
        // The main window and one box; a second box made by the repeated click would give 3.
        EXPECT_EQ(vb::Forms().size(), 2u);
        box->cmdOK->click();
        EXPECT_FALSE(box->isVisible());
        // Qt holds back a deferred delete until control returns to the event loop, which doesn't
        // happen inside a test body. Delivering it by hand destroys the closed box, so Current()
        // and Forms() can be checked straight away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(frmAbout::Current(), nullptr);
        EXPECT_EQ(vb::Forms().size(), 1u);
    }
    // The main window is still open, so closing the box must not end the program.
    EXPECT_FALSE(vb::ProgramEnded());
}

TEST_F(Program, ProgramLivesWhileTheAboutBoxIsOpen) {
    open();
    // The two steps go from the welcome page over the choice of medium to the results, and
    // finish() then brings up the main window.
    next();
    next();
    finish();
    MainForm* main = wizard->mainWindow();
    main->Command3->click();
    ASSERT_NE(frmAbout::Current(), nullptr);
    main->close();
    // Help is told to quit when the main window closes, not when the program ends: the box is
    // still open at this point.
    EXPECT_EQ(helpCommands, std::vector<unsigned>{HELP_QUIT});
    EXPECT_FALSE(vb::ProgramEnded());
    frmAbout::Current()->cmdOK->click();
    EXPECT_TRUE(vb::ProgramEnded());
}

// Closing the main window while the about box is open ends its timers: the polling stops and
// nothing more goes over the bus, though the program runs on until the box is closed.
TEST_F(Program, ClosingTheMainWindowStopsItsTimersWhileTheAboutBoxIsOpen) {
    open();
    next();
    next();
    finish();
    MainForm* main = wizard->mainWindow();
    // The answer has to be queued before the tab changes, because entering the tab is what raises
    // the notice.
    boxes->answer(vb::vbNo);  // the start-bit notice
    main->Main_Form_Tab->setCurrentTab(MainForm::VisualDisplayTab);
    ASSERT_TRUE(main->visual_timer->IsRunning());
    vb::PumpEvents(30);
    // Shows that polling does reach the bus; without this the silence checked after closing would
    // prove nothing.
    EXPECT_TRUE(BusTouched(machine));
    main->Command3->click();
    ASSERT_NE(frmAbout::Current(), nullptr);
    main->close();
    // Cleared only after close(), so that polls made before it don't count. The wait that follows
    // is 100 against the 30 that was enough to see traffic above.
    ClearBus(machine);
    vb::PumpEvents(100);
    EXPECT_FALSE(BusTouched(machine));
    for (vb::Timer* t : {main->visual_timer, main->Timer3, main->vid_channel_mode})
        EXPECT_FALSE(t->IsRunning()) << t->Name().toStdString();
    EXPECT_FALSE(vb::ProgramEnded());
    frmAbout::Current()->cmdOK->click();
    EXPECT_TRUE(vb::ProgramEnded());
}

TEST_F(Program, EndToEndOnTheDefaultMachine) {
    open();
    next();
    next();
    ASSERT_EQ(wizard->SearchResultsLIST->ListCount(), 1);  // the inverted board answers once
    EXPECT_EQ(wizard->SearchResultsLIST->List(0),
              "Found an QVM3650 at:2Eh, on printer port:378h" + QString(50, ' ') + "Printer 1");
    // Goes back to search again with both media ticked. The list must then hold 2 lines; one that
    // kept the line from the first search would hold 3.
    back();
    tick(true, true);
    next();
    ASSERT_EQ(wizard->SearchResultsLIST->ListCount(), 2);
    // The searches have used the bus. From here on, only finishing and opening the main window are
    // measured, and they must send nothing.
    ClearBus(machine);
    finish();
    MainForm* main = wizard->mainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(main->Main_Form_Tab->CurrentTab(), 0);
    EXPECT_EQ(main->lblVersion->Caption(), "Version 2.0.0");
    EXPECT_FALSE(BusTouched(machine));
    // The wizard has to be gone from the list of forms, not merely hidden, or closing the main
    // window below would not end the program.
    EXPECT_EQ(vb::Forms(), std::vector<vb::Form*>{main});
    EXPECT_FALSE(vb::ProgramEnded());
    EXPECT_EQ(boxes->count(), 0);
    main->close();
    EXPECT_TRUE(vb::ProgramEnded());
}

TEST_F(Program, F1OpensTheHelpFileAndClosingTheWindowClosesIt) {
    controls::installHelpEngine();
    MainForm main;
    main.Show();
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    // The key goes straight to the window, so the test doesn't depend on the desktop giving it the
    // focus.
    QCoreApplication::sendEvent(&main, &f1);
    ASSERT_NE(controls::helpViewer(), nullptr);
    EXPECT_TRUE(controls::helpViewerFile().endsWith("/QVM3650.HLP"));
    const QString text = controls::helpViewerText();
    for (const char* topic : {"search wizard", "Read/Write", "Visual Display", "Channel Mode/VID", "F1"})
        EXPECT_TRUE(text.contains(topic, Qt::CaseInsensitive)) << topic;
    EXPECT_FALSE(text.contains("<h1>"));  // shown as formatted text
    main.close();
    EXPECT_EQ(controls::helpViewer(), nullptr);
}

TEST_F(Program, Screenshots) {
    open();
    screenshot(wizard.get(), "wizard_1_welcome");
    next();
    wizard->SMBusCheck->setValue(1);
    screenshot(wizard.get(), "wizard_2_medium");
    next();
    screenshot(wizard.get(), "wizard_4_results");
    // The searching page as it looks halfway through a search, all four buttons off.
    wizard->HideAllPanels();
    wizard->ShowPage(3);
    wizard->SearchProgress->setMax(66);
    wizard->SearchProgress->setValue(30);
    const std::vector<vb::CommandButton*> buttons{wizard->BackCMD, wizard->NextCMD, wizard->FinishCMD,
                                                  wizard->CancelCMD};
    std::vector<bool> enabled;
    for (vb::CommandButton* b : buttons) {
        // The states are saved in the order of the buttons list, and the loop after the screenshot
        // restores them by the same index. finish() comes later, and Qt ignores clicks on a
        // disabled button.
        enabled.push_back(b->isEnabled());
        b->setEnabled(false);
    }
    screenshot(wizard.get(), "wizard_3_searching");
    for (size_t i = 0; i < buttons.size(); ++i) buttons[i]->setEnabled(enabled[i]);
    wizard->SearchProgress->setValue(0);
    wizard->HideAllPanels();
    wizard->ShowPage(4);
    finish();
    MainForm* main = wizard->mainWindow();
    screenshot(main, "main_tab");
    main->Command3->click();
    screenshot(frmAbout::Current(), "about_box");

    setWindows("2000");
    // Drops the port the wizard committed, so the second wizard starts without it.
    LinkNewComPort::ComPort.reset();
    InitForm refused;
    refused.Show();
    refused.NextCMD->click();
    screenshot(&refused, "wizard_2_medium_refused");
    // Must be set before Unload, which would otherwise treat this as a wizard given up halfway.
    refused.WizardFinished = true;  // leave the other windows alone
    refused.Unload();
}

}  // namespace
