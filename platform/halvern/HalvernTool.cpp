#include "halvern/HalvernTool.h"

#include <QEventLoop>
#include <QProcess>

#include <atomic>

#include <thread>

namespace halvern {

namespace {
constexpr int kKeptErrorChars = 4000;

ToolResult runHere(const ToolRun& run, const CancelFlag& cancel, const std::function<void()>& aboutToStart)
{
    ToolResult result;
    if (cancel.load()) {
        result.canceled = true;
        return result;
    }
    // Made first: on a thread without one it gives the thread the event dispatcher the process
    // needs for its pipes and its end.
    QEventLoop loop;
    QProcess process;
    process.setProgram(run.program);
    process.setArguments(run.arguments);
    if (!run.workingDirectory.isEmpty())
        process.setWorkingDirectory(run.workingDirectory);
    if (!run.standardInputFile.isEmpty())
        process.setStandardInputFile(run.standardInputFile);
    else
        process.setStandardInputFile(QProcess::nullDevice());
    if (!run.standardOutputFile.isEmpty())
        process.setStandardOutputFile(run.standardOutputFile, QIODevice::Truncate);
    aboutToStart();
    process.start();
    if (!process.waitForStarted(10000)) {
        result.errorOutput = process.errorString();
        return result;
    }
    result.started = true;
    QString errors;
    const auto takeErrors = [&] {
        const QString fresh = QString::fromLocal8Bit(process.readAllStandardError());
        if (fresh.isEmpty())
            return;
        errors += fresh;
        if (errors.size() > 2 * kKeptErrorChars)
            errors = errors.right(kKeptErrorChars);
        if (run.onErrorOutput)
            run.onErrorOutput(fresh);
    };
    QObject::connect(&process, &QProcess::readyReadStandardError, &loop, takeErrors);
    if (run.standardOutputFile.isEmpty()) // keep the pipe from filling
        QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] { process.readAllStandardOutput(); });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    bool killed = false;
    {
        // The wake-up only posts the kill to this thread, where the process lives.
        const CancelFlag::Registration wake(cancel, [&process] {
            QMetaObject::invokeMethod(
                &process, [&process] { process.kill(); }, Qt::QueuedConnection);
        });
        if (process.state() != QProcess::NotRunning)
            loop.exec();
        killed = cancel.load();
    }
    if (process.state() != QProcess::NotRunning)
        process.waitForFinished(5000);
    takeErrors();
    result.canceled = killed;
    result.errorOutput = errors.right(kKeptErrorChars);
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = result.crashed ? -1 : process.exitCode();
    return result;
}

} // namespace

ToolResult runTool(const ToolRun& run, const CancelFlag& cancel)
{
    // The run happens on a thread of its own, so that its event loop serves the tool alone (a
    // caller on the main thread never sees its own events run inside the call). It also keeps
    // ThreadSanitizer sound: Qt starts the tool with vfork semantics, the sanitizer's after-fork
    // handling then runs in the child on memory it shares with us and leaves the starting thread
    // ignoring its own synchronisation from then on; that thread first publishes what it did.
    ToolResult result;
    std::atomic<bool> published{false};
    std::thread([&] {
        result = runHere(run, cancel, [&] { published.store(true, std::memory_order_release); });
    }).join();
    (void)published.load(std::memory_order_acquire);
    return result;
}

QString describeFailure(const QString& tool, const ToolResult& result)
{
    if (result.canceled)
        return QStringLiteral("Canceled");
    if (!result.started)
        return QStringLiteral("%1 could not be started: %2").arg(tool, result.errorOutput.trimmed());
    if (result.crashed)
        return QStringLiteral("%1 crashed").arg(tool);
    const QString tail = result.errorOutput.trimmed().right(400);
    return QStringLiteral("%1 failed with exit status %2: %3").arg(tool).arg(result.exitCode).arg(tail);
}

} // namespace halvern
