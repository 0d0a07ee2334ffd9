// Units and colours: twips, OLE colours (0x00BBGGRR, or system colours 0x800000nn).
#pragma once

#include <QColor>

#include <cstdint>

namespace vb {

constexpr int TwipsPerPixel = 15;
int twipsToPixels(int twips);
int pixelsToTwips(int pixels);

using OLE_COLOR = uint32_t;
constexpr OLE_COLOR vbBlack = 0x000000;
constexpr OLE_COLOR vbWhite = 0xFFFFFF;
constexpr OLE_COLOR vbRed = 0x0000FF;
constexpr OLE_COLOR vbGreen = 0x00FF00;
constexpr OLE_COLOR vbBlue = 0xFF0000;
constexpr OLE_COLOR vbYellow = 0x00FFFF;
// System colours.
constexpr OLE_COLOR vbScrollBars = 0x80000000;
constexpr OLE_COLOR vbDesktop = 0x80000001;
constexpr OLE_COLOR vbWindowBackground = 0x80000005;
constexpr OLE_COLOR vbWindowText = 0x80000008;
constexpr OLE_COLOR vbApplicationWorkspace = 0x8000000C;
constexpr OLE_COLOR vbHighlight = 0x8000000D;
constexpr OLE_COLOR vbHighlightText = 0x8000000E;
constexpr OLE_COLOR vbButtonFace = 0x8000000F;
constexpr OLE_COLOR vbButtonShadow = 0x80000010;
constexpr OLE_COLOR vbGrayText = 0x80000011;
constexpr OLE_COLOR vbButtonText = 0x80000012;
constexpr OLE_COLOR vb3DHighlight = 0x80000014;
constexpr OLE_COLOR vb3DDKShadow = 0x80000015;
constexpr OLE_COLOR vbInfoText = 0x80000017;
constexpr OLE_COLOR vbInfoBackground = 0x80000018;

// RGB(r, g, b) as the window system stores it (red in the low byte).
constexpr OLE_COLOR RGB(int r, int g, int b) {
    return static_cast<OLE_COLOR>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
// The colour to draw: plain colours as they are, system colours from the palette.
QColor toQColor(OLE_COLOR c);
OLE_COLOR fromQColor(const QColor& c);

}  // namespace vb
