// The window as the host of its components: the project's changes and saving
// (ProjectChangeControl), the output size (ExportSizeControl), the recordings (RecordControl)
// and the exports (ExportFlow); and the import of media from the open panels with its sheet.
#include "app/ClipSoundTrack.h"
#include "app/ImportProgressWndController.h"
#include "app/MainWndController.h"

#include "appkit/ModalSession.h"
#include "appkit/OpenPanel.h"
#include "export/windows/ProgressWndController.h"
#include "foundation/MainThread.h"
#include "library/ProjectStore.h"
#include "library/UniversalMediaViewController.h"
#include "model/Globals.h"
#include "render/PlayControl.h"
#include "render/TextPlayControl.h"
#include "timeline/PhotoLineViewController.h"
#include "timeline/SliderBarViewController.h"
#include "timeline/TextLineViewController.h"
#include "timeline/ZoomBackView.h"

#include <QWidget>

// Changes and saving.

void MainWndController::changeTheProject()
{
    projectChange_->changeTheProject();
}

bool MainWndController::isDocumentEdited() const
{
    return projectChange_->isDocumentEdited();
}

void MainWndController::setDocumentEdited(bool edited)
{
    window()->setWindowModified(edited);
}

void MainWndController::reflushPhotoKeepSourceRate(bool keepSourceRate)
{
    projectChange_->reflushPhotoKeepSourceRate(keepSourceRate);
}

void MainWndController::createProject()
{
    projectChange_->createProject();
}

void MainWndController::saveProject()
{
    projectChange_->saveProject();
}

bool MainWndController::saveProjectInMain()
{
    return projectChange_->saveProjectInMain();
}

void MainWndController::changeSlideZoomValue(float zoom)
{
    if (!std::isfinite(zoom))
        return;
    projectChange_->changeSlideZoomValue(zoom);
    flushTimeLineBackViewSize();
}

// The tracks' parts of a project.

void MainWndController::saveAllDateIntoDic(QVariantMap& dic)
{
    photoLineViewController_->saveAllDateIntoDic(dic);
    textLineViewController_->saveAllDateIntoDic(dic);
    // The music and voice-over tracks write theirs once they are wired; the clips' sound is
    // rebuilt from the clips and never saved.
}

void MainWndController::readAllDateFromDic(const QVariantMap* dic)
{
    if (dic) {
        photoLineViewController_->readAllDateFromDic(*dic);
        textLineViewController_->readAllDateFromDic(*dic);
    } else {
        photoLineViewController_->clearAllData();
        textLineViewController_->clearAllData();
    }
    // The open project starts at its beginning.
    sliderBarViewController_->setPlayPixel_(getScalePixelForTime(0));
    clearPlay();
    playControl_->seekPlayTime(0);
    flushTimeLineBackViewSize();
}

void MainWndController::clearAllData()
{
    photoLineViewController_->clearAllData();
    textLineViewController_->clearAllData();
    photoMusicLineView_->removeAllItems();
    flushTimeLineBackViewSize();
}

// Host services.

void MainWndController::refreshItemTimes()
{
    textLineViewController_->refreshTextItemTime();
    // The music and voice-over tracks re-time their items here once they are wired.
    flushTimeLineBackViewSize();
}

void MainWndController::clearPlay()
{
    playControl_->clearPlay();
    textPlayControl_->clearPlay();
}

bool MainWndController::isImportRunning()
{
    return importProgressWndController_->isStartProgress();
}

QImage MainWndController::projectImage()
{
    return photoLineViewController_->projectImage();
}

void MainWndController::setWndTitle(const QString& name)
{
    updateWindowTitle(name);
}

float MainWndController::zoomSliderValue()
{
    return zoomSlidView_ ? zoomSlidView_->floatValue_() : g_TimeLineRate.load();
}

float MainWndController::setZoomSliderValue(float value)
{
    if (!zoomSlidView_)
        return value;
    zoomSlidView_->setFloatValue_(value);
    return zoomSlidView_->floatValue_();
}

void MainWndController::setPlayPixel(float x)
{
    sliderBarViewController_->setPlayPixel_(x);
}

void MainWndController::flushPhotoZoomValue()
{
    photoLineViewController_->flushZoomValue();
}

void MainWndController::flushOtherZoomValues()
{
    textLineViewController_->flushZoomValue();
    // The music and voice-over tracks follow the zoom once they are wired.
}

CIImage MainWndController::getVideoImageAtTime(double seconds)
{
    return playControl_->getVideoImageAtTime(seconds);
}

std::vector<std::shared_ptr<MusicItemSource>> MainWndController::exportAudioItems()
{
    // The music track's items come first and the voice-over track's last once they are wired.
    return photoMusicLineView_->aryMusicItems();
}

bool MainWndController::isRecordingVoiceover()
{
    return recordControl_->isRecordingVoiceover();
}

void MainWndController::stopVoiceoverRecord()
{
    recordControl_->voiceoverRecordSet(nullptr);
}

void MainWndController::setAudioMute(bool mute)
{
    playControl_->setAudioMute(mute);
}

void MainWndController::loadReocrdAudio(const QString& path)
{
    vCtrlUniversalMediaViewController_->loadReocrdAudio(path);
}

void MainWndController::loadReocrdVideo(const QString& path)
{
    vCtrlUniversalMediaViewController_->loadReocrdVideo(path);
}

void MainWndController::switchToMediaBrowserType(int type)
{
    vCtrlUniversalMediaViewController_->switchToMediaBrowserType(type);
}

// Exports.

void MainWndController::exportToDVD()
{
    exportFlow_->exportToDVD();
}
void MainWndController::exportToiTunes()
{
    exportFlow_->exportToiTunes();
}
void MainWndController::exportToMovie()
{
    exportFlow_->exportToMovie();
}
void MainWndController::exportToFacebook()
{
    exportFlow_->exportToFacebook();
}
void MainWndController::exportToYouTube()
{
    exportFlow_->exportToYouTube();
}

QWidget* MainWndController::exportProgressWnd()
{
    return exportFlow_->progressWnd().window();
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
    textLineViewController_->addTextHere();
}

void MainWndController::startLoadPhoto(int count)
{
    // The import's thread waits until the sheet is up; on the main thread this runs at once.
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
