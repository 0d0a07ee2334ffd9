/*
 * Hands the core the main window's controls through the MainView interface, so that the core needs
 * no knowledge of the page classes. Each call looks the control up in its page object and gives a
 * plain pointer that the window keeps owning. The accessors for numbered controls answer nullptr
 * for an index out of range, so callers have to check.
 */
#include "MainForm_View.h"

#include "MainForm.h"
#include "ReadWritePage.h"
#include "VisualDisplayPage.h"

#include <stdexcept>

// The view withdraws itself only while it is the registered one, which leaves another window's
// registration alone. The exception must be caught here, since one leaving a destructor ends the
// program.
MainFormView::~MainFormView() {
    try {
        if (&core::View() == this) core::SetMainView(nullptr);
    } catch (const std::logic_error&) {
        // no window set
    }
}

// ---- Register page ---------------------------------------------------------------------------------
vb::Label* MainFormView::bit(int i) { return form_.readWritePage->bit(i); }

vb::Label* MainFormView::bitname(int i) {
    return i >= 0 && i <= 7 ? form_.readWritePage->bitname[static_cast<size_t>(i)] : nullptr;
}

vb::Label* MainFormView::current_reg_type_label() { return form_.readWritePage->current_reg_type_label; }

vb::Label* MainFormView::current_reg_address_label() { return form_.readWritePage->current_reg_address_label; }

vb::Label* MainFormView::read_writedisplaytext(int i) {
    return i >= 0 && i <= 50 ? form_.readWritePage->read_writedisplaytext[static_cast<size_t>(i)] : nullptr;
}

// ---- Visual display --------------------------------------------------------------------------------
vb::Label* MainFormView::visualdisplaytext(int i) {
    return i >= 0 && i < 15 ? form_.visualDisplayPage->visualdisplaytext[static_cast<size_t>(i)] : nullptr;
}

LGAUGELib::LGauge* MainFormView::limits_gauge() { return form_.visualDisplayPage->limits_gauge; }

STRIPLib::Strip* MainFormView::Strip2() { return form_.visualDisplayPage->Strip2; }

vb::Timer* MainFormView::visual_timer() { return form_.visual_timer; }

// ---- The window ------------------------------------------------------------------------------------
vb::Form* MainFormView::window() { return &form_; }
