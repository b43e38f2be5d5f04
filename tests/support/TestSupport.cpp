#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QThread>

namespace testsupport {

bool waitFor(const std::function<bool()>& pred, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

QString dataPath(const QString& name)
{
    return QDir(QStringLiteral(STUDIO_TEST_DATA_DIR)).filePath(name);
}

bool saveScreenshot(const QImage& image, const QString& name, const QString& folder)
{
    bool saved = image.save(QDir(folder).filePath(name));
    const QString shots = qEnvironmentVariable("STUDIO_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        saved = image.save(QDir(shots).filePath(name)) && saved;
    }
    return saved;
}

} // namespace testsupport
