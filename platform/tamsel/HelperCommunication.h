#pragma once
// A progress value shared between the thread that does a job and the threads that watch it.
#include <atomic>

class HelperCommunication {
public:
    // 0..1; values outside (and NaN) are clamped.
    double progress() const { return progress_.load(std::memory_order_relaxed); }
    void setProgress(double value)
    {
        progress_.store(!(value > 0.0) ? 0.0 : (value > 1.0 ? 1.0 : value), std::memory_order_relaxed);
    }

private:
    std::atomic<double> progress_{0.0};
};
