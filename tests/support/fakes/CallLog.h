/*
 * One mutex guards every access to the list, so a fake can record on one thread while a test reads
 * a copy on another.
 */
#pragma once
// A list of the calls a fake received, as "name(arg, ...)" strings, for order-sensitive asserts.
#include <QString>
#include <QStringList>
#include <mutex>

namespace fakes {

class CallLog {
public:
    void record(const QString& call)
    {
        std::lock_guard lock(mutex_);
        calls_.append(call);
    }
    QStringList calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Matches whole names: "stop" counts "stop" and "stop(1)" but not "stopAll".
    int count(const QString& name) const
    {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const QString& c : calls_)
            if (c == name || c.startsWith(name + QLatin1Char('(')))
                ++n;
        return n;
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

private:
    mutable std::mutex mutex_;
    QStringList calls_;
};

// Gives at most six significant digits, so 0.1f still reads "0.1".
inline QString num(double v)
{
    return QString::number(v);
}

} // namespace fakes
