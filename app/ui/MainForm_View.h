// The main window as the core draws on it: each member names the window's control (the
// definitions are in MainForm_View.cpp, one line per control family).
#pragma once

#include <core/MainView.h>

class MainForm;

class MainFormView final : public core::MainView {
public:
    explicit MainFormView(MainForm& form) : form_(form) {}
    ~MainFormView();  // no longer the core's window
    MainFormView(const MainFormView&) = delete;
    MainFormView& operator=(const MainFormView&) = delete;

    vb::Label* bit(int i) override;
    vb::Label* bitname(int i) override;
    vb::Label* current_reg_type_label() override;
    vb::Label* current_reg_address_label() override;
    vb::Label* read_writedisplaytext(int i) override;
    vb::Label* visualdisplaytext(int i) override;
    LGAUGELib::LGauge* limits_gauge() override;
    STRIPLib::Strip* Strip2() override;
    vb::Timer* visual_timer() override;
    vb::Form* window() override;

private:
    MainForm& form_;
};
