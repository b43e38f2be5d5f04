#pragma once
// Runs one external tool as a program with an argument list (never a shell). The run waits on
// the tool's own events (its output, its end); a cancel wakes it and kills the tool at once.
#include "halvern/CancelFlag.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace halvern {

struct ToolRun {
    QString program;
    QStringList arguments;
    QString workingDirectory;
    QString standardInputFile;  // empty: no input
    QString standardOutputFile; // empty: output is collected
    // Called with each piece of the tool's error output as it arrives; may report progress.
    std::function<void(const QString& newErrorOutput)> onErrorOutput;
};

struct ToolResult {
    bool started = false;
    bool canceled = false;
    int exitCode = -1;
    bool crashed = false;
    QString errorOutput; // the last part of the tool's error output
};

ToolResult runTool(const ToolRun& run, const CancelFlag& cancel);

// A one-line description of a failed run for error messages.
QString describeFailure(const QString& tool, const ToolResult& result);

} // namespace halvern
