#pragma once
// Base of the framework's work objects: told their job, then `start` runs it
// to its end on the calling thread while other threads read `progress` and
// may `cancel`. A cancel before `start` makes `start` do nothing.
#include "halvern/CancelFlag.h"

#include <QString>
#include <atomic>
#include <functional>
#include <mutex>

class HalvernWork {
public:
    virtual ~HalvernWork() = default;
    HalvernWork(const HalvernWork&) = delete;
    HalvernWork& operator=(const HalvernWork&) = delete;

    void start();
    // While a probe is set, the progress is measured when asked (the size of what a tool has
    // written so far), so that nothing has to poll for it.
    double progress() const;
    void cancel() { canceled_.set(); }

    bool isCanceled() const { return canceled_.load(); }
    // True once `start` ran the job and the tool's output checked out.
    bool succeeded() const { return succeeded_.load(); }
    bool isFinished() const { return finished_.load(); }
    QString errorString() const;

protected:
    HalvernWork() = default;
    // Runs the job; returns true on checked success, or false after fail().
    virtual bool run() = 0;
    bool fail(const QString& message);
    void setProgress(double value);
    // The probe gives the progress until it is cleared (an empty probe); run() clears it before
    // what it reads goes away.
    void setProgressProbe(std::function<double()> probe);
    const halvern::CancelFlag& cancelFlag() const { return canceled_; }

private:
    std::atomic<double> progress_{0.0};
    halvern::CancelFlag canceled_;
    mutable std::mutex probeLock_;
    std::function<double()> probe_;
    std::atomic<bool> succeeded_{false};
    std::atomic<bool> finished_{false};
    mutable std::mutex errorLock_;
    QString error_;
};
