// Frame: a captioned group of controls.
#pragma once

#include <QGroupBox>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <utility>
#include <vector>

#include "controls/vb/base.h"

namespace vb {

// A frame placed wholly outside its container (a wizard page moved out of sight) takes no focus
// and so no keys: its controls leave the focus chain until it is moved back.
class Frame : public QGroupBox, public ControlBase {
    Q_OBJECT
public:
    explicit Frame(QWidget* parent = nullptr);
    Frame(const QString& caption, QWidget* parent);

    QString Caption() const { return title(); }
    void setCaption(const QString& caption) { setTitle(caption); }
    int16_t BorderStyle() const { return borderStyle_; }  // 0 none, 1 single (default)
    void setBorderStyle(int16_t style);

    bool OutOfSight() const { return outOfSight_; }

signals:
    void MouseMove(int16_t Button, int16_t Shift, float X, float Y);

protected:
    void mouseMoveEvent(QMouseEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;

private:
    void updateSight();
    int16_t borderStyle_ = 1;
    bool outOfSight_ = false;
    std::vector<std::pair<QPointer<QWidget>, Qt::FocusPolicy>> parkedFocus_;
};

}  // namespace vb
