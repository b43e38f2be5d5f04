// The window's share of the project: change requests with their debounce, the save, the
// store's events (open, close, delete, rename), the four tracks' parts of a saved project, and
// the import of media from the open panels with the import sheet.
#include "app/AppLog.h"
#include "app/ImportProgressWndController.h"
#include "app/MainWndController.h"

#include "appkit/ModalSession.h"
#include "appkit/OpenPanel.h"
#include "foundation/MainThread.h"
#include "foundation/RunLoopTimer.h"
#include "library/ProjectInfoItem.h"
#include "library/ProjectStore.h"
#include "library/UniversalMediaViewController.h"
#include "model/Globals.h"
#include "render/PlayControl.h"
#include "render/TextPlayControl.h"
#include "timeline/PhotoLineViewController.h"
#include "timeline/SliderBarViewController.h"
#include "timeline/ZoomBackView.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

// Changes.

void MainWndController::changeTheProject()
{
    if (isPlaying())
        playMovie();
    ++changeProjectTimerCount_m;
    performAfterDelay(this, kChangeDebounceSeconds, [this] { changeProjectTimer(); });
}

void MainWndController::changeProjectTimer()
{
    --changeProjectTimerCount_m;
    if (changeProjectTimerCount_m >= 1)
        return;
    changeProjectTimerCount_m = 0;
    setDocumentEdited(true);
    // The text, music and voice-over tracks re-time their items here once they are wired.
    playControl_->clearPlay();
    textPlayControl_->clearPlay();
    playVideoOnPixel(getCurrentPointx());
    flushTimeLineBackViewSize();
}

bool MainWndController::isDocumentEdited() const
{
    return isWindowLoaded() && const_cast<MainWndController*>(this)->window()->isWindowModified();
}

void MainWndController::setDocumentEdited(bool edited)
{
    window()->setWindowModified(edited);
}

void MainWndController::reflushPhotoKeepSourceRate(bool)
{
    changeTheProject();
}

// Saving.

void MainWndController::saveProject()
{
    if (importProgressWndController_->isStartProgress())
        return;
    if (!bCanSaveNow_) {
        qCWarning(lcApp, "Cannot Save Now");
        return;
    }
    saveProjectInMain();
}

bool MainWndController::saveProjectInMain()
{
    // A change still waiting for its timer is an edit all the same.
    if (!isDocumentEdited() && changeProjectTimerCount_m < 1)
        return true;
    ProjectInfoItemPtr header = projectStore().oCurrentProjectInfoItem();
    if (!header)
        return false;
    header->setIProjectLength(qint64(getVideoLength()));
    header->setSzProjectResolution(g_exportSize());
    header->setImgPreviewImage(photoLineViewController_->projectImage());
    header->setBKeepStandardRatio(g_AutoCrop);
    header->setDSlideZoomValue(g_TimeLineRate);
    bCanSaveNow_ = false;
    const bool saved = projectStore().saveProjectFrom(*this);
    bCanSaveNow_ = true;
    // A failed save keeps the mark, so the next trigger tries again; the store has told the user.
    setDocumentEdited(!saved);
    return saved;
}

void MainWndController::saveAllDateIntoDic(QVariantMap& dic)
{
    photoLineViewController_->saveAllDateIntoDic(dic);
    // The text, music and voice-over tracks write theirs once they are wired; the clips' sound
    // is rebuilt from the clips and never saved.
}

// The store's events.

void MainWndController::createProject()
{
    stopPlay();
    if (isEditing_)
        stopEditItem();
    projectStore().createProject();
}

void MainWndController::didCreateProject()
{
    ProjectInfoItemPtr header = projectStore().oCurrentProjectInfoItem();
    if (!header)
        return;
    header->setIProjectLength(qint64(getVideoLength()));
    header->setSzProjectResolution(g_exportSize());
    header->setImgPreviewImage(photoLineViewController_->projectImage());
    header->setBKeepStandardRatio(g_AutoCrop);
    header->setDSlideZoomValue(zoomSlidView_ ? zoomSlidView_->floatValue_() : g_TimeLineRate.load());
    projectStore().updateCurrentProject();
}

void MainWndController::willOpenProjectWith(const QVariantMap* timeline)
{
    ProjectInfoItemPtr header = projectStore().oCurrentProjectInfoItem();
    if (header) {
        didUpdateProjectName(header->strProjectName());
        const Size size = header->szProjectResolution();
        // A header without a usable size (a missing key reads 0) keeps the current one.
        if (size.width > 0 && size.height > 0 && std::isfinite(size.width) && std::isfinite(size.height)) {
            setG_exportSize(size);
            flushPlayViewFrame();
            displaySizeDidChange(size);
        }
        g_AutoCrop = header->bKeepStandardRatio();
        float zoom = float(header->dSlideZoomValue());
        if (!std::isfinite(zoom))
            zoom = 1;
        if (zoomSlidView_) {
            zoomSlidView_->setFloatValue_(zoom);
            zoom = zoomSlidView_->floatValue_();
        }
        changeSlideZoomValue(std::clamp(zoom, kZoomMinimum, 1.0f));
    }
    if (timeline)
        photoLineViewController_->readAllDateFromDic(*timeline);
    else
        photoLineViewController_->clearAllData();
    // The text, music and voice-over tracks read theirs once they are wired.
    sliderBarViewController_->setPlayPixel_(getScalePixelForTime(0));
    playControl_->clearPlay();
    textPlayControl_->clearPlay();
    playControl_->seekPlayTime(0);
    flushTimeLineBackViewSize();
    setDocumentEdited(false);
}

void MainWndController::willCloseProject()
{
    stopPlay();
    if (isEditing_)
        stopEditItem();
    saveProjectInMain();
    photoLineViewController_->clearAllData();
}

void MainWndController::willDeleteProject()
{
    stopPlay();
    if (isEditing_)
        stopEditItem();
    photoLineViewController_->clearAllData();
    setDocumentEdited(false);
}

void MainWndController::didUpdateProjectName(const QString& name)
{
    updateWindowTitle(name);
}

// Import.

void MainWndController::importPhotoAndVideo()
{
    FilePanelOptions options;
    options.prompt = QStringLiteral("Select");
    options.canChooseFiles = true;
    options.canChooseDirectories = false;
    options.resolvesAliases = true;
    options.allowsMultipleSelection = true;
    OpenPanel::beginSheet(window(), options, [this](std::optional<QStringList> paths) {
        if (paths && !paths->isEmpty())
            photoLineViewController_->loadTemplateFromPaths(*paths, -1);
    });
}

void MainWndController::importAudioItem()
{
    // The music track takes the file once it is wired.
}

void MainWndController::addText()
{
    // The text track adds an item at the playhead once it is wired.
}

void MainWndController::startLoadPhoto(int count)
{
    performOnMainThread(
        [this, count] {
            QWidget* sheet = importProgressWndController_->window();
            ModalSession::beginSheet(sheet, window());
            importProgressWndController_->startProgress(count);
        },
        true);
}

void MainWndController::finishOneItemAdd()
{
    performOnMainThread([this] { importProgressWndController_->finishOneItemAdd(); }, true);
}

void MainWndController::endLoadPhoto()
{
    performOnMainThread([this] { importProgressWndController_->endProgress(); }, true);
}
