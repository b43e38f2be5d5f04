#include "halvern/HalvernWork.h"

#include <QLoggingCategory>
#include <algorithm>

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
    if (error_.isEmpty()) {
        error_ = message;
        qCWarning(lcHalvernWork).noquote() << message;
    }
    return false;
}

void HalvernWork::setProgress(double value)
{
    progress_.store(std::clamp(value, 0.0, 1.0));
}
