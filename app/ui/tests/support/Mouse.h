// Mouse input as the window system delivers it.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

// One mouse event at `at` in w; a press or release is of the left button.
inline void Mouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, w->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A press and release of the left button in the middle of w.
inline void Click(QWidget* w) {
    const QPointF c = QRectF(w->rect()).center();
    Mouse(w, QEvent::MouseButtonPress, c, Qt::LeftButton);
    Mouse(w, QEvent::MouseButtonRelease, c, Qt::NoButton);
}
