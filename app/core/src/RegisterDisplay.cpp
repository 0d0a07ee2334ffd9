/*
 * Draws a register's address and its eight bits on a window that is handed in through SetMainView
 * and reached through View. The address and value come from the shared Declarations variables, so
 * a read or write has to fill them before RefreshRegisterDisplay runs.
 */
#include "core/RegisterDisplay.h"

#include "core/Declarations.h"
#include "core/LinkNewComPort.h"
#include "core/MainView.h"

#include <controls/vb.h>

#include <stdexcept>

namespace core {

namespace {
MainView* theView = nullptr;
}

void SetMainView(MainView* view) { theView = view; }

MainView& View() {
    if (!theView) throw std::logic_error("no main window for the core to draw on");
    return *theView;
}

QString HexText(int value) { return QString::number(value, 16).toUpper(); }

void RefreshRegisterDisplay() {
    using namespace Declarations;
    const int v = ShowWrittenValue != 0 ? ValueToWrite : ValueRead;
    for (int b = 7; b >= 0; --b) View().bit(b)->setCaption((v >> b) & 1 ? QStringLiteral("1") : QStringLiteral("0"));
    View().current_reg_address_label()->setCaption(HexText(RegisterAddress));
}

void ReadAndShowRegister() {
    LinkNewComPort::ReadRegister();
    View().current_reg_address_label()->setCaption(HexText(Declarations::RegisterAddress));
}

// A selected entry in the selected-hover colour goes back to hover and nothing else changes.
// Otherwise the other entries turn plain, and with a selection outside 1 to 50 that means all
// fifty.
void HighlightRegisterItem() {
    const int selected = Declarations::SelectedRegisterItem;
    if (selected >= 1 && selected <= 50) {
        vb::Label* item = View().read_writedisplaytext(selected);
        if (item->ForeColor() == MarkSelectedHover) {
            item->setForeColor(MarkHover);
            return;
        }
    }
    for (int i = 1; i <= 50; ++i) {
        if (i == selected) continue;
        vb::Label* item = View().read_writedisplaytext(i);
        item->setForeColor(MarkPlainRegister);
        item->setFontBold(false);
    }
}

}  // namespace core
