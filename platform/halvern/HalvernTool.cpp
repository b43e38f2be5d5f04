#include "halvern/HalvernTool.h"

#include <QProcess>

namespace halvern {

namespace {
constexpr int kPollMs = 50;
constexpr int kKeptErrorChars = 4000;
} // namespace

ToolResult runTool(const ToolRun& run, const std::atomic<bool>& cancel)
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
