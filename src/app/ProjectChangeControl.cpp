/*
 * Turns edits into a delayed edited mark and a refreshed preview, and carries settings between the
 * window, the globals and the project header. Each change counts up and starts a delay; the last
 * delay to end marks the project edited and shows the preview again at the playhead. A save fills
 * the header first, then hands this object to the store as the source of the tracks' data. Opening
 * runs the other way: export size, crop choice and zoom are taken from the header before the
 * tracks are read.
 */
#include "app/ProjectChangeControl.h"

#include "app/AppLog.h"
#include "app/ExportSizeControl.h"
#include "foundation/RunLoopTimer.h"
#include "library/ProjectStore.h"
#include "model/Globals.h"

#include <algorithm>
#include <cmath>

ProjectChangeControl::ProjectChangeControl(ProjectChangeHost& host, ProjectStore& store, QObject* parent)
    : QObject(parent), host_(host), store_(store)
{
}

ProjectChangeControl::~ProjectChangeControl() = default;

void ProjectChangeControl::setEdited(bool edited)
{
    edited_ = edited;
    host_.setDocumentEdited(edited);
}

// ---- Change and zoom ----

void ProjectChangeControl::changeTheProject()
{
    // playMovie toggles, so it is called only while playing; on a paused preview it would start
    // playback.
    if (host_.isPlaying())
        host_.playMovie();
    ++changeProjectTimerCount_;
    performAfterDelay(this, kChangeDelay, [this] { changeProjectTimer(); });
}

// Each change has its own pending call, and only the last one acts. Three quick edits bring the
// count to 3; the calls then leave 2, 1 and 0, and only the 0 goes on.
void ProjectChangeControl::changeProjectTimer()
{
    --changeProjectTimerCount_;
    if (changeProjectTimerCount_ >= 1)
        return;
    // A direct call with nothing pending brings the count to -1; the reset keeps the next change
    // from being miscounted.
    changeProjectTimerCount_ = 0;
    setEdited(true);
    host_.refreshItemTimes();
    host_.clearPlay();
    host_.playVideoOnPixel(host_.getCurrentPointx());
}

void ProjectChangeControl::reflushPhotoKeepSourceRate(bool)
{
    changeTheProject();
}

void ProjectChangeControl::changeSlideZoomValue(float zoom)
{
    g_TimeLineRate = zoom;
    // Read before the photo track takes the new zoom and turned back into a pixel after it, so the
    // playhead keeps its moment while its pixel changes.
    const float time = host_.getTimeForScalePixel(host_.getCurrentPointx());
    host_.flushPhotoZoomValue();
    host_.setPlayPixel(host_.getScalePixelForTime(time));
    host_.flushOtherZoomValues();
}

// ---- Saving ----

void ProjectChangeControl::saveProject()
{
    if (host_.isImportRunning())
        return;
    if (!bCanSaveNow_) {
        qCInfo(lcApp, "Cannot Save Now");
        return;
    }
    saveProjectInMain();
}

void ProjectChangeControl::fillHeader(double zoom)
{
    const ProjectInfoItemPtr header = store_.oCurrentProjectInfoItem();
    if (!header)
        return;
    // The cast drops the fraction: 12.9 s is stored as 12.
    header->setIProjectLength(qint64(host_.getVideoLength()));
    header->setSzProjectResolution(g_exportSize());
    header->setImgPreviewImage(host_.projectImage());
    header->setBKeepStandardRatio(g_AutoCrop.load());
    header->setDSlideZoomValue(zoom);
}

bool ProjectChangeControl::saveProjectInMain()
{
    // A change still waiting for its timer is an edit too: closing now must not lose it.
    if (!edited_ && changeProjectTimerCount_ < 1)
        return true;
    setEdited(false);
    fillHeader(g_TimeLineRate.load());
    // Makes saveProject drop a request that arrives while the store is still working.
    bCanSaveNow_ = false;
    const bool saved = store_.saveProjectFrom(*this);
    bCanSaveNow_ = true;
    // The store has told the user why; the edits are still unsaved.
    if (!saved)
        setEdited(true);
    return saved;
}

void ProjectChangeControl::saveAllDateIntoDic(QVariantMap& dic)
{
    host_.saveAllDateIntoDic(dic);
}

void ProjectChangeControl::updateProjectResolution()
{
    if (const ProjectInfoItemPtr header = store_.oCurrentProjectInfoItem())
        header->setSzProjectResolution(g_exportSize());
    store_.updateCurrentProject();
}

void ProjectChangeControl::updateProjectLength(qint64 seconds)
{
    if (const ProjectInfoItemPtr header = store_.oCurrentProjectInfoItem())
        header->setIProjectLength(seconds);
    store_.updateCurrentProject();
}

// ---- Project events ----

void ProjectChangeControl::createProject()
{
    if (host_.isPlaying())
        host_.playMovie();
    host_.stopEditItem();
    store_.createProject();
}

void ProjectChangeControl::didCreateProject()
{
    fillHeader(host_.zoomSliderValue());
    store_.updateCurrentProject();
}

void ProjectChangeControl::willOpenProjectWith(const QVariantMap* timeline)
{
    const ProjectInfoItemPtr header = store_.oCurrentProjectInfoItem();
    if (header) {
        host_.setWndTitle(header->strProjectName());
        if (sizes_) {
            sizes_->flushExportSize(header->szProjectResolution());
            sizes_->timerForInitExportSizeForPlay();
        }
        g_AutoCrop = header->bKeepStandardRatio();
        // A stored zoom outside the slider's range (or a missing one, read as 0) takes its end.
        double zoom = header->dSlideZoomValue();
        // Clamping cannot repair NaN, since its comparisons are all false; NaN and infinity become
        // 1 first.
        if (!std::isfinite(zoom))
            zoom = kMaximumZoom;
        zoom = std::clamp(zoom, double(kMinimumZoom), double(kMaximumZoom));
        // The timeline takes the value the slider answers, so both show the same zoom.
        changeSlideZoomValue(host_.setZoomSliderValue(float(zoom)));
    }
    host_.readAllDateFromDic(timeline);
}

void ProjectChangeControl::willCloseProject()
{
    host_.stopPlay();
    host_.stopEditItem();
    // Before clearAllData, because a save collects the tracks' data through this object.
    saveProjectInMain();
    host_.clearAllData();
}

void ProjectChangeControl::willDeleteProject()
{
    host_.stopPlay();
    host_.stopEditItem();
    host_.clearAllData();
}

void ProjectChangeControl::didUpdateProjectName(const QString& name)
{
    host_.setWndTitle(name);
    // The header keeps the new name in memory; it reaches the project's folder with a save.
    changeTheProject();
}

void ProjectChangeControl::windowWillClose()
{
    host_.stopPlay();
    host_.stopEditItem();
    saveProjectInMain();
}
