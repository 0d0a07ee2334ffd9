// Font and palette settings the intrinsic controls share.
#pragma once

#include <QFont>
#include <QPalette>
#include <QWidget>

#include "controls/vb/colour.h"

namespace vb {

// Changes one font or palette property of a widget by editing a copy and setting it back, so the
// other attributes keep their values.
inline void setFontBoldOf(QWidget* w, bool bold) {
    QFont f = w->font();
    f.setBold(bold);
    w->setFont(f);
}

inline void setFontSizeOf(QWidget* w, float points) {
    // Qt accepts only positive point sizes, so others leave the font unchanged.
    if (points <= 0) return;
    QFont f = w->font();
    f.setPointSizeF(points);
    w->setFont(f);
}

inline void setRole(QWidget* w, QPalette::ColorRole role, OLE_COLOR c) {
    QPalette p = w->palette();
    p.setColor(role, toQColor(c));
    w->setPalette(p);
}

}  // namespace vb
