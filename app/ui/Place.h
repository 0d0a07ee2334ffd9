// Placing a control of the windows: made, named as the layout names it and moved to its place
// in twips.
#pragma once

#include <controls/Threed.h>
#include <controls/vb.h>

#include <QString>
#include <QWidget>

#include <utility>

namespace ui {

// A control made from args and the parent, named and moved.
template <class Control, class... Args>
Control* Place(QWidget* parent, const QString& name, int left, int top, int width, int height, Args&&... args) {
    auto* c = new Control(std::forward<Args>(args)..., parent);
    c->setName(name);
    c->Move(left, top, width, height);
    return c;
}

// A caption on a transparent background.
inline vb::Label* PlaceLabel(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width,
                             int height) {
    auto* l = Place<vb::Label>(parent, name, left, top, width, height, caption);
    l->setBackStyle(0);
    return l;
}

// A panel with its caption centred at the top, raised outside and inset inside.
inline Threed::SSPanel* PlacePanel(QWidget* parent, const QString& name, const QString& caption, int left, int top,
                                   int width, int height, vb::OLE_COLOR back, vb::OLE_COLOR text) {
    auto* p = Place<Threed::SSPanel>(parent, name, left, top, width, height, caption);
    p->setAlignment(Threed::ssCenterTop);
    p->setBevelOuter(Threed::ssRaised);
    p->setBevelInner(Threed::ssInset);
    p->setBackColor(back);
    p->setForeColor(text);
    return p;
}

}  // namespace ui
