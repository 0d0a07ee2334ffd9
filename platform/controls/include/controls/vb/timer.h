// The window timer.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>

namespace vb {

// Window timer: Interval in ms (0 keeps it silent), Enabled (default true). Ticks arrive through
// the event loop, guarded; a tick never overlaps another tick of the same timer. As on Windows,
// an interval below MinimumInterval (USER_TIMER_MINIMUM) ticks every MinimumInterval ms; Interval
// still reads what was set. The tick notification is the signal Tick() (C++ does not allow a
// member named like its class).
class Timer : public QObject {
    Q_OBJECT
public:
    static constexpr int32_t MinimumInterval = 10;

    explicit Timer(QObject* parent = nullptr);

    int32_t Interval() const { return interval_; }
    void setInterval(int32_t ms);  // restarts the count
    bool Enabled() const { return enabled_; }
    void setEnabled(bool enabled);  // restarts the count when enabled
    bool IsRunning() const;         // enabled with an interval above 0
    int32_t TickInterval() const;   // the period of the ticks now (0: silent)
    QString Name() const { return objectName(); }
    void setName(const QString& n) { setObjectName(n); }

signals:
    void Tick();  // one tick: connect the form's Xxx_Timer handler here

private:
    void update();
    void tick();
    QTimer timer_;
    int32_t interval_ = 0;
    bool enabled_ = true;
    bool inTick_ = false;
};

}  // namespace vb
