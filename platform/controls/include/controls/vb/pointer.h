// Mouse pointers and the arguments of the mouse notifications.
#pragma once

#include <QCursor>

#include <cstdint>

namespace vb {

constexpr int16_t vbDefault = 0;
constexpr int16_t vbArrow = 1;
constexpr int16_t vbCrosshair = 2;
constexpr int16_t vbIbeam = 3;
constexpr int16_t vbIconPointer = 4;
constexpr int16_t vbSizePointer = 5;
constexpr int16_t vbSizeNESW = 6;
constexpr int16_t vbSizeNS = 7;
constexpr int16_t vbSizeNWSE = 8;
constexpr int16_t vbSizeWE = 9;
constexpr int16_t vbUpArrow = 10;
constexpr int16_t vbHourglass = 11;
constexpr int16_t vbNoDrop = 12;
constexpr int16_t vbArrowHourglass = 13;
constexpr int16_t vbArrowQuestion = 14;
constexpr int16_t vbSizeAll = 15;
constexpr int16_t vbCustom = 99;

// The program's custom pointer: a 32 x 32 two-colour cursor, hot spot at column 13, row 3.
const QCursor& customCursor();
// The standard icon pointer (a small square within a square).
const QCursor& iconCursor();
// The cursor a MousePointer value stands for (vbDefault: the arrow).
QCursor cursorFor(int16_t mousePointer);

// Mouse notification arguments: Button 1 left, 2 right, 4 middle; Shift 1 shift, 2 ctrl, 4 alt;
// X and Y in twips relative to the control.
constexpr int16_t vbLeftButton = 1;
constexpr int16_t vbRightButton = 2;
constexpr int16_t vbMiddleButton = 4;
constexpr int16_t vbShiftMask = 1;
constexpr int16_t vbCtrlMask = 2;
constexpr int16_t vbAltMask = 4;

int16_t buttonState(Qt::MouseButtons buttons);
int16_t shiftState(Qt::KeyboardModifiers mods);

}  // namespace vb
