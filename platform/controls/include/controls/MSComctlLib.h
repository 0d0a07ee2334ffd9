// The progress bar.
#pragma once

#include <QWidget>

#include "controls/vb.h"

namespace MSComctlLib {

// Shows Value against Min..Max (single-precision, read back as set).
class ProgressBar : public QWidget, public vb::ControlBase {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget* parent = nullptr);

    float Min() const { return min_; }
    void setMin(float v);
    float Max() const { return max_; }
    void setMax(float v);
    float Value() const { return value_; }
    void setValue(float v);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    float min_ = 0, max_ = 100, value_ = 0;
};

}  // namespace MSComctlLib
