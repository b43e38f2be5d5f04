#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <atomic>
#include <thread>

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

ProgramRun runProgram(const QString& program, const QStringList& args, int timeoutMs, bool mergeChannels,
                      const QStringList& extraEnvironment)
{
    ProgramRun r;
    const auto run = [&](const std::function<void()>& aboutToStart) {
        QProcess p;
        p.setProgram(program);
        p.setArguments(args);
        if (mergeChannels)
            p.setProcessChannelMode(QProcess::MergedChannels);
        if (!extraEnvironment.isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            for (const QString& entry : extraEnvironment)
                env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
            p.setProcessEnvironment(env);
        }
        aboutToStart();
        p.start();
        r.finished = p.waitForFinished(timeoutMs);
        if (!r.finished) {
            p.kill();
            p.waitForFinished();
        }
        r.exitCode = r.finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
    };
#if defined(__SANITIZE_THREAD__)
    // Qt starts children with vfork semantics: ThreadSanitizer's after-fork handling then runs in
    // the child, on memory shared with the parent, and leaves the starting thread ignoring all its
    // own synchronisation from then on, so every later hand-off with another thread would read as
    // a race. The start happens on a thread of its own, which first publishes what it did so far.
    std::atomic<bool> published{false};
    std::thread([&] { run([&] { published.store(true, std::memory_order_release); }); }).join();
    (void)published.load(std::memory_order_acquire);
#else
    run([] {});
#endif
    return r;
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
