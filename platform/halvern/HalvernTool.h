#pragma once
// Runs one external tool as a program with an argument list (never a shell),
// polling a cancel flag so that a cancel kills it within a tenth of a second.
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

namespace halvern {

struct ToolRun {
    QString program;
    QStringList arguments;
    QString workingDirectory;
    QString standardInputFile;  // empty: no input
    QString standardOutputFile; // empty: output is collected
    // Called on each poll with the tool's new error output; may report progress.
    std::function<void(const QString& newErrorOutput)> onPoll;
};

struct ToolResult {
    bool started = false;
    bool canceled = false;
    int exitCode = -1;
    bool crashed = false;
    QString errorOutput; // the last part of the tool's error output
};

ToolResult runTool(const ToolRun& run, const std::atomic<bool>& cancel);

// A one-line description of a failed run for error messages.
QString describeFailure(const QString& tool, const ToolResult& result);

} // namespace halvern
