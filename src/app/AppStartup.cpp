/*
 * Sets the process-wide globals that the rest of the program reads, then the folders it writes to.
 * The order matters: prepareDataFolder stores the path that makeDataSubfolders reads back through
 * g_StrBundleIDPath. Only a failure of the temporary folder ends the run early; a subfolder that
 * cannot be made is just logged.
 */
#include "app/AppStartup.h"

#include "app/AppLog.h"
#include "app/PreferenceWndController.h"
#include "model/FileManagerExtention.h"
#include "model/Globals.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

bool AppStartup::run(QString* error)
{
    setGlobals();
    readAutoCrop();
    if (!prepareTemporaryFolder(error))
        return false;
    prepareDataFolder();
    makeDataSubfolders();
    return true;
}

void AppStartup::setGlobals()
{
    g_IsPlaying = false;
    g_isConverting = false;
    g_TimeLineRate = 1.0f;
    setG_exportSize(makeSize(1280, 720));
}

void AppStartup::readAutoCrop()
{
    g_AutoCrop = PreferenceWndController::preferenceValueForKey(kAutoCropPhotoKey, true).toBool();
}

bool AppStartup::prepareTemporaryFolder(QString* error)
{
    // This process's own folder, made fresh; what processes that no longer run left is removed
    // then (without following links), and running ones (an export harness) keep theirs.
    const QString folder = FileManagerExtention::processTemporaryFolder(error);
    // An empty path means failure; g_TempPath then keeps its former value.
    if (folder.isEmpty())
        return false;
    setG_TempPath(folder);
    return true;
}

void AppStartup::prepareDataFolder()
{
    setG_StrBundleIDPath(FileManagerExtention::defaultOutputPath());
}

QStringList AppStartup::makeDataSubfolders()
{
    static const struct {
        const char* name;
        const char* step;
    } folders[] = {
        {"RecordAudio", "Create Record Audio Directory"},
        {"RecordVideo", "Create Record Video Directory"},
        {"ProjectInfo", "Create Project Info Directory"},
    };
    const QString data = g_StrBundleIDPath();
    QStringList paths;
    for (const auto& f : folders) {
        const QString path = data + QLatin1Char('/') + QLatin1String(f.name);
        // Added before the checks, so the answer lists a path even when its folder could not be
        // made.
        paths << path;
        struct stat st {};
        const QByteArray native = QFile::encodeName(path);
        // lstat does not follow links, so even a dangling link counts as present and mkdir is not
        // tried.
        if (::lstat(native.constData(), &st) == 0)
            continue; // something is there already: left as it is
        // Makes one level only: without the data folder this fails and is logged for each name.
        if (::mkdir(native.constData(), 0755) != 0)
            qCWarning(lcApp, "\nError In: %s\n%s\n%s", "AppStartup::makeDataSubfolders", f.step, std::strerror(errno));
    }
    return paths;
}
