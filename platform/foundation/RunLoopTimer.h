#pragma once
// Timers on the main run loop. They are QTimers, so they keep firing inside nested event
// loops: modal windows, alerts, sheets and drags.
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

class RunLoopTimer : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(RunLoopTimer&)>;

    // Starts at once; the timer fires every interval seconds (once when !repeats).
    // The caller owns the result; destroying it stops the timer.
    static std::unique_ptr<RunLoopTimer> scheduledTimer(double intervalSeconds, bool repeats, Callback callback);

    RunLoopTimer(double intervalSeconds, bool repeats, Callback callback, QObject* parent = nullptr);
    ~RunLoopTimer() override;

    void fire();       // runs the callback now; a one-shot timer is then invalid
    void invalidate(); // stops for good
    bool isValid() const { return m_valid; }
    double timeInterval() const { return m_interval; }
    bool repeats() const { return m_repeats; }

private:
    void start();
    QTimer m_timer;
    double m_interval;
    bool m_repeats;
    bool m_valid = true;
    Callback m_callback;
};

// Runs fn once after delaySeconds on the main thread, unless context has died by then.
void performAfterDelay(QObject* context, double delaySeconds, std::function<void()> fn);
