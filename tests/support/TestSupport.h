#pragma once
// Small helpers shared by the test executables.
#include <QString>
#include <functional>

class QImage;

namespace testsupport {

// Spins the Qt event loop until pred() holds or timeoutMs passes; returns pred().
bool waitFor(const std::function<bool()>& pred, int timeoutMs = 5000);

// A folder of the tests' bundled data (tests/data).
QString dataPath(const QString& name);

// Writes a screenshot a person can look at into folder, and also into $STUDIO_SCREENSHOT_DIR
// when it is set; true when every write succeeded.
bool saveScreenshot(const QImage& image, const QString& name, const QString& folder);

} // namespace testsupport
