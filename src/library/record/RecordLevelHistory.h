#pragma once
// The smoothing of a record dialog's level meter: the last five readings, oldest first, weighted
// 0.05, 0.1, 0.15, 0.2, 0.5 towards the newest. Each dialog class keeps one for all its instances.
#include <array>

class RecordLevelHistory {
public:
    // Shifts the history, takes reading as the newest and answers the smoothed value.
    float push(float reading)
    {
        for (int i = 0; i < 4; ++i)
            values_[i] = values_[i + 1];
        values_[4] = reading;
        const double sum = 0.5 * values_[4] + 0.2 * values_[3] + 0.15 * values_[2] + 0.1 * values_[1]
                           + 0.05 * values_[0];
        return static_cast<float>(sum);
    }
    const std::array<float, 5>& values() const { return values_; }
    void clear() { values_.fill(0.0f); }

private:
    std::array<float, 5> values_{};
};
