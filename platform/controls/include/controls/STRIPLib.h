// The strip chart: traces 0..7 plotted against arrival time under a legend.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "controls/vb.h"

class QPainter;

namespace STRIPLib {

constexpr int TraceCount = 8;
constexpr int LegendEntries = 16;

// Samples are placed by their arrival time; the time axis shows the last TimeSpan seconds
// (default 60), newest at the right. Each trace keeps a bounded history: a ring of time slots
// (TimeSpan / 6000 each) holding the minimum, maximum, first and last value that arrived in the
// slot; each pixel column stands for a fixed stretch of time and is drawn from the minimum to the
// maximum of the slots it covers. Only slots that samples were added to are drawn. Drawing costs
// depend on the width, not on the samples added. A sample causes a repaint only when it changes
// what is drawn (a new column, or a value beyond its column's extent), and repaints come at most
// once per screen frame.
//
// Legend entry 0 is the title (drawn centred above the traces unless placed). Entries with an
// empty text, or at or beyond LegendCount, are not drawn. A legend entry near the right edge is
// moved left so that its text stays inside the chart; positions are fractions of the chart. The
// placed legend entries form a column at the right: the traces, their grid and the time axis end
// where it begins (unless it begins in the left half) and begin below the title, so no trace runs
// under a legend text.
class Strip : public QWidget, public vb::ControlBase {
    Q_OBJECT
public:
    explicit Strip(QWidget* parent = nullptr);
    ~Strip() override;

    void ClearChart();
    void AddSample(int16_t trace, double value);  // traces outside 0..7 are ignored

    int16_t RangeMin() const { return rangeMin_; }
    void setRangeMin(int16_t v);
    int16_t RangeMax() const { return rangeMax_; }
    void setRangeMax(int16_t v);
    int16_t ViewMin() const { return viewMin_; }
    void setViewMin(int16_t v);
    int16_t ViewMax() const { return viewMax_; }
    void setViewMax(int16_t v);
    int16_t ChartState() const { return chartState_; }
    void setChartState(int16_t v) { chartState_ = v; }

    int16_t LegendCount() const { return legendCount_; }
    void setLegendCount(int16_t n);
    int16_t LegendIndex() const { return legendIndex_; }
    void setLegendIndex(int16_t i);
    QString Caption() const;  // text of the selected legend entry
    void setCaption(const QString& text);
    vb::OLE_COLOR LegendColor() const;
    void setLegendColor(vb::OLE_COLOR c);
    double LegendLeft() const;
    void setLegendLeft(double v);
    double LegendTop() const;
    void setLegendTop(double v);

    int16_t TraceIndex() const { return traceIndex_; }
    void setTraceIndex(int16_t t);
    vb::OLE_COLOR TraceColor() const;  // colour of trace TraceIndex
    void setTraceColor(vb::OLE_COLOR c);

    double TimeSpan() const { return static_cast<double>(spanUs_) / 1e6; }  // seconds shown; changing it clears
    void setTimeSpan(double seconds);
    vb::OLE_COLOR ChartBackColor() const { return backColor_; }
    void setChartBackColor(vb::OLE_COLOR c);

    // Test and benchmark seams. The clock gives microseconds on a steady time base.
    void setClock(std::function<int64_t()> clock);
    int64_t now() const;
    int samplesInSpan(int16_t trace) const;  // samples of the trace within the shown span
    int64_t paintCount() const { return paints_; }
    size_t MemoryBytes() const;             // the chart's sample storage (fixed by the ring sizes)
    QRect chartRect() const;                // the chart's area, legend column included
    QRect plotRect() const;                 // where the traces are drawn
    QRect legendRect(int16_t entry) const;  // where the text of a legend entry is drawn (empty: not drawn)

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    static constexpr int64_t kEmpty = std::numeric_limits<int64_t>::min();
    struct Slot {
        int64_t tag = kEmpty;  // absolute slot number
        float min = 0, max = 0, first = 0, last = 0;
        int32_t count = 0;
    };
    struct Trace {
        std::vector<Slot> ring;
        vb::OLE_COLOR color = 0;
        int64_t lastTag = kEmpty;
        // The column of the newest sample as drawn, and the extent of its values.
        int64_t column = kEmpty;
        float columnMin = 0, columnMax = 0;
    };
    struct LegendEntry {
        QString text;
        vb::OLE_COLOR color = vb::vbWhite;
        double left = -1, top = -1;  // -1: not placed
    };
    // What depends on the size, the font, the view range and the legend.
    struct Layout {
        QSize size;
        QFont titleFont;
        QFontMetrics fm{QFont()}, titleFm{QFont()};
        QRect frame;  // the dark chart area, legend column included
        QRect data;   // the traces
        std::array<QRect, LegendEntries> legendText{};
    };
    const Layout& layout() const;
    void relayout();
    int64_t columnOf(int64_t tag) const;
    double yOf(const QRect& pr, double v) const;  // the height of a value in the plot
    // The steps of a paint, in order.
    void drawFrame(QPainter& p, const Layout& lay, const QColor& back) const;
    void drawValueAxis(QPainter& p, const Layout& lay, const QColor& back) const;
    void drawTimeAxis(QPainter& p, const Layout& lay, const QColor& back) const;
    void drawTraces(QPainter& p, const QRect& pr, int64_t lastTag, int64_t lastColumn) const;
    void drawLegend(QPainter& p, const Layout& lay, const QColor& back) const;
    void scheduleRepaint();
    LegendEntry* legend();
    const LegendEntry* legend() const;

    std::array<Trace, TraceCount> traces_;
    std::array<LegendEntry, LegendEntries> legend_{};
    int16_t rangeMin_ = 0, rangeMax_ = 100, viewMin_ = 0, viewMax_ = 100;
    int16_t chartState_ = 0;
    int16_t legendCount_ = 0, legendIndex_ = 0;
    int16_t traceIndex_ = 0;
    int64_t spanUs_ = 60'000'000;
    int64_t slotUs_ = 10'000;
    vb::OLE_COLOR backColor_;
    std::function<int64_t()> clock_;
    mutable std::unique_ptr<Layout> layout_;
    QTimer repaintTimer_;
    int64_t lastPaintUs_ = 0;
    int64_t paintedColumn_ = kEmpty;  // the newest column at the last paint
    int64_t paints_ = 0;
    bool dirty_ = false;
};

}  // namespace STRIPLib
