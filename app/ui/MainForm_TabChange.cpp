/*
 * Sets the window up for the tab just chosen: stops timers that other tabs run on, reads the
 * registers the new page shows and puts that page in its starting state. ReadRegisterAt leaves its
 * result in the shared ValueRead, so each value has to be used or copied before the next read. The
 * Visual Display case also keeps the pin and diode settings in shared flags and may offer
 * EasySetup.
 */
#include "ChannelModePage.h"
#include "MainForm.h"
#include "ReadWritePage.h"
#include "VisualDisplayPage.h"

#include <core/Declarations.h>
#include <core/LinkNewComPort.h>
#include <core/RegisterDisplay.h>
#include <core/Registers.h>

using namespace Declarations;
using LinkNewComPort::ReadRegisterAt;

QString MainForm::StartBitNoticeText() {
    return QStringLiteral(
        "Don't forget that the start bit in Configuration Register 1 must be set high\r"
        "to start the QVM3650 measuring voltages, temperatures or fan speeds.\r"
        "\r"
        "Pressing EasySetup in the visual display window will automatically do this\r"
        "and will also initialise all limits etc.\r"
        "\r"
        "If you select yes now, EasySetup will be selected for you, otherwise if you \r"
        "select no, you may select the EasySetup on the visual display tab at any time.\r"
        "\r"
        "Would you like to Automatically select EasySetup now?");
}

int MainForm::StartBitNotice() {
    return vb::MsgBox(StartBitNoticeText(), vb::vbYesNo | vb::vbDefaultButton1,
                      QStringLiteral("QVM3650 Evaluation Software Notice"));
}

void MainForm::Main_Form_Tab_Changed(int16_t) {
    switch (Main_Form_Tab->CurrentTab()) {
    case MainTab:
        visual_timer->setEnabled(false);
        Timer3->setEnabled(false);
        vid_channel_mode->setEnabled(false);
        break;

    case ReadWriteTab: {
        ReadWritePage& rw = *readWritePage;
        visual_timer->setEnabled(false);
        Timer3->setEnabled(false);
        HoverItem = 11;
        // The click handler picks the next mark from the colour it finds, so entry 11 is coloured
        // as hovered first. The assignment after the click fixes the final mark whatever the
        // handler chose.
        rw.read_writedisplaytext[11]->setForeColor(core::MarkHover);
        rw.read_writedisplaytext_Click(11);
        rw.read_writedisplaytext[11]->setForeColor(core::MarkSelectedHover);
        vid_channel_mode->setEnabled(false);
        // Timer3 is already stopped here, so the switch and its caption must go off too, or the
        // page would claim to be reading.
        rw.SSRibbon5->setSwitchValue(false);
        rw.SSPanel7->setCaption(QString::fromLatin1(ReadWritePage::ReadingOff));
        break;
    }

    case VisualDisplayTab: {
        VisualDisplayPage& vd = *visualDisplayPage;
        HoverItem = 1;
        ReadRegisterAt(QVM3650::AnalogOutput);
        vd.aout_slider->setSliderPosition(ValueRead);
        Timer3->setEnabled(false);

        ReadRegisterAt(QVM3650::ChannelMode);
        // Copied because the Config1 read further down overwrites ValueRead.
        const int mode = ValueRead;
        const bool ain1 = (mode & QVM3650::Fan1PinIsAin1) != 0;
        vd.visualdisplaytext[3]->setCaption(ain1 ? "AIN 1" : "Fan 1");
        Fan1IsFan = ain1 ? 0 : 1;
        const bool ain2 = (mode & QVM3650::Fan2PinIsAin2) != 0;
        vd.visualdisplaytext[4]->setCaption(ain2 ? "AIN 2" : "Fan 2");
        Fan2IsFan = ain2 ? 0 : 1;
        // With the second diode on, item 14 and panel 11 take the place of items 7 and 9 and
        // panels 1 and 5; the two groups always get opposite visibility.
        const bool d2 = (mode & QVM3650::SecondDiode) != 0;
        vd.visualdisplaytext[14]->setVisible(d2);
        vd.SSPanel11[11]->setVisible(d2);
        vd.visualdisplaytext[7]->setVisible(!d2);
        vd.visualdisplaytext[9]->setVisible(!d2);
        vd.SSPanel11[1]->setVisible(!d2);
        vd.SSPanel11[5]->setVisible(!d2);
        D2Mode = d2 ? 1 : 0;
        VccIs3V3 = (mode & QVM3650::VccOn5V) != 0 ? 0 : 1;
        // Item 2 stays while at least one of the two pins is a fan input; with both AIN bits set,
        // both flags are 0 and it is hidden.
        vd.visualdisplaytext[2]->setVisible(Fan1IsFan == 1 || Fan2IsFan == 1);

        vd.visualdisplaytext_Click(1);
        vd.visualdisplaytext[1]->setForeColor(core::MarkSelected);
        vd.visualdisplaytext_Click(12);
        vd.visualdisplaytext[12]->setForeColor(core::MarkSelected);
        vid_channel_mode->setEnabled(false);

        ReadRegisterAt(QVM3650::Config1);
        if (StartBitNoticeShown == 0 && ValueRead != 3) {
            StartBitNoticeShown = 1;  // before the box opens: at most once, also while it is open
            const int answer = StartBitNotice();
            if (answer == vb::vbYes) vd.Command1_Click();
        }
        break;
    }

    case ChannelModeTab:
        visual_timer->setEnabled(false);
        Timer3->setEnabled(false);
        ReadRegisterAt(QVM3650::ChannelMode);
        // Drawn once straight away, so the page does not wait for the first tick. The interval has
        // to be set before the timer can run, because it was made with 0.
        channelModePage->ShowChannelMode(ValueRead);
        vid_channel_mode->setInterval(50);
        vid_channel_mode->setEnabled(true);
        break;

    default: break;
    }
}

void MainForm::Main_Form_Tab_MouseMove(int16_t, int16_t, float, float) { setMousePointer(vb::vbDefault); }
