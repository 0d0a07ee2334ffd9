/*
 * Draws the program's pictures with QPainter into new pixmaps of the size asked for. Most measures
 * are fractions of the picture or of the part being drawn, so the drawings scale, while a few
 * insets, pen widths and pin sizes are fixed in pixels. Later shapes cover earlier ones, so the
 * order of the drawing calls matters: shadow before board, traces before the chip, handle before
 * lens. The helpers leave their pen, brush and font set in the painter, and each step therefore
 * sets what it needs itself.
 */
#include "Pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace Pictures {

namespace {

// A chip package seen from above: body, pins on all four sides, pin-1 mark and a label.
void DrawChip(QPainter& p, const QRectF& body, const QString& label, int pinsPerSide) {
    const qreal pinLen = body.width() * 0.09;
    // The pins are spread so that the gaps at both ends equal the pitch: a body 140 wide with 6
    // pins gives a pitch of 20, pins 9 wide and the first pin starting at 15.5. The same pitch,
    // taken from the width, also places the pins on the left and right sides, so the body has to
    // be square.
    const qreal pitch = body.width() / (pinsPerSide + 1);
    const qreal pinW = pitch * 0.45;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xC8, 0xC8, 0xC8));
    for (int i = 1; i <= pinsPerSide; ++i) {
        const qreal x = body.left() + i * pitch - pinW / 2;
        const qreal y = body.top() + i * pitch - pinW / 2;
        p.drawRect(QRectF(x, body.top() - pinLen, pinW, pinLen));
        p.drawRect(QRectF(x, body.bottom(), pinW, pinLen));
        p.drawRect(QRectF(body.left() - pinLen, y, pinLen, pinW));
        p.drawRect(QRectF(body.right(), y, pinLen, pinW));
    }
    QLinearGradient g(body.topLeft(), body.bottomRight());
    g.setColorAt(0, QColor(0x3A, 0x3A, 0x40));
    g.setColorAt(1, QColor(0x16, 0x16, 0x1A));
    p.setBrush(g);
    p.setPen(QPen(QColor(0x60, 0x60, 0x68), 1));
    p.drawRoundedRect(body, body.width() * 0.04, body.width() * 0.04);
    p.setBrush(QColor(0x70, 0x70, 0x78));
    p.setPen(Qt::NoPen);
    const qreal dot = body.width() * 0.09;
    p.drawEllipse(QRectF(body.left() + dot * 0.7, body.top() + dot * 0.7, dot, dot));
    if (!label.isEmpty()) {
        QFont f = p.font();
        f.setBold(true);
        // The lower limit keeps the label's size positive and legible on small chips: a body 100
        // wide gives 15 pixels, one 30 wide would give 4 and gets 6.
        f.setPixelSize(qMax(6, static_cast<int>(body.width() * 0.15)));
        p.setFont(f);
        p.setPen(QColor(0xE8, 0xE8, 0xE8));
        p.drawText(body, Qt::AlignCenter, label);
    }
}

// ---- The evaluation board, in the order drawn ----------------------------------------------------

// Shadow and board.
void DrawBoard(QPainter& p, const QRectF& board) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawRoundedRect(board.translated(4, 5), 8, 8);
    QLinearGradient pcb(board.topLeft(), board.bottomRight());
    pcb.setColorAt(0, QColor(0x1E, 0x7A, 0x3C));
    pcb.setColorAt(1, QColor(0x0F, 0x52, 0x26));
    p.setBrush(pcb);
    p.setPen(QPen(QColor(0x0A, 0x3A, 0x1A), 1.5));
    p.drawRoundedRect(board, 8, 8);
}

// Mounting holes.
void DrawMountingHoles(QPainter& p, const QRectF& board) {
    p.setBrush(QColor(0xE0, 0xD0, 0x90));
    p.setPen(Qt::NoPen);
    // This is a radius, as drawEllipse with a centre point takes radii, so a hole measures 5% of
    // the board's width across.
    const qreal hole = board.width() * 0.025;
    for (const QPointF& h : {board.topLeft() + QPointF(14, 14), board.topRight() + QPointF(-14, 14),
                             board.bottomLeft() + QPointF(14, -14), board.bottomRight() + QPointF(-14, -14)})
        p.drawEllipse(h, hole, hole);
}

// The printer-port connector on the left edge; gives its outline.
QRectF DrawConnector(QPainter& p, const QRectF& board) {
    // The connector sticks out of the board by 3% of the board's width. That still fits the
    // picture, because EvaluationBoard leaves a margin of 4% of the wider picture on that side.
    const QRectF conn(board.left() - board.width() * 0.03, board.top() + board.height() * 0.18, board.width() * 0.14,
                      board.height() * 0.64);
    p.setBrush(QColor(0xA8, 0xA8, 0xB0));
    p.setPen(QPen(QColor(0x50, 0x50, 0x58), 1));
    p.drawRoundedRect(conn, 3, 3);
    QPainterPath shell;
    const QRectF inner =
        conn.adjusted(conn.width() * 0.25, conn.height() * 0.06, -conn.width() * 0.2, -conn.height() * 0.06);
    shell.moveTo(inner.topLeft());
    // The two right-hand corners are drawn in by 5% of the height, which gives the shell its
    // tapered shape.
    shell.lineTo(inner.topRight() + QPointF(0, inner.height() * 0.05));
    shell.lineTo(inner.bottomRight() - QPointF(0, inner.height() * 0.05));
    shell.lineTo(inner.bottomLeft());
    shell.closeSubpath();
    p.setBrush(QColor(0x30, 0x30, 0x38));
    p.drawPath(shell);
    p.setBrush(QColor(0xD8, 0xC0, 0x60));
    p.setPen(Qt::NoPen);
    // Two staggered columns of 13 and 12 contacts, 25 in all: the left ones sit at 0.5, 1.5 and so
    // on thirteenths of the height, the right ones at 1, 2 and so on, halfway between their
    // neighbours.
    for (int i = 0; i < 13; ++i)
        p.drawEllipse(QPointF(inner.left() + inner.width() * 0.32, inner.top() + inner.height() * (i + 0.5) / 13), 1.6,
                      1.6);
    for (int i = 0; i < 12; ++i)
        p.drawEllipse(QPointF(inner.left() + inner.width() * 0.7, inner.top() + inner.height() * (i + 1.0) / 13), 1.6,
                      1.6);
    return conn;
}

// Traces: the two bus lines from the connector to the chip and the memory, and the chip's lines
// down the board.
void DrawTraces(QPainter& p, const QRectF& board, const QRectF& conn, const QRectF& chip, const QRectF& eeprom) {
    p.setPen(QPen(QColor(0xD8, 0xB8, 0x50), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 2; ++i) {
        // The second line starts 10% of the connector's height below the first but reaches the
        // chip 20% of the chip's height lower, so each has its own slanted piece. Its bends lie 4%
        // of the board's width further right, which keeps the lines apart.
        const qreal y0 = conn.top() + conn.height() * (0.35 + 0.1 * i);
        const qreal yChip = chip.top() + chip.height() * (0.35 + 0.2 * i);
        QPainterPath t;
        t.moveTo(conn.right(), y0);
        t.lineTo(board.left() + board.width() * (0.26 + 0.04 * i), y0);
        t.lineTo(board.left() + board.width() * (0.34 + 0.04 * i), yChip);
        // The trace ends 3% of the board's width before the body. The chip is 30% of the board
        // wide and its pins are 9% of that, 2.7%, so the line stops just at the pin tips.
        t.lineTo(chip.left() - board.width() * 0.03, yChip);
        p.drawPath(t);
        QPainterPath e;
        // The branch to the memory leaves at the trace's first bend, so both share the piece from
        // the connector.
        e.moveTo(board.left() + board.width() * (0.26 + 0.04 * i), y0);
        e.lineTo(board.left() + board.width() * (0.26 + 0.04 * i), eeprom.top() - 4);
        p.drawPath(e);
    }
    p.setPen(QPen(QColor(0xD8, 0xB8, 0x50, 150), 1.4));
    for (int i = 0; i < 4; ++i) {
        const qreal x = chip.left() + chip.width() * (0.2 + 0.2 * i);
        p.drawLine(QPointF(x, chip.bottom() + 6), QPointF(x, board.bottom() - board.height() * 0.2));
    }
}

// The serial memory: its body and four pins on each long side.
void DrawMemory(QPainter& p, const QRectF& eeprom) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x22, 0x22, 0x26));
    p.drawRect(eeprom);
    p.setBrush(QColor(0xC8, 0xC8, 0xC8));
    for (int i = 0; i < 4; ++i) {
        const qreal x = eeprom.left() + eeprom.width() * (0.15 + 0.22 * i);
        p.drawRect(QRectF(x, eeprom.top() - 3, 3, 3));
        p.drawRect(QRectF(x, eeprom.bottom(), 3, 3));
    }
}

// A few small parts and a silk-screen title.
void DrawPartsAndTitle(QPainter& p, const QRectF& board) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xB0, 0x70, 0x30));
    for (int i = 0; i < 3; ++i)
        p.drawRoundedRect(QRectF(board.left() + board.width() * (0.55 + 0.1 * i), board.top() + board.height() * 0.08,
                                 board.width() * 0.06, board.height() * 0.04),
                          2, 2);
    p.setBrush(QColor(0x20, 0x60, 0xD0));
    p.drawEllipse(QPointF(board.right() - board.width() * 0.1, board.bottom() - board.height() * 0.2),
                  board.width() * 0.035, board.width() * 0.035);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(qMax(7, static_cast<int>(board.height() * 0.05)));
    p.setFont(f);
    p.setPen(QColor(0xF0, 0xF0, 0xF0));
    p.drawText(QRectF(board.left() + board.width() * 0.2, board.bottom() - board.height() * 0.15, board.width() * 0.62,
                      board.height() * 0.1),
               Qt::AlignCenter, "EVALUATION BOARD");
}

}  // namespace

QPixmap WizardBanner(QSize size) {
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(size));

    QLinearGradient bg(r.topLeft(), r.bottomLeft());
    bg.setColorAt(0, QColor(0x0B, 0x2A, 0x6B));
    bg.setColorAt(1, QColor(0x1F, 0x6F, 0xB5));
    // A new pixmap has undefined contents. The gradient covers the whole area, so no transparent
    // fill is needed here, unlike in the two pictures below.
    p.fillRect(r, bg);

    // Faint circuit traces.
    p.setPen(QPen(QColor(255, 255, 255, 40), 1.5));
    for (int i = 0; i < 5; ++i) {
        const qreal x = r.width() * (0.15 + 0.17 * i);
        QPainterPath path;
        path.moveTo(x, r.height());
        // The remainder makes the bends step through three heights, 55%, 61% and 67% of the band,
        // and then start again, so that neighbouring traces do not line up.
        path.lineTo(x, r.height() * (0.55 + 0.06 * (i % 3)));
        path.lineTo(x + r.width() * 0.1, r.height() * (0.5 + 0.06 * (i % 3)));
        p.drawPath(path);
        p.setBrush(QColor(255, 255, 255, 60));
        p.drawEllipse(QPointF(x + r.width() * 0.1, r.height() * (0.5 + 0.06 * (i % 3))), 2, 2);
        // Without this reset the next trace would be filled as if its open path were an area.
        p.setBrush(Qt::NoBrush);
    }

    // The chip, and a magnifying glass over it.
    const qreal w = r.width() * 0.5;
    const QRectF chip(r.width() * 0.22, r.height() * 0.16, w, w);
    DrawChip(p, chip, QString(), 4);
    const QPointF c = chip.center() + QPointF(w * 0.22, w * 0.22);
    const qreal lens = w * 0.52;
    p.setPen(QPen(QColor(0xF0, 0xC0, 0x40), w * 0.16, Qt::SolidLine, Qt::RoundCap));
    // The handle starts at 0.7 of the radius in both directions, about 0.99 radii from the centre
    // and so right at the rim, and ends about 2.05 radii out. The lens ring drawn next covers the
    // joint.
    p.drawLine(c + QPointF(lens * 0.7, lens * 0.7), c + QPointF(lens * 1.45, lens * 1.45));
    p.setPen(QPen(QColor(0xF5, 0xF5, 0xF5), w * 0.09));
    p.setBrush(QColor(200, 230, 255, 90));
    p.drawEllipse(c, lens, lens);

    // The name, written upwards along the band.
    p.save();
    // After the move and the quarter turn the text's x axis points up the band from 95% of its
    // height and its y axis runs across the band. The text rectangle is therefore as long as 55%
    // of the height and as tall as the band is wide. The saved state is restored to undo the turn.
    p.translate(r.width() * 0.5, r.height() * 0.95);
    p.rotate(-90);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(qMax(8, static_cast<int>(r.width() * 0.26)));
    p.setFont(f);
    p.setPen(QColor(255, 255, 255, 220));
    p.drawText(QRectF(0, -r.width() * 0.5, r.height() * 0.55, r.width()), Qt::AlignLeft | Qt::AlignVCenter, "QVM3650");
    p.restore();
    return pm;
}

QPixmap EvaluationBoard(QSize size) {
    QPixmap pm(size);
    // The area around the board has to stay transparent so that the window shows through the
    // margins and under the half-transparent shadow.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(size));
    const QRectF board = r.adjusted(r.width() * 0.04, r.height() * 0.1, -r.width() * 0.04, -r.height() * 0.06);

    DrawBoard(p, board);
    DrawMountingHoles(p, board);
    const QRectF conn = DrawConnector(p, board);

    // The chip and the serial memory beside it.
    const qreal cw = board.width() * 0.3;
    const QRectF chip(board.left() + board.width() * 0.5, board.top() + board.height() * 0.22, cw, cw);
    const QRectF eeprom(board.left() + board.width() * 0.32, board.top() + board.height() * 0.68, board.width() * 0.14,
                        board.height() * 0.12);
    // The traces need the connector's outline and both part rectangles, so these are worked out
    // first; the parts are drawn afterwards and lie on top of the lines.
    DrawTraces(p, board, conn, chip, eeprom);
    DrawChip(p, chip, "QVM3650", 6);
    DrawMemory(p, eeprom);

    DrawPartsAndTitle(p, board);
    return pm;
}

QPixmap ChipIcon(QSize size) {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The body takes 70% of the width and is centred, leaving 15% on each side; the pins need 9%
    // of the body, 6.3% of the width, and so are not cut off.
    const qreal w = size.width() * 0.7;
    DrawChip(p, QRectF((size.width() - w) / 2, (size.height() - w) / 2, w, w), QString(), 4);
    return pm;
}

}  // namespace Pictures
