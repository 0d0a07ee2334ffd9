// Drawing of the register page: bit digits, address label and the register list's marks.
#pragma once

#include <QString>

#include <cstdint>

namespace core {

// Text colours of both lists' marks (OLE colours, red in the low byte).
constexpr uint32_t MarkPlainRegister = 0x000000;
constexpr uint32_t MarkHover = 0x00FF00;
constexpr uint32_t MarkSelected = 0x008000;
constexpr uint32_t MarkSelectedHover = 0x00FFFF;

// A register address as the page shows it: upper-case hexadecimal, no prefix or leading zeros.
QString HexText(int value);

// Digits from ValueToWrite while ShowWrittenValue is nonzero, else from ValueRead; then the
// address label from RegisterAddress.
void RefreshRegisterDisplay();
// ReadRegister, then the address label.
void ReadAndShowRegister();
// Clears the marks of every entry but SelectedRegisterItem (or only turns the selected-hover
// entry SelectedRegisterItem back into hover).
void HighlightRegisterItem();

}  // namespace core
