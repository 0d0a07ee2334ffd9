// The visual-display list: choosing a chart view or a gauge channel, and the list's colours.
#pragma once

#include <cstdint>

namespace core {

// Fore colours of the visual-display list (OLE colours); hover, selected and selected-hover
// are the marks of RegisterDisplay.h.
constexpr uint32_t VisualPlain = 0x8000000C;  // application workspace
constexpr uint32_t VisualGrey = 0x808080;     // "Temperature" as the window is designed

// Sets up the chart view of heading SelectedVisualItem (0..2) or the gauge for channel
// SelectedVisualItem (3..12, 14).
void SelectVisualItem();

// The group rule of a click on SelectedVisualItem.
void HighlightVisualItem();
// A click on entry Index: colours, SelectVisualItem, then visual_timer at 1 ms.
void visualdisplaytext_Click(int16_t Index);
// The mouse moved over entry Index: the hover marking follows it.
void visualdisplaytext_MouseMove(int16_t Index, int16_t Button, int16_t Shift, float X, float Y);

}  // namespace core
