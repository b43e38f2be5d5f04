// The window as the host of its components: the project's changes and saving
// (ProjectChangeControl), the output size (ExportSizeControl), the recordings (RecordControl)
// and the exports (ExportFlow); and the import of media from the open panels with its sheet.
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
#include "timeline/MusicLineViewController.h"
#include "timeline/PhotoLineViewController.h"
#include "timeline/SliderBarViewController.h"
#include "timeline/TextLineViewController.h"
#include "timeline/ZoomBackView.h"

#include <QWidget>
#include <functional>

// Changes and saving.

void MainWndController::changeTheProject()
{
    projectChange_->changeTheProject();
}

// The edited state lives in projectChange_; setDocumentEdited below only sets the window's mark
// and does not change that state.
bool MainWndController::isDocumentEdited() const
{
    return projectChange_->isDocumentEdited();
}

void MainWndController::setDocumentEdited(bool edited)
{
    // Qt shows this mark through the [*] placeholder in the window title, so the title has to
    // contain one.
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
    // NaN and infinity stop here, before they can reach the stored zoom and the track widths
    // computed from it.
    if (!std::isfinite(zoom))
        return;
    projectChange_->changeSlideZoomValue(zoom);
    // Runs after the zoom change, because the back view's size has to follow the new scale.
    flushTimeLineBackViewSize();
}

// The tracks' parts of a project.

void MainWndController::saveAllDateIntoDic(QVariantMap& dic)
{
    // All four tracks write into the same map, so their keys must differ: with a shared key the
    // later track would replace the earlier one's data.
    photoLineViewController_->saveAllDateIntoDic(dic);
    textLineViewController_->saveAllDateIntoDic(dic);
    musicLineViewController_->saveAllDateIntoDic(dic);
    recordAudioLineViewController_->saveAllDateIntoDic(dic);
    // The clips' sound is rebuilt from the clips and never saved.
}

// A null dictionary stands for an empty project and clears the tracks. Both branches then continue
// with the same rewind, which moves the playhead and the player to time 0 together.
void MainWndController::readAllDateFromDic(const QVariantMap* dic)
{
    if (dic) {
        photoLineViewController_->readAllDateFromDic(*dic);
        textLineViewController_->readAllDateFromDic(*dic);
        musicLineViewController_->readAllDateFromDic(*dic);
        recordAudioLineViewController_->readAllDateFromDic(*dic);
    } else {
        clearAllData();
    }
    // The open project starts at its beginning.
    sliderBarViewController_->setPlayPixel_(getScalePixelForTime(0));
    // Both players drop what they hold for the previous tracks before the seek asks for the
    // picture at 0.
    clearPlay();
    playControl_->seekPlayTime(0);
    flushTimeLineBackViewSize();
}

void MainWndController::clearAllData()
{
    photoLineViewController_->clearAllData();
    textLineViewController_->clearAllData();
    musicLineViewController_->clearAllData();
    recordAudioLineViewController_->clearAllData();
    // This track is cleared here although saving and reading skip it: its items are derived from
    // the clips, and flushPhotoAudioPlay fills it again before playback.
    photoMusicLineView_->clearAllData();
    flushTimeLineBackViewSize();
}

// Host services.

void MainWndController::refreshItemTimes()
{
    // The photo track is left out; only the tracks whose items lie alongside it work out their
    // times again, and the back view is resized once they are done.
    textLineViewController_->refreshTextItemTime();
    musicLineViewController_->refreshMusicItemTime();
    recordAudioLineViewController_->refreshMusicItemTime();
    flushTimeLineBackViewSize();
}

void MainWndController::clearPlay()
{
    // The picture and the text over it come from two separate players, which flushPlayImage
    // combines. Clearing just one would leave the other with its old content.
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
    // Without a slider in the window the global rate answers instead, so callers get a usable zoom
    // either way.
    return zoomSlidView_ ? zoomSlidView_->floatValue_() : g_TimeLineRate.load();
}

float MainWndController::setZoomSliderValue(float value)
{
    if (!zoomSlidView_)
        return value;
    zoomSlidView_->setFloatValue_(value);
    // The value is read back from the slider, so the caller receives what the slider actually
    // holds, which can differ from what was passed in. Without a slider the argument comes back
    // unchanged.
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

// The photo track has its own call, flushPhotoZoomValue, so a caller that needs every track
// rescaled must make both calls.
void MainWndController::flushOtherZoomValues()
{
    textLineViewController_->flushZoomValue();
    musicLineViewController_->flushZoomValue();
    recordAudioLineViewController_->flushZoomValue();
}

CIImage MainWndController::getVideoImageAtTime(double seconds)
{
    return playControl_->getVideoImageAtTime(seconds);
}

// Collects the sound in a fixed order: music, the clips' own sound, then recordings. With 2, 3 and
// 1 items the result has 6, the recording last. The vector is a copy, so appending leaves the
// music track's list alone, but the pointers are shared and refer to the same items as the
// timeline.
std::vector<std::shared_ptr<MusicItemSource>> MainWndController::exportAudioItems()
{
    std::vector<std::shared_ptr<MusicItemSource>> items = musicLineViewController_->aryMusicItems();
    // The casts bring both pointers to the common base type, since a braced list in a range for
    // needs elements of one type.
    for (const MusicTrackSource* track : {static_cast<const MusicTrackSource*>(photoMusicLineView_.get()),
                                          static_cast<const MusicTrackSource*>(recordAudioLineViewController_.get())}) {
        const auto more = track->aryMusicItems();
        items.insert(items.end(), more.begin(), more.end());
    }
    return items;
}

bool MainWndController::isRecordingVoiceover()
{
    return recordControl_->isRecordingVoiceover();
}

void MainWndController::stopVoiceoverRecord()
{
    // A null argument ends the recording, the same call that playMovie makes when it pauses during
    // a voice-over.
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

namespace {

// The open panel of the import buttons, as a sheet on the window: files only (aliases resolved),
// of any type; chosen hands the paths on in the panel's order, and a cancel changes nothing.
void chooseFiles(QWidget* window, bool several, std::function<void(const QStringList&)> chosen)
{
    FilePanelOptions options;
    options.prompt = QStringLiteral("Select");
    options.canChooseFiles = true;
    options.canChooseDirectories = false;
    options.resolvesAliases = true;
    options.allowsMultipleSelection = several;
    // The callback is moved into the handler, which then owns it. The sheet can be answered after
    // this function has returned, when a reference to the parameter would no longer be valid.
    OpenPanel::beginSheet(window, options, [chosen = std::move(chosen)](std::optional<QStringList> paths) {
        if (paths && !paths->isEmpty())
            chosen(*paths);
    });
}

} // namespace

void MainWndController::importPhotoAndVideo()
{
    // The track reads them on a thread of its own, after its last entry.
    chooseFiles(window(), true,
                [this](const QStringList& paths) { photoLineViewController_->loadTemplateFromPaths(paths, -1); });
}

void MainWndController::importAudioItem()
{
    // The panel is asked for a single file, unlike the photo import, but the path still travels as
    // a list because the track's loader takes one.
    chooseFiles(window(), false,
                [this](const QStringList& paths) { musicLineViewController_->loadAudioItemFromPaths(paths, -1); });
}

void MainWndController::startRecordVoiceover()
{
    recordAudioLineViewController_->startRecordVoiceover();
}

void MainWndController::stopRecordVoiceover()
{
    recordAudioLineViewController_->stopRecordVoiceover();
}

void MainWndController::loadRecordedAudioItem(const QStringList& paths, int x)
{
    // The position comes from the caller here, whereas the import buttons pass -1.
    recordAudioLineViewController_->loadAudioItemFromPaths(paths, x);
}

void MainWndController::addText()
{
    textLineViewController_->addTextHere();
}

// First of three calls that an import makes: this one with the number of items, then
// finishOneItemAdd, then endLoadPhoto. Each hands its work to the main thread, where Qt requires
// widgets to be used, and waits for it. The main thread must therefore never block on the import's
// thread, or both would wait for each other.
void MainWndController::startLoadPhoto(int count)
{
    // The import's thread waits until the sheet is up; on the main thread this runs at once.
    performOnMainThread(
        [this, count] {
            QWidget* sheet = importProgressWndController_->window();
            ModalSession::beginSheet(sheet, window());
            // Progress starts only once the sheet is up, so the count is set on a window that is
            // already showing.
            importProgressWndController_->startProgress(count);
        },
        true);
}

void MainWndController::finishOneItemAdd()
{
    // Waiting here keeps the steps in order and holds the import back until the sheet has taken in
    // the last item.
    performOnMainThread([this] { importProgressWndController_->finishOneItemAdd(); }, true);
}

void MainWndController::endLoadPhoto()
{
    performOnMainThread([this] { importProgressWndController_->endProgress(); }, true);
}
