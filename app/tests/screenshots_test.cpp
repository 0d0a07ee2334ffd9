// The pictures of the README: every window on the road through the program, saved into the build
// folder (the target docs-pictures copies them into docs/).
// The machine's clock is stopped and the chart's clock driven by the ticks, so the pictures come
// out the same on every run.
#include "mainform_fixture.h"

#include "frmAbout.h"

#include <ChannelModePage.h>
#include <ReadWritePage.h>
#include <VisualDisplayPage.h>

#include <core/LinkNewComPort.h>

#include <QDir>
#include <QImage>

#include <cmath>
#include <utility>
#include <vector>

namespace {

class Pictures : public MainFormFixture {
protected:
    // Saves the window as NAME.png among the pictures and checks that it holds a picture.
    static void save(QWidget* w, const char* name) {
        ASSERT_NE(w, nullptr) << name;
        vb::PumpEvents(5);
        const QImage image = w->grab().toImage();
        EXPECT_GT(image.width(), 100) << name;
        EXPECT_GT(image.height(), 100) << name;
        const QString path =
            QDir(QStringLiteral(QVM_PICTURES_DIR)).absoluteFilePath(QString::fromLatin1(name) + ".png");
        EXPECT_TRUE(image.save(path)) << path.toStdString();
    }
};

TEST_F(Pictures, EveryWindowForTheReadme) {
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(QVM_PICTURES_DIR)));
    open();
    save(wizard.get(), "wizard_1_welcome");
    next();
    tick(true, true);
    save(wizard.get(), "wizard_2_medium");
    next();
    save(wizard.get(), "wizard_4_results");
    // The searching page as it looks halfway through a search, every button disabled.
    wizard->HideAllPanels();
    wizard->ShowPage(3);
    wizard->SearchProgress->setMax(66);
    wizard->SearchProgress->setValue(30);
    std::vector<std::pair<QWidget*, bool>> buttons;
    for (QWidget* b : {wizard->BackCMD, wizard->NextCMD, wizard->FinishCMD, wizard->CancelCMD}) {
        buttons.emplace_back(b, b->isEnabled());
        b->setEnabled(false);
    }
    save(wizard.get(), "wizard_3_searching");
    for (auto [b, enabled] : buttons) b->setEnabled(enabled);
    wizard->HideAllPanels();
    wizard->ShowPage(4);
    wizard->SearchResultsLIST->setListIndex(0);
    finish();
    MainForm* main = wizard->mainWindow();
    ASSERT_NE(main, nullptr);
    save(main, "main_tab");
    main->Command3->click();
    save(frmAbout::Current(), "about_box");
    frmAbout::Current()->cmdOK->click();

    // The visual display after EasySetup, its chart filled by a minute of ticks.
    hwsim::Qvm3650& chip = *machine.chipOnPort(0x378);
    VisualDisplayPage& visual = *main->visualDisplayPage;
    int64_t chartTime = 0;
    visual.Strip2->setClock([&chartTime] { return chartTime; });
    boxes->answer(vb::vbYes);  // the start-bit notice: EasySetup
    main->Main_Form_Tab->setCurrentTab(MainForm::VisualDisplayTab);
    main->visual_timer->setEnabled(false);
    const hwsim::ChipInputs rest = chip.inputs();
    for (int i = 0; i < 1200; ++i) {
        const double phase = i / 1200.0 * 2 * M_PI;
        hwsim::ChipInputs in = rest;
        in.v12 += 0.25 * std::sin(phase);
        in.v5 += 0.1 * std::sin(2 * phase);
        in.vccp1 += 0.05 * std::cos(phase);
        in.ain2 += 0.08 * std::sin(3 * phase);
        chip.setInputs(in);
        machine.advance(50 * hwsim::kMillisecond);
        chartTime += 50'000;
        emit main->visual_timer->Tick();
    }
    save(main, "visual_display");

    main->Main_Form_Tab->setCurrentTab(MainForm::ChannelModeTab);
    main->vid_channel_mode->setEnabled(false);
    main->channelModePage->vid_channel_mode_Timer();
    save(main, "channel_mode");

    main->Main_Form_Tab->setCurrentTab(MainForm::ReadWriteTab);
    ReadWritePage& registers = *main->readWritePage;
    registers.read_writedisplaytext_Click(40);  // Configuration 1 (0x40), as EasySetup left it
    registers.Text6->setText("3");
    save(main, "read_write");

    // The medium page on a system without the motherboard SMBus.
    setWindows("2000");
    LinkNewComPort::ComPort.reset();
    InitForm refused;
    refused.Show();
    refused.NextCMD->click();
    save(&refused, "wizard_2_medium_refused");
    refused.WizardFinished = true;  // leave the other windows alone
    refused.Unload();
}

}  // namespace
