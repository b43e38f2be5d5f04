#include "app/ExportFlow.h"

#include "app/AppLog.h"
#include "appkit/AlertPanel.h"
#include "appkit/Popover.h"
#include "appkit/View.h"
#include "export/DVDExporter.h"
#include "export/ExportFiles.h"
#include "export/TimelineConverter.h"
#include "export/TimelineOutputMusicItem.h"
#include "export/windows/ExportMenuViewController.h"
#include "export/windows/ExportWndController.h"
#include "export/windows/ProgressWndController.h"
#include "foundation/FileManager.h"
#include "model/FileManagerExtention.h"
#include "foundation/RunLoopTimer.h"
#include "foundation/Workspace.h"
#include "halvern/DVDBurn.h"
#include "model/Globals.h"
#include "render/TimelineSources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// Float seconds of the tracks: closer than this is the same moment.
constexpr double kTolerance = 0.001;
// No item repeats its sound more often than this (a sliver of sound over an hour's span).
constexpr int kMaxRepeats = 100000;

} // namespace

ExportFlow::ExportFlow(ExportFlowHost& host, QObject* parent) : QObject(parent), host_(host)
{
}

ExportFlow::~ExportFlow() = default;

QString ExportFlow::facebookHomePage()
{
    return QStringLiteral("https://www.facebook.com/");
}

QString ExportFlow::youTubeHomePage()
{
    return QStringLiteral("https://www.youtube.com/");
}

ExportWndController& ExportFlow::exportWnd()
{
    if (!exportWnd_) {
        exportWnd_ = std::make_unique<ExportWndController>();
        exportWnd_->setDelegate(this);
    }
    return *exportWnd_;
}

ProgressWndController& ExportFlow::progressWnd()
{
    if (!progressWnd_)
        progressWnd_ = std::make_unique<ProgressWndController>();
    return *progressWnd_;
}

ExportMenuViewController& ExportFlow::exportMenu()
{
    if (!exportMenu_) {
        exportMenu_ = std::make_unique<ExportMenuViewController>();
        exportMenu_->setDelegate(this);
    }
    return *exportMenu_;
}

// ---- Entry points ----

bool ExportFlow::canExportvideo()
{
    if (host_.getVideoLength() > kMinimumLength)
        return true;
    AlertPanel::run(QStringLiteral("The export video is null, please load your photo or video."), QString(),
                    QStringLiteral("OK"));
    return false;
}

void ExportFlow::exportMovie(View* sender)
{
    if (running_ || !canExportvideo())
        return;
    if (host_.isPlaying())
        host_.playMovie();
    if (host_.isRecordingVoiceover())
        host_.stopVoiceoverRecord();
    host_.saveProject();
    if (!sender) {
        ExportMovie();
        return;
    }
    if (!popover_) {
        popover_ = std::make_unique<Popover>();
        popover_->setContentView(exportMenu().view());
    }
    popover_->showRelativeToRect(sender->bounds(), sender, Popover::Edge::MinX);
}

void ExportFlow::exportKind(int kind)
{
    if (running_ || !canExportvideo())
        return;
    host_.saveProject();
    if (host_.isPlaying())
        host_.playMovie();
    // A recording cannot go on under the export's modal windows.
    if (host_.isRecordingVoiceover())
        host_.stopVoiceoverRecord();
    switch (kind) {
    case ExportWndController::KindDVD:
        ExportBurnDVD();
        break;
    case ExportWndController::KindiTunes:
        ExportiTunes();
        break;
    case ExportWndController::KindMovie:
        ExportMovie();
        break;
    case ExportWndController::KindFacebook:
        ExportFacebook();
        break;
    default:
        ExportYouTube();
        break;
    }
}

void ExportFlow::exportToDVD()
{
    exportKind(ExportWndController::KindDVD);
}

void ExportFlow::exportToiTunes()
{
    exportKind(ExportWndController::KindiTunes);
}

void ExportFlow::exportToMovie()
{
    exportKind(ExportWndController::KindMovie);
}

void ExportFlow::exportToFacebook()
{
    exportKind(ExportWndController::KindFacebook);
}

void ExportFlow::exportToYouTube()
{
    exportKind(ExportWndController::KindYouTube);
}

void ExportFlow::closeExportMenu()
{
    if (popover_)
        popover_->close();
}

void ExportFlow::runExportWindow(int kind, const char* name)
{
    qCInfo(lcApp, "%s", name);
    if (running_)
        return;
    // The pop-over is a popup: it would stay over the modal windows.
    closeExportMenu();
    ExportWndController& wnd = exportWnd();
    wnd.shareVideoFormat(kind);
    wnd.runModal();
}

void ExportFlow::ExportBurnDVD()
{
    runExportWindow(ExportWndController::KindDVD, "ExportBurnDVD");
}

void ExportFlow::ExportiTunes()
{
    runExportWindow(ExportWndController::KindiTunes, "ExportiTunes");
}

void ExportFlow::ExportMovie()
{
    runExportWindow(ExportWndController::KindMovie, "ExportMovie");
}

void ExportFlow::ExportFacebook()
{
    runExportWindow(ExportWndController::KindFacebook, "ExportFacebook");
}

void ExportFlow::ExportYouTube()
{
    runExportWindow(ExportWndController::KindYouTube, "ExportYouTube");
}

// ---- One run ----

bool ExportFlow::checkDestination()
{
    ExportWndController& wnd = exportWnd();
    QStringList folders;
    if (kind_ == ExportWndController::KindDVD) {
        // The render goes to the temporary folder, the result to the chosen one.
        folders << g_TempPath();
        if (wnd.saveDVDType_() != 0)
            folders << QFileInfo(wnd.saveDVDPath_()).absolutePath();
    } else {
        folders << wnd.moviePath();
    }
    // What the export will write, roughly: the movie at its bit rate with its sound, or a DVD's
    // title at the format's top rate, rendered once in the temporary folder and authored beside.
    const double seconds = std::max(0.0, double(host_.getVideoLength()));
    const double bitsPerSecond = kind_ == ExportWndController::KindDVD ? 9.8e6 : wnd.bitRate_() * 1000.0 + 320e3;
    const double bytes = seconds * bitsPerSecond / 8 * 1.1 + 1e6;
    for (const QString& folder : folders) {
        QString error;
        if (ExportFiles::checkWritableFolder(folder, &error) && ExportFiles::checkFreeSpace(folder, bytes, &error))
            continue;
        AlertPanel::run(QStringLiteral("The export cannot be saved in \"%1\".").arg(folder),
                        QStringLiteral("%1\nPlease choose another folder.").arg(error), QStringLiteral("OK"));
        return false;
    }
    return true;
}

bool ExportFlow::fillFormat(int kind)
{
    ExportWndController& wnd = exportWnd();
    format_ = cx_get_default_movie_file_ouput_format();
    if (kind != ExportWndController::KindDVD) {
        frameRate_ = wnd.frameRate_();
        const Size size = g_exportSize();
        format_.width = int(size.width);
        format_.height = int(size.height);
        format_.video_codec = cx_get_codec_id_by_name("h264");
        format_.video_bitrate = int(wnd.bitRate_() * 1000);
        format_.framerate = int(frameRate_);
        // H.264 in 4:2:0 needs even sides (the custom sizes are multiples of 4; a header is not).
        return format_.width > 0 && format_.height > 0 && format_.width % 2 == 0 && format_.height % 2 == 0
               && format_.framerate > 0;
    }
    dVDExporter_ = std::make_unique<DVDExporter>();
    std::shared_ptr<DVDMenu> menu = wnd.exportDVDHaveMenu_() ? wnd.chooseDVDMenu_() : nullptr;
    dVDExporter_->buildDVDMenu(menu, wnd.dvdZoomType_(), wnd.tvStandardType_());
    format_ = dVDExporter_->dvdVideoFormat();
    return format_.width > 0 && format_.height > 0;
}

void ExportFlow::startConverting()
{
    if (running_)
        return;
    ExportWndController& wnd = exportWnd();
    kind_ = std::clamp(wnd.shareType_(), int(ExportWndController::KindDVD), int(ExportWndController::KindYouTube));
    if (!checkDestination())
        return;

    g_isConverting = true;
    host_.flushPhotoAudioPlay();
    host_.clearPlay();
    videoLength_ = host_.getVideoLength();
    const bool formatOk = fillFormat(kind_);
    {
        std::lock_guard lock(musicMutex_);
        musicItems_ = musicItemArrays(host_.exportAudioItems());
    }
    timelineConverter_ = std::make_unique<TimelineConverter>();
    timelineConverter_->setFormat(format_);
    timelineConverter_->setDelegate(this);

    const QString path = wnd.getVideoPath();
    wnd.setExportVideoPath(path);
    ++token_;
    running_ = true;
    endedByFlow_ = false;
    failure_.clear();
    inLoop_ = false;
    if (formatOk && kind_ == ExportWndController::KindDVD && dVDExporter_)
        dVDExporter_->renderMenusBeside(*timelineConverter_, dvdTitleName(), videoLength_);
    if (formatOk)
        timelineConverter_->exportToFile(path);
    else
        failRun(QStringLiteral("A movie of %1 x %2 pixels at %3 frames per second cannot be written.")
                    .arg(format_.width)
                    .arg(format_.height)
                    .arg(format_.framerate));
    if (!endedByFlow_)
        updateConverterProgress();

    ProgressWndController& progress = progressWnd();
    if (!endedByFlow_) {
        progress.startExport();
        inLoop_ = true;
        progress.runModal();
        inLoop_ = false;
    }
    // Closed by its title bar's button, the window's clock still runs.
    if (progress.isVisible() || progress.isClockRunning())
        progress.cancelExport();

    // The polls of this run stop here, whatever ended it.
    running_ = false;
    timelineConverter_->cancel();
    if (dVDExporter_)
        dVDExporter_->cancel();
    waitUntilIdle();
    // The scratch render of a DVD goes; so does a movie finished just before the user's Cancel
    // (the name was free when the run began, so the file is this run's own).
    if (kind_ == ExportWndController::KindDVD || !endedByFlow_)
        FileManager::removeItem(path);
    removeEmptyScratchFolders();
    g_isConverting = false;
    host_.clearPlay();
    if (!failure_.isEmpty())
        AlertPanel::run(QStringLiteral("The export failed."), failure_, QStringLiteral("OK"));
}

void ExportFlow::waitUntilIdle()
{
    // The encoder finishes on the main thread and the DVD workflow reports there: keep the loop
    // turning (without the user's input) until both are done and no frame is being drawn.
    auto busy = [this] {
        const bool converting = timelineConverter_ && !timelineConverter_->isConvertFinished();
        const bool authoring = dVDExporter_ && (dVDExporter_->workflow() || dVDExporter_->isRenderingMenus());
        return converting || authoring || framesInFlight_.load() > 0;
    };
    while (busy()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        if (busy())
            QThread::msleep(2);
    }
}

void ExportFlow::removeEmptyScratchFolders()
{
    // The encoder's and the DVD workflow's folders stay behind once emptied (a cancel leaves
    // them so); only empty ones are removed, so nothing of another run can go.
    QDir().rmdir(FileManagerExtention::tempFileDirectory(QStringLiteral("vc-video-converter-temp")));
    const QString work = DVDExporter::workFolderBase();
    if (!work.isEmpty() && QDir().rmdir(work))
        QDir().rmdir(QFileInfo(work).path());
}

void ExportFlow::finishRun()
{
    endedByFlow_ = true;
    if (inLoop_)
        progressWnd().cancelExport();
}

void ExportFlow::failRun(const QString& reason)
{
    failure_ = reason.isEmpty() ? QStringLiteral("The movie could not be written.") : reason;
    finishRun();
}

void ExportFlow::schedule(void (ExportFlow::*poll)())
{
    const int token = token_;
    performAfterDelay(this, pollInterval_, [this, token, poll] {
        if (isCurrent(token))
            (this->*poll)();
    });
}

void ExportFlow::updateConverterProgress()
{
    if (!running_ || !timelineConverter_)
        return;
    TimelineConverter& converter = *timelineConverter_;
    if (!converter.isConvertFinished()) {
        const double p = converter.progress();
        progressWnd().showConverteredProgress(float(kind_ == ExportWndController::KindDVD ? p * 0.5 : p));
        schedule(&ExportFlow::updateConverterProgress);
        return;
    }
    ExportWndController& wnd = exportWnd();
    const QString path = wnd.exportVideoPath();
    if (converter.result() != VCConvertResult::Succeeded || !QFileInfo::exists(path)) {
        if (!converter.isCanceled())
            failRun(converter.errorMessage());
        return;
    }
    switch (kind_) {
    case ExportWndController::KindDVD:
        startDVDAuthoring(path);
        return;
    case ExportWndController::KindiTunes:
        Workspace::openFile(path);
        break;
    case ExportWndController::KindMovie:
        Workspace::revealFile(path);
        break;
    case ExportWndController::KindFacebook:
        Workspace::revealFile(path);
        Workspace::openUrl(QUrl(facebookHomePage()));
        break;
    default:
        Workspace::revealFile(path);
        Workspace::openUrl(QUrl(youTubeHomePage()));
        break;
    }
    finishRun();
}

void ExportFlow::startDVDAuthoring(const QString& rendered)
{
    if (!dVDExporter_) {
        failRun(QStringLiteral("The DVD project is missing."));
        return;
    }
    ExportWndController& wnd = exportWnd();
    if (wnd.saveDVDType_() != 0) {
        dVDExporter_->startBurnDVDVideo(rendered, wnd.saveDVDPath_(), dvdTitleName());
    } else {
        FileManager::removeItem(QDir(g_TempPath()).filePath(QStringLiteral("burnDVDISOPath.iso")));
        // The export window keeps its burner for the process; the workflow only borrows it.
        std::shared_ptr<DVDBurn> burner(std::shared_ptr<DVDBurn>(), wnd.dVDBurn_());
        dVDExporter_->startBurnDVDVideo(rendered, burner, dvdTitleName());
    }
    if (!dVDExporter_->workflow()) {
        // Nothing started (the exporter has said why).
        finishRun();
        return;
    }
    burnDVDProcess();
}

QString ExportFlow::dvdTitleName()
{
    // The menu's title and the disc carry the name the user typed, not the scratch file's; a
    // folder or an image is named without the extension typed.
    ExportWndController& wnd = exportWnd();
    return wnd.saveDVDType_() != 0 ? QFileInfo(wnd.dvdName_()).completeBaseName() : wnd.dvdName_();
}

void ExportFlow::burnDVDProcess()
{
    if (!running_ || !dVDExporter_)
        return;
    if (!dVDExporter_->isFinished()) {
        progressWnd().showConverteredProgress(float(0.5 + 0.5 * dVDExporter_->progress()));
        schedule(&ExportFlow::burnDVDProcess);
        return;
    }
    qCInfo(lcApp, "finish");
    finishRun();
}

// ---- Asked while it runs ----

float ExportFlow::getVideoLength()
{
    return host_.getVideoLength();
}

CIImage ExportFlow::getVideoImageAtTime(double seconds)
{
    struct InFlight {
        std::atomic<int>& count;
        explicit InFlight(std::atomic<int>& c) : count(c) { ++count; }
        ~InFlight() { --count; }
    } inFlight(framesInFlight_);
    return host_.getVideoImageAtTime(seconds);
}

std::vector<std::shared_ptr<TimelineOutputMusicItem>> ExportFlow::getMusicItemArrays()
{
    std::lock_guard lock(musicMutex_);
    return musicItems_;
}

std::vector<std::shared_ptr<TimelineOutputMusicItem>>
ExportFlow::musicItemArrays(const std::vector<std::shared_ptr<MusicItemSource>>& items)
{
    std::vector<std::shared_ptr<TimelineOutputMusicItem>> list;
    for (const auto& item : items) {
        if (!item)
            continue;
        const double start = item->itemStartTime_();
        const double media = double(item->trimEnd_()) - double(item->trimStart_());
        const double span = double(item->itemEndTime_()) - start;
        // No sound to repeat, or no room for it: the item adds nothing (and never loops).
        if (!std::isfinite(start) || !std::isfinite(media) || !std::isfinite(span) || media <= kTolerance
            || span <= kTolerance)
            continue;
        auto record = TimelineOutputMusicItem::create();
        record->setPath(item->audioPath());
        record->setMediaStart(item->trimStart_());
        record->setMediaDuration(media);
        record->setStart(start);
        record->setFadeIn(item->fadeInTime_());
        record->setFadeOut(item->fadeOutTime_());
        record->setVolume(item->volumeValue());
        double remaining = span;
        // Float noise must not leave a sliver after the last whole repetition: it would take the
        // forced fade-out from the real last piece.
        for (int n = 0; remaining > media + kTolerance && n < kMaxRepeats; ++n) {
            list.push_back(record);
            record = record->copy();
            remaining -= media;
            record->setStart(record->start() + media);
        }
        record->setMediaDuration(std::min(remaining, media));
        record->setFadeOut(std::max(record->fadeOut(), kEndFadeOut));
        list.push_back(record);
    }
    return list;
}
