// The main window's controls as the core draws them. The main window implements this
// interface and hands itself to the core with core::SetMainView; the core never includes the
// window's own headers. Indices are those of the window's control arrays.
#pragma once

#include <cstdint>

namespace vb {
class Label;
class Timer;
class Form;
}  // namespace vb
namespace LGAUGELib {
class LGauge;
}
namespace STRIPLib {
class Strip;
}

namespace core {

class MainView {
public:
    // Register page.
    virtual vb::Label* bit(int i) = 0;      // bit digits bit0..bit7 (i = bit)
    virtual vb::Label* bitname(int i) = 0;  // bitname(0..7)
    virtual vb::Label* current_reg_type_label() = 0;
    virtual vb::Label* current_reg_address_label() = 0;
    virtual vb::Label* read_writedisplaytext(int i) = 0;  // register list, 1..50
    // Visual display.
    virtual vb::Label* visualdisplaytext(int i) = 0;  // 0..12 and 14 (nullptr for 13)
    virtual LGAUGELib::LGauge* limits_gauge() = 0;
    virtual STRIPLib::Strip* Strip2() = 0;
    virtual vb::Timer* visual_timer() = 0;
    // The main window itself (its mouse pointer).
    virtual vb::Form* window() = 0;

protected:
    ~MainView() = default;
};

// The window the core draws on (nullptr: none yet).
void SetMainView(MainView* view);
// The window set last; throws std::logic_error when none is set.
MainView& View();

}  // namespace core
