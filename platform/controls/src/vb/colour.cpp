// Twips and pixels; OLE colours and the system palette.
#include "controls/vb/colour.h"

#include <cmath>
#include <iterator>

namespace vb {

int twipsToPixels(int twips) { return static_cast<int>(std::lround(twips / double(TwipsPerPixel))); }
int pixelsToTwips(int pixels) { return pixels * TwipsPerPixel; }

namespace {
// The palette behind the system colours 0x80000000 + index.
constexpr uint32_t kSystemRgb[] = {
    0xC8C8C8,  // 0 scroll bars
    0x3A6EA5,  // 1 desktop
    0x99B4D1,  // 2 active caption
    0xBFCDDB,  // 3 inactive caption
    0xF0F0F0,  // 4 menu
    0xFFFFFF,  // 5 window background
    0x646464,  // 6 window frame
    0x000000,  // 7 menu text
    0x000000,  // 8 window text
    0x000000,  // 9 caption text
    0xB4B4B4,  // 10 active border
    0xF4F7FC,  // 11 inactive border
    0x808080,  // 12 application workspace
    0x3399FF,  // 13 highlight
    0xFFFFFF,  // 14 highlight text
    0xF0F0F0,  // 15 button face
    0xA0A0A0,  // 16 button shadow
    0x6D6D6D,  // 17 grey text
    0x000000,  // 18 button text
    0x434E54,  // 19 inactive caption text
    0xFFFFFF,  // 20 3-D highlight
    0x696969,  // 21 3-D dark shadow
    0xE3E3E3,  // 22 3-D light
    0x000000,  // 23 tool-tip text
    0xFFFFE1,  // 24 tool-tip background
};
}  // namespace

QColor toQColor(OLE_COLOR c) {
    if (c & 0x80000000u) {
        const uint32_t index = c & 0xFFu;
        const uint32_t rgb = index < std::size(kSystemRgb) ? kSystemRgb[index] : 0x000000;
        return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
    }
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

OLE_COLOR fromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

}  // namespace vb
