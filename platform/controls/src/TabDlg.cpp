// The tab control.
#include <QEvent>
#include <QMouseEvent>
#include <QResizeEvent>

#include "controls/TabDlg.h"

namespace TabDlg {

// Shows a row of tabs above a stack of pages and keeps the bar, the stack and current_ on the same
// index. A user's choice and setCurrentTab both pass through the bar's signal to onBarChanged,
// which switches the page and raises Changed. setTabs blocks that signal and lines the three up
// itself. Mouse moves over the children are caught by an event filter and reported in this
// widget's coordinates.
SSTab::SSTab(QWidget* parent) : QWidget(parent), vb::ControlBase(this) {
    bar_ = new QTabBar(this);
    bar_->setDrawBase(false);
    bar_->setExpanding(false);
    bar_->setMouseTracking(true);
    bar_->installEventFilter(this);
    stack_ = new QStackedWidget(this);
    stack_->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    stack_->setMouseTracking(true);
    stack_->installEventFilter(this);
    setMouseTracking(true);
    connect(bar_, &QTabBar::currentChanged, this, &SSTab::onBarChanged);
    layoutChildren();
}

SSTab::SSTab(const QStringList& captions, QWidget* parent) : SSTab(parent) {
    setTabs(static_cast<int16_t>(captions.size()));
    // The tabs must exist by now, because setTabCaption ignores an index outside the bar.
    for (int i = 0; i < captions.size(); ++i) setTabCaption(static_cast<int16_t>(i), captions[i]);
}

int16_t SSTab::Tabs() const { return static_cast<int16_t>(bar_->count()); }

void SSTab::setTabs(int16_t count) {
    if (count < 0) count = 0;
    // Adding or removing tabs can move the bar's current index. With its signals blocked,
    // onBarChanged does not run while bar and stack differ in length, and changing the count
    // raises no Changed.
    const QSignalBlocker block(bar_);
    while (bar_->count() < count) {
        bar_->addTab(QStringLiteral("Tab %1").arg(bar_->count()));
        auto* page = new QWidget;
        page->setMouseTracking(true);
        page->setAutoFillBackground(true);
        // The filter and mouse tracking let moves over a page be reported even with no button
        // held.
        page->installEventFilter(this);
        stack_->addWidget(page);
    }
    while (bar_->count() > count) {
        const int last = bar_->count() - 1;
        bar_->removeTab(last);
        QWidget* page = stack_->widget(last);
        // removeWidget only takes the page out of the stack, so it is deleted separately, along
        // with any controls placed on it.
        stack_->removeWidget(page);
        delete page;
    }
    // Losing the current tab selects the last one left: with tab 4 of five current, a count of 3
    // gives index 2. With no tabs current_ rests at 0.
    if (current_ >= count) current_ = static_cast<int16_t>(count > 0 ? count - 1 : 0);
    bar_->setCurrentIndex(current_);
    stack_->setCurrentIndex(current_);
    layoutChildren();
}

QString SSTab::TabCaption(int16_t tab) const { return bar_->tabText(tab); }

void SSTab::setTabCaption(int16_t tab, const QString& caption) {
    if (tab >= 0 && tab < bar_->count()) bar_->setTabText(tab, caption);
    // A new caption can change the bar's width, so the bar is sized again.
    layoutChildren();
}

bool SSTab::TabEnabled(int16_t tab) const { return bar_->isTabEnabled(tab); }
void SSTab::setTabEnabled(int16_t tab, bool enabled) { bar_->setTabEnabled(tab, enabled); }

int16_t SSTab::CurrentTab() const { return current_; }

void SSTab::setCurrentTab(int16_t tab) {
    if (tab < 0 || tab >= bar_->count()) return;
    bar_->setCurrentIndex(tab);  // raises Changed through onBarChanged when it differs
}

QWidget* SSTab::Page(int16_t tab) const {
    if (tab < 0 || tab >= stack_->count()) return nullptr;
    return stack_->widget(tab);
}

int SSTab::TabHeight() const { return vb::pixelsToTwips(bar_->sizeHint().height()); }

void SSTab::onBarChanged(int index) {
    // The bar reports -1 when it has no current tab; that and a repeat of the current index raise
    // nothing.
    if (index < 0 || index == current_) return;
    const int16_t previous = current_;
    // Both current_ and the page are switched before Changed goes out, so a handler sees the new
    // tab and receives the old one as its argument.
    current_ = static_cast<int16_t>(index);
    stack_->setCurrentIndex(index);
    vb::Dispatch([&] { emit Changed(previous); });
}

bool SSTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        auto* w = static_cast<QWidget*>(watched);
        auto* me = static_cast<QMouseEvent*>(event);
        // mapTo needs this widget to be an ancestor of the watched one, which holds for the bar,
        // the stack and the pages inside it.
        const QPointF pos = w->mapTo(this, me->position().toPoint());
        raiseMouse(pos, me->buttons(), me->modifiers(),
                   [this](int16_t b, int16_t s, float x, float y) { emit MouseMove(b, s, x, y); });
    }
    // The move is only observed, not consumed: the watched widget still gets it.
    return QWidget::eventFilter(watched, event);
}

void SSTab::mouseMoveEvent(QMouseEvent* e) {
    raiseMouse(e->position(), e->buttons(), e->modifiers(),
               [this](int16_t b, int16_t s, float x, float y) { emit MouseMove(b, s, x, y); });
}

void SSTab::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layoutChildren();
}

void SSTab::layoutChildren() {
    const int h = bar_->sizeHint().height();
    bar_->setGeometry(2, 0, std::min(width() - 4, std::max(0, bar_->sizeHint().width())), h);
    // The stack starts one pixel above the bar's lower edge, and raising the bar lets the tabs
    // cover the frame line there. With h = 24 and a height of 200, the stack sits at 23 and is 177
    // high.
    stack_->setGeometry(0, h - 1, width(), std::max(0, height() - h + 1));
    bar_->raise();
}

}  // namespace TabDlg
