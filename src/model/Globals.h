#pragma once
// Process-wide state owned by the main window and read by the render and audio threads.
// Flags and numbers are atomics; strings and the export size are guarded and read as copies.
#include "foundation/Geometry.h"

#include <QString>
#include <atomic>

class RenderController;

// Cut-to-fill choice for the photos of slideshow segments.
extern std::atomic<bool> g_AutoCrop;
// True from the start of an export until its progress window closes.
extern std::atomic<bool> g_isConverting;
// True while the preview plays.
extern std::atomic<bool> g_IsPlaying;
// The timeline zoom, 1.0 at launch (the zoom slider's 0.4..1.0 afterwards).
extern std::atomic<float> g_TimeLineRate;
// The single render controller, made by the main window before any player uses it.
extern std::atomic<RenderController*> g_renderController;

// The output size in pixels; 1280 x 720 at launch.
Size g_exportSize();
void setG_exportSize(const Size& size);

// This process's temporary folder (inside the per-user one); made at launch, removed at exit.
QString g_TempPath();
void setG_TempPath(const QString& path);

// The application's data folder in the user's Movies folder.
QString g_StrBundleIDPath();
void setG_StrBundleIDPath(const QString& path);

// The folder of the open project (set only by the project store).
QString g_ProjectPath();
void setG_ProjectPath(const QString& path);

// The bundle identifier: the application's organisation-qualified name.
QString bundleIdentifier();

// Sets g_TempPath to this process's temporary folder, made fresh (the folders left by processes
// that no longer run are removed; those of running instances are not touched), and
// g_StrBundleIDPath to the Movies data folder. Start-up calls it before any window exists.
// False (with a message) when the temporary folder cannot be made safely.
bool initializeGlobalPaths(QString* error = nullptr);
