/*
 * Holds the process-wide values in two groups: atomics for flags and numbers, and a struct behind
 * one mutex for the rest. The guarded accessors pass a member pointer to readGuarded or
 * writeGuarded, which copy that field under the lock. initializeGlobalPaths fills two of the
 * paths.
 */
#include "model/Globals.h"

#include "model/FileManagerExtention.h"

#include <mutex>

std::atomic<bool> g_AutoCrop{false};
std::atomic<bool> g_isConverting{false};
std::atomic<bool> g_IsPlaying{false};
std::atomic<float> g_TimeLineRate{1.0f};
std::atomic<RenderController*> g_renderController{nullptr};

namespace {

struct GuardedGlobals {
    std::mutex mutex;
    Size exportSize{1280, 720};
    QString tempPath;
    QString bundleIDPath;
    QString projectPath;
};

GuardedGlobals& globals()
{
    // Built on first use, so it is ready even for a call made during static initialisation.
    static GuardedGlobals g;
    return g;
}

template <class T>
T readGuarded(T GuardedGlobals::*field)
{
    GuardedGlobals& g = globals();
    std::lock_guard lock(g.mutex);
    // The copy is made before the lock is released, so the caller never holds a reference into
    // shared state.
    return g.*field;
}

template <class T>
void writeGuarded(T GuardedGlobals::*field, const T& value)
{
    GuardedGlobals& g = globals();
    std::lock_guard lock(g.mutex);
    g.*field = value;
}

} // namespace

Size g_exportSize()
{
    return readGuarded(&GuardedGlobals::exportSize);
}
void setG_exportSize(const Size& size)
{
    writeGuarded(&GuardedGlobals::exportSize, size);
}
QString g_TempPath()
{
    return readGuarded(&GuardedGlobals::tempPath);
}
void setG_TempPath(const QString& path)
{
    writeGuarded(&GuardedGlobals::tempPath, path);
}
QString g_StrBundleIDPath()
{
    return readGuarded(&GuardedGlobals::bundleIDPath);
}
void setG_StrBundleIDPath(const QString& path)
{
    writeGuarded(&GuardedGlobals::bundleIDPath, path);
}
QString g_ProjectPath()
{
    return readGuarded(&GuardedGlobals::projectPath);
}
void setG_ProjectPath(const QString& path)
{
    writeGuarded(&GuardedGlobals::projectPath, path);
}

QString bundleIdentifier()
{
    // Part of the temporary and output folder names, so a change makes the application look in
    // other folders.
    return QStringLiteral("org.slideshowstudio.SlideshowStudio");
}

bool initializeGlobalPaths(QString* error)
{
    const QString temp = FileManagerExtention::processTemporaryFolder(error);
    // On failure both paths keep their earlier values.
    if (temp.isEmpty())
        return false;
    setG_TempPath(temp);
    setG_StrBundleIDPath(FileManagerExtention::defaultOutputPath());
    return true;
}
