// A stand-in main window of real controls for the core's tests.
#pragma once

#include "core/MainView.h"

#include <controls/LGAUGELib.h>
#include <controls/STRIPLib.h>
#include <controls/vb.h>

#include <array>
#include <memory>

// The one application object of a test program (created on first call).
void ensureApp();

class StandInWindow : public vb::Form, public core::MainView {
public:
    StandInWindow();
    ~StandInWindow() override;

    vb::Label* bit(int i) override { return bits[i]; }
    vb::Label* bitname(int i) override { return bitnames[i]; }
    vb::Label* current_reg_type_label() override { return typeLabel; }
    vb::Label* current_reg_address_label() override { return addressLabel; }
    vb::Label* read_writedisplaytext(int i) override { return registerList[i]; }
    vb::Label* visualdisplaytext(int i) override { return visualList[i]; }
    LGAUGELib::LGauge* limits_gauge() override { return gauge; }
    STRIPLib::Strip* Strip2() override { return strip; }
    vb::Timer* visual_timer() override { return timer; }
    vb::Form* window() override { return this; }

    // Captions of bit7..bit0, left to right.
    QString digits() const;
    // Captions of bitname(0..7), joined by "|".
    QString bitnameCaptions() const;

    std::array<vb::Label*, 8> bits{};
    std::array<vb::Label*, 8> bitnames{};
    vb::Label* typeLabel = nullptr;
    vb::Label* addressLabel = nullptr;
    std::array<vb::Label*, 51> registerList{};
    std::array<vb::Label*, 15> visualList{};  // no element 13
    LGAUGELib::LGauge* gauge = nullptr;
    STRIPLib::Strip* strip = nullptr;
    vb::Timer* timer = nullptr;
};
