#include "halvern/HalvernTool.h"

#include <QProcess>

#include <thread>

namespace halvern {

namespace {
constexpr int kPollMs = 50;
constexpr int kKeptErrorChars = 4000;

ToolResult runHere(const ToolRun& run, const std::atomic<bool>& cancel, const std::function<void()>& aboutToStart)
{
    ToolResult result;
    if (cancel.load()) {
        result.canceled = true;
        return result;
    }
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
    for (;;) {
        const bool done = process.waitForFinished(kPollMs);
        const QString fresh = QString::fromLocal8Bit(process.readAllStandardError());
        if (run.standardOutputFile.isEmpty())
            process.readAllStandardOutput(); // keep the pipe from filling
        if (!fresh.isEmpty()) {
            errors += fresh;
            if (errors.size() > 2 * kKeptErrorChars)
                errors = errors.right(kKeptErrorChars);
        }
        if (run.onPoll)
            run.onPoll(fresh);
        if (done || process.state() == QProcess::NotRunning)
            break;
        if (cancel.load()) {
            process.kill();
            process.waitForFinished(5000);
            result.canceled = true;
            break;
        }
    }
    errors += QString::fromLocal8Bit(process.readAllStandardError());
    result.errorOutput = errors.right(kKeptErrorChars);
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = result.crashed ? -1 : process.exitCode();
    return result;
}

} // namespace

ToolResult runTool(const ToolRun& run, const std::atomic<bool>& cancel)
{
#if defined(__SANITIZE_THREAD__)
    // Qt starts the tool with vfork semantics: ThreadSanitizer's after-fork handling then runs in
    // the child, on memory it shares with us, and leaves the starting thread ignoring all its own
    // synchronisation from then on, so every later hand-off with another thread would read as a
    // race. The run happens on a thread of its own, which first publishes what it did so far.
    ToolResult result;
    std::atomic<bool> published{false};
    std::thread([&] {
        result = runHere(run, cancel, [&] { published.store(true, std::memory_order_release); });
    }).join();
    (void)published.load(std::memory_order_acquire);
    return result;
#else
    return runHere(run, cancel, [] {});
#endif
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
