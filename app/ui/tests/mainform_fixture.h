// The common part of the main-window and visual-display fixtures: the main window found and
// committed through the wizard, with the simulated machine's clock stopped and the chips not live,
// so registers hold what a test pokes.
#pragma once

#include "UiFixture.h"

#include <VisualDisplayPage.h>

#include <core/Declarations.h>
#include <core/RegisterDisplay.h>
#include <core/VisualDisplay.h>

#include <cstdio>
#include <stdexcept>
#include <string>

class MainFormFixture : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        machine.setRealTime(false);
    }
    void TearDown() override {
        UiFixture::TearDown();
        machine.setRealTime(true);
    }

    // Searches the one medium (the printer port when board, else the SMBus) and commits its first
    // entry; the main window opens on its "Main" tab.
    MainForm& commit(bool board) {
        open();
        next();
        tick(board, !board);
        next();
        finish();
        form = wizard->mainWindow();
        if (!form) throw std::logic_error("no main window");
        return *form;
    }

    VisualDisplayPage& page() { return *form->visualDisplayPage; }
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

    MainForm* form = nullptr;
};

// A register value as the names of test cases show it, for example 0x0F.
inline std::string Hex(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFF);
    return text;
}
