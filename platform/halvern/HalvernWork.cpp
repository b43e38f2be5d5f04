/*
 * Carries one job from start() to a final verdict: the subclass's run() does the work, and the
 * outcome is published through atomics that other threads can poll. The error text and the probe
 * sit behind separate mutexes, because neither a QString nor a std::function may be read while
 * another thread writes it.
 */
#include "halvern/HalvernWork.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcHalvernWork, "halvern.work")

void HalvernWork::start()
{
    if (canceled_.load()) {
        fail(QStringLiteral("Canceled"));
        finished_.store(true);
        return;
    }
    const bool ok = run() && !canceled_.load();
    if (ok)
        setProgress(1.0);
    else if (canceled_.load())
        fail(QStringLiteral("Canceled"));
    // Stored before finished_, so a thread that sees isFinished() true also reads the final
    // verdict.
    succeeded_.store(ok);
    finished_.store(true);
}

QString HalvernWork::errorString() const
{
    std::lock_guard guard(errorLock_);
    return error_;
}

bool HalvernWork::fail(const QString& message)
{
    std::lock_guard guard(errorLock_);
    // The first message wins: the "Canceled" from start() does not replace an error that run()
    // already reported.
    if (error_.isEmpty()) {
        error_ = message;
        qCWarning(lcHalvernWork).noquote() << message;
    }
    return false;
}

void HalvernWork::setProgress(double value)
{
    progress_.store(std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0);
}

double HalvernWork::progress() const
{
    // Held while the probe runs, so once setProgressProbe() has returned, the old probe is no
    // longer executing and what it reads may go away.
    std::lock_guard guard(probeLock_);
    if (probe_) {
        const double value = probe_();
        return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    }
    return progress_.load();
}

void HalvernWork::setProgressProbe(std::function<double()> probe)
{
    std::lock_guard guard(probeLock_);
    if (probe_ && !probe) {
        // What the probe last measured stays the progress.
        const double value = probe_();
        progress_.store(std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0);
    }
    probe_ = std::move(probe);
}
