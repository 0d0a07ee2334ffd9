// The mouse pointers and the mouse notification arguments.
#include "controls/vb/pointer.h"

#include <QBitmap>
#include <QImage>

namespace vb {

namespace {
// 'X' black, '.' white, ' ' transparent.
const char* const kHandArt[32] = {
    "                                ", "                                ", "                                ",
    "             XX                 ", "            X..X                ", "            X..X                ",
    "            X..X                ", "            X..X                ", "            X..XXX              ",
    "            X..X..XXX           ", "            X..X..X..XX         ", "            X..X..X..X.X        ",
    "         XX X..X..X..X..X       ", "        X..XX........X..X       ", "        X...X...........X       ",
    "         X..X...........X       ", "          X.............X       ", "          X.............X       ",
    "           X...........X        ", "           X...........X        ", "            X.........X         ",
    "            X.........X         ", "             X.......X          ", "             XXXXXXXXX          ",
    "                                ", "                                ", "                                ",
    "                                ", "                                ", "                                ",
    "                                ", "                                ",
};

// Converts 32 rows of 32 characters into the two one-bit images QCursor expects. A set bit with a
// set mask shows black, a clear bit with a set mask shows white, and a clear mask lets the screen
// through.
QCursor cursorFromArt(const char* const art[32], int hotX, int hotY) {
    QImage bits(32, 32, QImage::Format_MonoLSB);
    QImage mask(32, 32, QImage::Format_MonoLSB);
    bits.setColorCount(2);
    mask.setColorCount(2);
    // Index 0 is white and index 1 black, matching how QBitmap treats clear and set bits, so the
    // conversion below keeps the bits as drawn.
    bits.setColor(0, qRgb(255, 255, 255));
    bits.setColor(1, qRgb(0, 0, 0));
    mask.setColor(0, qRgb(255, 255, 255));
    mask.setColor(1, qRgb(0, 0, 0));
    // Both images start cleared because a new QImage holds uninitialised pixels; a blank in the
    // art then needs no branch of its own.
    bits.fill(0);
    mask.fill(0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const char ch = art[y][x];
            if (ch == 'X') {
                bits.setPixel(x, y, 1);
                mask.setPixel(x, y, 1);
            } else if (ch == '.') {
                // White sets only the mask. In row 4 of the hand, column 12 is 'X' and sets both
                // bits, while column 13 is '.' and stays clear in bits.
                mask.setPixel(x, y, 1);
            }
        }
    return QCursor(QBitmap::fromImage(bits), QBitmap::fromImage(mask), hotX, hotY);
}

QCursor makeIconCursor() {
    // Each row has a 33rd character for the terminating zero. The pointers handed on below are
    // read only during the cursorFromArt call.
    static char rows[32][33];
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Columns and rows 8 to 23 form a 16 by 16 white square with a black edge; the ring
            // from 13 to 18 draws a 6 by 6 outline inside it. Point (8, 10) is black, (10, 10)
            // white and (5, 5) transparent.
            const bool outer = x >= 8 && x <= 23 && y >= 8 && y <= 23;
            const bool outerEdge = outer && (x == 8 || x == 23 || y == 8 || y == 23);
            const bool innerEdge =
                x >= 13 && x <= 18 && y >= 13 && y <= 18 && (x == 13 || x == 18 || y == 13 || y == 18);
            rows[y][x] = (outerEdge || innerEdge) ? 'X' : (outer ? '.' : ' ');
        }
        rows[y][32] = 0;
    }
    const char* art[32];
    for (int y = 0; y < 32; ++y) art[y] = rows[y];
    return cursorFromArt(art, 15, 15);
}
}  // namespace

const QCursor& customCursor() {
    // Built on the first call and then shared. A namespace-level cursor would be built before the
    // application object exists, too early for Qt pixmaps. The hot spot (13, 3) is the tip of the
    // finger.
    static const QCursor c = cursorFromArt(kHandArt, 13, 3);
    return c;
}

const QCursor& iconCursor() {
    static const QCursor c = makeIconCursor();
    return c;
}

// Codes without a case of their own, unknown ones included, give the plain arrow.
QCursor cursorFor(int16_t p) {
    switch (p) {
    case vbCrosshair: return QCursor(Qt::CrossCursor);
    case vbIbeam: return QCursor(Qt::IBeamCursor);
    case vbIconPointer: return iconCursor();
    case vbSizePointer:
    case vbSizeAll: return QCursor(Qt::SizeAllCursor);
    case vbSizeNESW: return QCursor(Qt::SizeBDiagCursor);
    case vbSizeNS: return QCursor(Qt::SizeVerCursor);
    case vbSizeNWSE: return QCursor(Qt::SizeFDiagCursor);
    case vbSizeWE: return QCursor(Qt::SizeHorCursor);
    case vbUpArrow: return QCursor(Qt::UpArrowCursor);
    case vbHourglass: return QCursor(Qt::WaitCursor);
    case vbNoDrop: return QCursor(Qt::ForbiddenCursor);
    case vbArrowHourglass: return QCursor(Qt::BusyCursor);
    case vbArrowQuestion: return QCursor(Qt::WhatsThisCursor);
    case vbCustom: return customCursor();
    default: return QCursor(Qt::ArrowCursor);
    }
}

// Folds the held buttons into one bit mask; buttons other than these three, such as back and
// forward, are dropped.
int16_t buttonState(Qt::MouseButtons b) {
    int16_t r = 0;
    if (b & Qt::LeftButton) r |= vbLeftButton;
    if (b & Qt::RightButton) r |= vbRightButton;
    if (b & Qt::MiddleButton) r |= vbMiddleButton;
    return r;
}

// Only Shift, Ctrl and Alt are carried over, so a held Meta key alone yields 0.
int16_t shiftState(Qt::KeyboardModifiers m) {
    int16_t r = 0;
    if (m & Qt::ShiftModifier) r |= vbShiftMask;
    if (m & Qt::ControlModifier) r |= vbCtrlMask;
    if (m & Qt::AltModifier) r |= vbAltMask;
    return r;
}

}  // namespace vb
