// The main window found and committed through the wizard, on its "Visual Display" tab, with the
// simulated machine's clock stopped and the chips not live: registers hold what a test pokes.
#pragma once

#include "mainform_fixture.h"

#include <utility>
#include <vector>

class VisualFixture : public MainFormFixture {
protected:
    // Search the one medium, commit its first entry, show the visual-display tab.
    MainForm& start(bool board = true) {
        commit(board);
        boxes->answer(vb::vbNo);  // a start-bit notice, if the tab change shows one
        form->Main_Form_Tab->setCurrentTab(MainForm::VisualDisplayTab);
        form->visual_timer->setEnabled(false);
        chip().powerOn();
        chip().poke(0x40, 0x00);  // stopped, status registers not held clear
        return *form;
    }

    LGAUGELib::LGauge& gauge() { return *page().limits_gauge; }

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
};
