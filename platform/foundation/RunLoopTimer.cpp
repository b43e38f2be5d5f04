#include "foundation/RunLoopTimer.h"

#include <cmath>

namespace {
int toMs(double seconds)
{
    return seconds <= 0 ? 0 : int(std::lround(std::min(seconds, 2.0e6) * 1000.0));
}
} // namespace

std::unique_ptr<RunLoopTimer> RunLoopTimer::scheduledTimer(double intervalSeconds, bool repeats, Callback callback)
{
    return std::make_unique<RunLoopTimer>(intervalSeconds, repeats, std::move(callback));
}

RunLoopTimer::RunLoopTimer(double intervalSeconds, bool repeats, Callback callback, QObject* parent)
    : QObject(parent), m_interval(intervalSeconds), m_repeats(repeats), m_callback(std::move(callback))
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(!repeats);
    // A repeating timer of 0 would spin; the original platform treats it as 0.1 ms.
    m_timer.setInterval(repeats ? std::max(1, toMs(intervalSeconds)) : toMs(intervalSeconds));
    connect(&m_timer, &QTimer::timeout, this, &RunLoopTimer::fire);
    start();
}

RunLoopTimer::~RunLoopTimer()
{
    m_timer.stop();
}

void RunLoopTimer::start()
{
    m_timer.start();
}

void RunLoopTimer::fire()
{
    if (!m_valid)
        return;
    if (!m_repeats) {
        m_valid = false;
        m_timer.stop();
    }
    // The callback may invalidate or even replace this timer's owner: copy what we need.
    auto cb = m_callback;
    if (cb)
        cb(*this);
}

void RunLoopTimer::invalidate()
{
    m_valid = false;
    m_timer.stop();
}

void performAfterDelay(QObject* context, double delaySeconds, std::function<void()> fn)
{
    QTimer::singleShot(toMs(delaySeconds), context, std::move(fn));
}
