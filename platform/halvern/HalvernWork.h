#pragma once
// Base of the framework's work objects: told their job, then `start` runs it
// to its end on the calling thread while other threads read `progress` and
// may `cancel`. A cancel before `start` makes `start` do nothing.
#include <QString>
#include <atomic>
#include <mutex>

class HalvernWork {
public:
    virtual ~HalvernWork() = default;
    HalvernWork(const HalvernWork&) = delete;
    HalvernWork& operator=(const HalvernWork&) = delete;

    void start();
    double progress() const { return progress_.load(); }
    void cancel() { canceled_.store(true); }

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
    const std::atomic<bool>& cancelFlag() const { return canceled_; }

private:
    std::atomic<double> progress_{0.0};
    std::atomic<bool> canceled_{false};
    std::atomic<bool> succeeded_{false};
    std::atomic<bool> finished_{false};
    mutable std::mutex errorLock_;
    QString error_;
};
