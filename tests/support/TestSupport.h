#pragma once
// Small helpers shared by the test executables.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class QImage;

namespace testsupport {

// Spins the Qt event loop until pred() holds or timeoutMs passes; returns pred().
bool waitFor(const std::function<bool()>& pred, int timeoutMs = 5000);

// A folder of the tests' bundled data (tests/data).
QString dataPath(const QString& name);

// A program run to its end (or killed at the timeout).
struct ProgramRun {
    bool finished = false; // exited on its own within the time
    int exitCode = -1;     // -1 when it crashed or did not finish
    QByteArray out, err;   // err is empty when the channels are merged into out
};
// extraEnvironment holds "NAME=value" entries added to this process's environment.
ProgramRun runProgram(const QString& program, const QStringList& args, int timeoutMs = 60000,
                      bool mergeChannels = false, const QStringList& extraEnvironment = {});

// Writes a screenshot a person can look at into folder, and also into $STUDIO_SCREENSHOT_DIR
// when it is set; true when every write succeeded.
bool saveScreenshot(const QImage& image, const QString& name, const QString& folder);

} // namespace testsupport
