#pragma once
// Small helpers shared by the test executables.
#include <QString>
#include <functional>

namespace testsupport {

// Spins the Qt event loop until pred() holds or timeoutMs passes; returns pred().
bool waitFor(const std::function<bool()>& pred, int timeoutMs = 5000);

// A folder of the tests' bundled data (tests/data).
QString dataPath(const QString& name);

} // namespace testsupport
