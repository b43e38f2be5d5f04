/*
 * Runs the camera dialog from the choice of devices to the finished movie. windowDidLoad fills the
 * pop-ups and connects the controls, and flushRecordDeviceSource applies the chosen items to the
 * two recorders, with indexVideo_ and indexAudio_ remembering what was applied last. startRecord
 * sets the output paths and starts the clock timer; stopRecord passes copies of those paths to a
 * waiting thread, and finishRecording then joins the files on the main thread and calls the
 * delegate. Whether a recording runs is read from the Cancel button, which startRecord disables
 * and stopRecord enables again.
 */
#include "library/record/RecordVideoWndController.h"

#include "appkit/AlertPanel.h"
#include "foundation/FileManager.h"
#include "foundation/MainThread.h"
#include "foundation/MonotonicClock.h"
#include "foundation/RunLoopTimer.h"
#include "library/record/RecordControls.h"
#include "library/record/RecordDeviceProvider.h"
#include "library/record/RecordFileNames.h"
#include "library/record/RecordLevelIndicator.h"
#include "library/record/RecordLog.h"
#include "library/record/RecordViews.h"
#include "library/record/TimeShowView.h"
#include "model/Globals.h"
#include "tamsel/CaptureView.h"
#include "tamsel/VideoJoiner.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <chrono>
#include <thread>

namespace {

const QString kNone = QStringLiteral("None");
const QString kRecordTitle = QStringLiteral("Record");
const QString kStopRecordTitle = QStringLiteral("Stop Record");
// A camera that never finishes its file is given up on after this long; what it wrote is kept.
constexpr int kMaxWaitPolls = 600;

bool isFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

RecordVideoWndController::RecordVideoWndController(QObject* parent)
    : WindowController(QStringLiteral("RecordVideoWnd"), parent), videoRecorder_(std::make_shared<VideoRecorder>()),
      audioRecorder_(std::make_unique<AudioRecorder>()), devices_(RecordDeviceProvider::system()),
      join_(&RecordVideoWndController::joinerFiles)
{
    // The layout names these view classes, so they have to be registered before the window is
    // first loaded.
    registerRecordViews();
}

RecordVideoWndController::~RecordVideoWndController()
{
    // The timers go first because their callbacks hold a plain this and use the recorders. A
    // waiting thread may still share videoRecorder_, which then outlives the dialog.
    timerRecord_.reset();
    timerLevel_.reset();
    videoRecorder_->stop();
    audioRecorder_->stop();
    // The capture view is the recorder's child window content; it goes with the container.
}

RecordLevelHistory& RecordVideoWndController::levelHistory()
{
    // One history for all instances of the dialog, made on the first call.
    static RecordLevelHistory history;
    return history;
}

void RecordVideoWndController::setDeviceProvider(std::shared_ptr<RecordDeviceProvider> provider)
{
    // Null brings back the system's devices. The pop-ups keep their old titles until
    // resetVideoAudioDevicePopBtn reads the new provider.
    devices_ = provider ? std::move(provider) : RecordDeviceProvider::system();
}

void RecordVideoWndController::windowDidLoad()
{
    captureContainerView_ = outlet<QWidget>(QStringLiteral("captureContainerView_"));
    popCameraDevices_ = outlet<QComboBox>(QStringLiteral("popCameraDevices_"));
    popAudioDevices_ = outlet<QComboBox>(QStringLiteral("popAudioDevices_"));
    sldVolumeSet_ = outlet<QSlider>(QStringLiteral("sldVolumeSet_"));
    audioLevel_ = outlet<RecordLevelIndicator>(QStringLiteral("audioLevel_"));
    btnCancel_ = outlet<QPushButton>(QStringLiteral("btnCancel_"));
    btnRecord_ = outlet<QPushButton>(QStringLiteral("btnRecord_"));
    lblVolume_ = outlet<QLabel>(QStringLiteral("lblVolume_"));
    timeShowBackView_ = outlet<QWidget>(QStringLiteral("timeShowBackView_"));

    // An outlet can be null when the layout lacks the view, so each one is tested here and
    // wherever it is used later.
    if (popCameraDevices_)
        connect(popCameraDevices_, QOverload<int>::of(&QComboBox::activated), this,
                [this] { chooseCameraDevice(popCameraDevices_); });
    if (popAudioDevices_)
        connect(popAudioDevices_, QOverload<int>::of(&QComboBox::activated), this,
                [this] { chooseAudioDevice(popAudioDevices_); });
    if (sldVolumeSet_)
        connect(sldVolumeSet_, &QSlider::valueChanged, this, [this] { setAudioVolume(sldVolumeSet_); });
    // Passing the button selects the startRecord overload that toggles between start and stop; the
    // one without an argument can only start.
    if (btnRecord_)
        connect(btnRecord_, &QPushButton::clicked, this, [this] { startRecord(btnRecord_); });
    if (btnCancel_)
        connect(btnCancel_, &QPushButton::clicked, this, [this] { cancelRecord(btnCancel_); });

    // 1. The live picture fills its container, keeping its aspect ratio.
    if (captureContainerView_) {
        CaptureView* preview = videoRecorder_->captureView();
        preview->setPreservesAspectRatio(true);
        auto* layout = new QVBoxLayout(captureContainerView_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(preview);
    }
    // 2, 3. The pop-ups.
    if (popCameraDevices_) {
        const QSignalBlocker block(popCameraDevices_);
        popCameraDevices_->clear();
        for (const VideoDevice& d : devices_->videoInputDevices())
            popCameraDevices_->addItem(d.localizedDisplayName);
        popCameraDevices_->setCurrentIndex(popCameraDevices_->count() > 0 ? 0 : -1);
    }
    if (popAudioDevices_) {
        const QSignalBlocker block(popAudioDevices_);
        popAudioDevices_->clear();
        // "None" takes item 0 and shifts the microphones by one: item 1 is audioInputDevices()[0],
        // item 3 is [2]. flushRecordDeviceSource subtracts the one again.
        popAudioDevices_->addItem(kNone);
        for (const AudioDevice& d : devices_->audioInputDevices())
            popAudioDevices_->addItem(d.deviceName);
        popAudioDevices_->setCurrentIndex(0);
    }
    // 4. The clock.
    if (timeShowBackView_) {
        timeShowView_ = new TimeShowView(timeShowBackView_);
        timeShowView_->setGeometry(timeShowBackView_->rect());
        timeShowView_->show();
    }
    // valueChanged comes only when the slider moves, so its starting position is applied by hand
    // once.
    setAudioVolume(sldVolumeSet_);
}

// Brings the recorders in line with the pop-ups. A device is touched only when its index differs
// from the one applied last, so choosing a microphone does not restart a running camera.
void RecordVideoWndController::flushRecordDeviceSource()
{
    window();
    const int camera = popCameraDevices_ ? popCameraDevices_->currentIndex() : -1;
    if (camera != indexVideo_) {
        // The provider is asked again, and its list may be shorter than the pop-up by now. An
        // index outside it returns with indexVideo_ unchanged, so a later call tries again.
        const std::vector<VideoDevice> cameras = devices_->videoInputDevices();
        if (camera < 0 || camera >= static_cast<int>(cameras.size()))
            return;
        videoRecorder_->configVideoDevice(cameras[static_cast<size_t>(camera)]);
        if (!videoRecorder_->start())
            qCWarning(lcRecord, "The camera \"%s\" could not be started",
                      qUtf8Printable(cameras[static_cast<size_t>(camera)].localizedDisplayName));
        // Remembered even when the start failed, so further calls do not repeat the attempt for
        // the same item; startRecord makes another one before it records.
        indexVideo_ = camera;
    }
    const int microphone = popAudioDevices_ ? popAudioDevices_->currentIndex() : -1;
    if (microphone != indexAudio_) {
        if (microphone >= 1) {
            const std::vector<AudioDevice> microphones = devices_->audioInputDevices();
            if (microphone - 1 >= static_cast<int>(microphones.size()))
                return;
            const AudioDevice device = microphones[static_cast<size_t>(microphone - 1)];
            if (!audioRecorder_->configAudioDevice(&device))
                qCWarning(lcRecord, "The microphone \"%s\" could not be opened", qUtf8Printable(device.deviceName));
        } else {
            audioRecorder_->configAudioDevice(nullptr);
        }
        indexAudio_ = microphone;
    }
}

// Rebuilds both pop-ups from the devices present now and finds the earlier choice by its title,
// since positions move. With None, A, B and B chosen (2), unplugging A leaves None, B and selects
// 1. A title that is gone falls back to the first camera or to "None".
void RecordVideoWndController::resetVideoAudioDevicePopBtn()
{
    window();
    if (popCameraDevices_) {
        const QString remembered = popCameraDevices_->currentText();
        const QSignalBlocker block(popCameraDevices_);
        popCameraDevices_->clear();
        for (const VideoDevice& d : devices_->videoInputDevices())
            popCameraDevices_->addItem(d.localizedDisplayName);
        const int found = popCameraDevices_->findText(remembered, Qt::MatchExactly);
        popCameraDevices_->setCurrentIndex(found >= 0 ? found : (popCameraDevices_->count() > 0 ? 0 : -1));
    }
    if (popAudioDevices_) {
        const QString remembered = popAudioDevices_->currentText();
        const QSignalBlocker block(popAudioDevices_);
        popAudioDevices_->clear();
        popAudioDevices_->addItem(kNone);
        for (const AudioDevice& d : devices_->audioInputDevices())
            popAudioDevices_->addItem(d.deviceName);
        // Only a microphone's title is looked for: "None" is item 0 either way.
        const int found = remembered == kNone ? -1 : popAudioDevices_->findText(remembered, Qt::MatchExactly);
        popAudioDevices_->setCurrentIndex(found >= 1 ? found : 0);
    }
}

// The Cancel button's enabled state is the only record of a running recording. Code that enables
// or disables the button for another reason would change what startRecord, showRecordTime and
// windowWillClose do.
bool RecordVideoWndController::isRecording_()
{
    window();
    return btnCancel_ && !btnCancel_->isEnabled();
}

void RecordVideoWndController::chooseCameraDevice(QObject*)
{
    flushRecordDeviceSource();
}
void RecordVideoWndController::chooseAudioDevice(QObject*)
{
    flushRecordDeviceSource();
}

void RecordVideoWndController::setAudioVolume(QObject*)
{
    RecordControls::applyVolume(sldVolumeSet_, lblVolume_, *audioRecorder_);
}

void RecordVideoWndController::startRecord(QObject*)
{
    // stopRecord comes before close: it enables Cancel again, so windowWillClose finds no
    // recording and does not finish the same one twice.
    if (isRecording_()) {
        stopRecord();
        close();
    } else {
        startRecord();
    }
}

void RecordVideoWndController::cancelRecord(QObject*)
{
    endGetLevel();
    videoRecorder_->stop();
    close();
}

void RecordVideoWndController::performClose()
{
    if (isVisible())
        close();
}

void RecordVideoWndController::windowWillClose()
{
    // Closing during a recording finishes it as Stop does, so the file still reaches the delegate;
    // otherwise only the live camera is stopped.
    stopModal();
    // Since the camera stops here, the applied indexes are forgotten. The next
    // flushRecordDeviceSource then sees a difference even for the same item, and configures and
    // starts the device again.
    indexVideo_ = -1;
    indexAudio_ = -1;
    const bool recording = isRecording_();
    if (recording)
        stopRecord(); // stops the camera once its file is asked to finish
    else
        videoRecorder_->stop();
    if (timeShowView_)
        timeShowView_->setShowTime(0);
}

void RecordVideoWndController::enableAllButtonForRecord(bool enable)
{
    window();
    // The record button is left out because it serves as the Stop button during a recording.
    for (QWidget* w : {static_cast<QWidget*>(popCameraDevices_.data()), static_cast<QWidget*>(popAudioDevices_.data()),
                       static_cast<QWidget*>(sldVolumeSet_.data()), static_cast<QWidget*>(btnCancel_.data())})
        if (w)
            w->setEnabled(enable);
}

void RecordVideoWndController::startRecord()
{
    window();
    if (!popCameraDevices_ || popCameraDevices_->count() == 0)
        return;
    // The camera normally runs already for the preview. This second attempt covers one that failed
    // in flushRecordDeviceSource, and it comes before any control is disabled, so a failure leaves
    // the dialog as it was.
    if (!videoRecorder_->isStart() && !videoRecorder_->start()) {
        AlertPanel::run(QStringLiteral("The camera could not be started."),
                        QStringLiteral("Choose another camera and try again."));
        return;
    }
    // An empty audioRecordPath_ means "picture alone" to stopRecord and finishRecording, so the
    // path of an earlier recording must not remain.
    videoRecordPath_.clear();
    audioRecordPath_.clear();
    enableAllButtonForRecord(false);
    if (btnRecord_)
        btnRecord_->setText(kStopRecordTitle);

    // A base free for both the picture and the sound: an earlier recording of the same second may
    // already be linked into the recordings folder and must not be written over.
    const QString stamp = RecordFileNames::cameraStamp(QDateTime::currentDateTime());
    const QString moviePath = RecordFileNames::freePath(g_TempPath(), stamp,
                                                        {QStringLiteral("mov"), QStringLiteral("m4a")});
    videoRecordPath_ = moviePath;
    videoRecorder_->setOutputPath(videoRecordPath_);
    if (popAudioDevices_ && popAudioDevices_->currentIndex() >= 1) {
        const QFileInfo info(moviePath);
        // The sound takes the picture's base name: "yyyy-MM-dd HH-mm-ss.mov" gives "yyyy-MM-dd
        // HH-mm-ss.m4a". The path is stored only once the microphone has started, so a failed
        // start ends as a recording without sound.
        const QString soundPath = info.dir().filePath(info.completeBaseName() + QStringLiteral(".m4a"));
        audioRecorder_->setOutputPath(soundPath);
        if (audioRecorder_->start())
            audioRecordPath_ = soundPath;
        else
            qCWarning(lcRecord, "The microphone does not deliver sound: the picture is recorded alone");
    }
    // A monotonic clock keeps the shown time right when the system time is changed during a
    // recording.
    startRecordTime_ = MonotonicClock::nanoseconds();
    timerRecord_ = RunLoopTimer::scheduledTimer(0.13, true, [this](RunLoopTimer&) { showRecordTime(); });
}

void RecordVideoWndController::showRecordTime()
{
    // Nanoseconds to seconds: a difference of 2500000000 gives 2.5.
    const double elapsed = static_cast<double>(MonotonicClock::nanoseconds() - startRecordTime_) * (1.0 / 1000000000.0);
    if (timeShowView_)
        timeShowView_->setShowTime(static_cast<float>(elapsed));
    // A camera unplugged mid-recording ends its capture; the recording ends with it.
    if (isRecording_() && !videoRecorder_->isStart()) {
        qCWarning(lcRecord, "The camera stopped during a recording; kept up to then: %s",
                  qUtf8Printable(videoRecordPath_));
        stopRecord();
        close();
        // The message comes last, when the recording is already being finished and the dialog is
        // closed.
        AlertPanel::run(QStringLiteral("The camera stopped sending pictures."),
                        QStringLiteral("The recording was kept up to that moment."));
    }
}

// Ends the capture and returns without waiting for the file. The controls are free at once, so a
// new recording can begin while this one is still being finished.
void RecordVideoWndController::stopRecord()
{
    enableAllButtonForRecord(true);
    timerRecord_.reset();
    if (btnRecord_)
        btnRecord_->setText(kRecordTitle);

    // Copies, because the next startRecord clears the members while the thread may still be
    // waiting.
    const QString videoPath = videoRecordPath_;
    const QString audioPath = audioRecordPath_;
    videoRecorder_->stop();
    if (!audioPath.isEmpty())
        audioRecorder_->stop();

    // A counter rather than a flag, since several recordings can be finishing together;
    // finishRecording takes one off for each.
    ++finishing_;
    std::shared_ptr<VideoRecorder> recorder = videoRecorder_;
    // The dialog may be destroyed during the wait. The thread only carries this pointer, and it is
    // tested on the main thread.
    QPointer<RecordVideoWndController> self(this);
    detachNewThread([recorder = std::move(recorder), self, videoPath, audioPath]() mutable {
        // 600 polls of 100 ms wait for 60 seconds at most, apart from the time the calls take.
        // After that finishRecording goes on with whatever file is there.
        for (int i = 0; i < kMaxWaitPolls && recorder->isStart(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // The recorder goes back with the hand-over, so that it is never destroyed off the main thread.
        performOnMainThread(
            [self, videoPath, audioPath, recorder = std::move(recorder)] {
                if (self)
                    self->finishRecording(videoPath, audioPath);
            },
            false);
    });
}

// Ends in one of four ways: no picture file gives a message and no delegate call; a picture
// without sound is handed over as it is; a failed join hands over the picture and keeps both
// files; a good join hands over the new movie.
void RecordVideoWndController::finishRecording(const QString& videoPath, const QString& audioPath)
{
    --finishing_;
    if (!isFile(videoPath)) {
        qCWarning(lcRecord, "The camera wrote no picture file %s", qUtf8Printable(videoPath));
        AlertPanel::run(QStringLiteral("The camera recording could not be made."),
                        isFile(audioPath) ? QStringLiteral("Its sound was kept as \"%1\".").arg(audioPath)
                                          : QStringLiteral("The camera delivered no pictures."));
        return;
    }
    if (audioPath.isEmpty()) {
        handOver(videoPath);
        return;
    }
    // The picture file exists now, so the free name never is its own.
    const QString stamp = RecordFileNames::cameraStamp(QDateTime::currentDateTime());
    const QString output = RecordFileNames::freePath(g_TempPath(), stamp, QStringLiteral("mov"));
    // The tests run in this order: no free name or an empty join function skips the join, and a
    // join that reports success still counts as failed when no file is at output.
    const bool joined = !output.isEmpty() && join_ && join_({videoPath, audioPath}, output) && isFile(output);
    if (!joined) {
        qCWarning(lcRecord, "Joining %s and %s failed; both are kept", qUtf8Printable(videoPath),
                  qUtf8Printable(audioPath));
        handOver(videoPath);
        AlertPanel::run(
            QStringLiteral("The sound could not be joined to the camera recording."),
            QStringLiteral("The picture was kept as \"%1\" and the sound as \"%2\".").arg(videoPath, audioPath));
        return;
    }
    // Reached only with the joined movie on disk, so the sources are no longer needed. One that
    // cannot be deleted is logged and does not hold back the movie.
    for (const QString& source : {videoPath, audioPath}) {
        QString error;
        if (!FileManager::removeItem(source, &error))
            qCWarning(lcRecord, "%s", qUtf8Printable(error));
    }
    handOver(output);
}

void RecordVideoWndController::handOver(const QString& path)
{
    // The delegate is a plain pointer that is not owned: it must outlive the dialog or be reset
    // with setDelegate(nullptr). Without one the file simply stays where it is.
    if (delegate_)
        delegate_->loadRecordVideo(path);
}

bool RecordVideoWndController::joinerFiles(const QStringList& sources, const QString& output)
{
    auto joiner = VideoJoiner::create();
    joiner->setPath(output);
    for (const QString& source : sources)
        joiner->join(source, std::nullopt, QTMakeTimeRange(QTZeroTime, QTZeroTime), QTZeroTime);
    return joiner->exportMovie();
}

void RecordVideoWndController::startGetLevel()
{
    // Dropping the old timer first leaves a single one running when this is called twice. The
    // interval of 0.02 s asks for 50 readings a second.
    timerLevel_.reset();
    timerLevel_ = RunLoopTimer::scheduledTimer(0.02, true, [this](RunLoopTimer&) { showLevelTimer(); });
}

void RecordVideoWndController::endGetLevel()
{
    timerLevel_.reset();
}

void RecordVideoWndController::showLevelTimer()
{
    if (!audioLevel_)
        return;
    // Item 0 is "None" and -1 is no selection; the meter is set to zero so that it does not stay
    // at the last microphone's level.
    if (!popAudioDevices_ || popAudioDevices_->currentIndex() < 1) {
        audioLevel_->setDoubleValue(0);
        return;
    }
    // A source set with setLevelSource takes the place of the recorder's own reading.
    RecordControls::showLevel(audioLevel_, levelHistory(),
                              levelSource_ ? levelSource_() : audioRecorder_->audioLevel());
}

// This getter and those below call window() first, so that the layout is loaded and the outlets
// are set even if the dialog was not shown yet.
QComboBox* RecordVideoWndController::cameraPopUp()
{
    window();
    return popCameraDevices_;
}
QComboBox* RecordVideoWndController::microphonePopUp()
{
    window();
    return popAudioDevices_;
}
QSlider* RecordVideoWndController::volumeSlider()
{
    window();
    return sldVolumeSet_;
}
QLabel* RecordVideoWndController::volumeLabel()
{
    window();
    return lblVolume_;
}
RecordLevelIndicator* RecordVideoWndController::levelMeter()
{
    window();
    return audioLevel_;
}
QPushButton* RecordVideoWndController::recordButton()
{
    window();
    return btnRecord_;
}
QPushButton* RecordVideoWndController::cancelButton()
{
    window();
    return btnCancel_;
}
TimeShowView* RecordVideoWndController::timeShowView()
{
    window();
    return timeShowView_;
}
QWidget* RecordVideoWndController::captureContainerView()
{
    window();
    return captureContainerView_;
}
