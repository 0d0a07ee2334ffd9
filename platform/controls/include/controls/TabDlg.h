// The tab control.
#pragma once

#include <QStackedWidget>
#include <QTabBar>
#include <QWidget>

#include "controls/vb.h"

namespace TabDlg {

// Tabs with captions in order, each showing its own page. Controls of tab i are children of
// Page(i), positioned in twips on it. Changed(PreviousTab) is raised after CurrentTab has
// changed, whether the user or the program changed it.
class SSTab : public QWidget, public vb::ControlBase {
    Q_OBJECT
public:
    explicit SSTab(QWidget* parent = nullptr);
    SSTab(const QStringList& captions, QWidget* parent);

    int16_t Tabs() const;  // number of tabs
    void setTabs(int16_t count);
    QString TabCaption(int16_t tab) const;
    void setTabCaption(int16_t tab, const QString& caption);
    bool TabEnabled(int16_t tab) const;
    void setTabEnabled(int16_t tab, bool enabled);
    int16_t CurrentTab() const;
    void setCurrentTab(int16_t tab);
    QWidget* Page(int16_t tab) const;  // nullptr outside 0..Tabs()-1
    int TabHeight() const;             // twips taken by the tab strip above the pages

signals:
    void Changed(int16_t PreviousTab);
    void MouseMove(int16_t Button, int16_t Shift, float X, float Y);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void onBarChanged(int index);
    void layoutChildren();
    QTabBar* bar_;
    QStackedWidget* stack_;
    int16_t current_ = 0;
};

}  // namespace TabDlg
