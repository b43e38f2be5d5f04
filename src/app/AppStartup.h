#pragma once
// The application's start-up steps, in their order: the globals, the automatic-crop choice from
// the user's settings, the temporary folder, the data folder (the Movies folder with links
// resolved, plus the bundle identifier; made when missing, never emptied) and its subfolders
// "RecordAudio", "RecordVideo" and "ProjectInfo". The single-instance check (SingleInstance.h)
// comes before them, so a second start never touches the first one's temporary folder.
// Main thread, before any window exists.
#include <QString>
#include <QStringList>

class AppStartup {
public:
    // Runs every step in order. False, with the reason, when the temporary folder cannot be made
    // safely; the program cannot keep imports, recordings or exports without it.
    static bool run(QString* error = nullptr);

    // g_IsPlaying and g_isConverting false, g_TimeLineRate 1, g_exportSize 1280 x 720.
    static void setGlobals();
    // g_AutoCrop from "AutoCropPhotoKey"; true when nothing is stored.
    static void readAutoCrop();
    // g_TempPath: this process's temporary folder, made fresh; the folders of earlier runs that
    // no longer run are removed.
    static bool prepareTemporaryFolder(QString* error);
    // g_StrBundleIDPath: made when missing; what it holds is kept.
    static void prepareDataFolder();
    // The three subfolders of the data folder, made without parents when nothing is there; a
    // failure is logged and start-up goes on. Answers their paths, in order.
    static QStringList makeDataSubfolders();
};
