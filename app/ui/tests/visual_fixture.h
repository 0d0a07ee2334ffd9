// The main window found and committed through the wizard, on its "Visual Display" tab, with the
// simulated machine's clock stopped and the chips not live: registers hold what a test pokes.
#pragma once

#include "UiFixture.h"

#include <VisualDisplayPage.h>

#include <core/Declarations.h>
#include <core/RegisterDisplay.h>
#include <core/VisualDisplay.h>

#include <stdexcept>
#include <utility>
#include <vector>

class VisualFixture : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        machine.setRealTime(false);
    }
    void TearDown() override {
        UiFixture::TearDown();
        machine.setRealTime(true);
    }

    // Search the one medium, commit its first entry, show the visual-display tab.
    MainForm& start(bool board = true) {
        open();
        next();
        tick(board, !board);
        next();
        finish();
        form = wizard->mainWindow();
        if (!form) throw std::logic_error("no main window");
        boxes->answer(vb::vbNo);  // a start-bit notice, if the tab change shows one
        form->Main_Form_Tab->setCurrentTab(MainForm::VisualDisplayTab);
        form->visual_timer->setEnabled(false);
        chip().powerOn();
        chip().poke(0x40, 0x00);  // stopped, status registers not held clear
        return *form;
    }

    VisualDisplayPage& page() { return *form->visualDisplayPage; }
    LGAUGELib::LGauge& gauge() { return *page().limits_gauge; }
    hwsim::Qvm3650& chip() {
        return Declarations::BusMedium == 1 ? *machine.chipOnPort(0x378) : *machine.chipOnSmbus(0x2D);
    }

    // Channel-mode flags as the tab change sets them.
    static void flags(int fan1, int fan2, int d2, int vcc3v3) {
        Declarations::Fan1IsFan = static_cast<uint8_t>(fan1);
        Declarations::Fan2IsFan = static_cast<uint8_t>(fan2);
        Declarations::D2Mode = static_cast<uint8_t>(d2);
        Declarations::VccIs3V3 = static_cast<uint8_t>(vcc3v3);
    }

    // Chooses an entry of the visual list as a click does; the timer stays off for exact ticks.
    void choose(int16_t entry) {
        page().visualdisplaytext_Click(entry);
        form->visual_timer->setEnabled(false);
    }

    // The samples of one tick, in order.
    std::vector<std::pair<int16_t, double>> tickSamples() {
        std::vector<std::pair<int16_t, double>> out;
        page().sampleAdded = [&out](int16_t t, double v) { out.emplace_back(t, v); };
        page().visual_timer_Timer();
        page().sampleAdded = nullptr;
        return out;
    }

    MainForm* form = nullptr;
};
