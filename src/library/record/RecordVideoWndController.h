#pragma once
// The camera record dialog: a live preview of the chosen camera, an optional microphone ("None"
// records the picture alone), the volume, the level meter and a running clock. The picture is
// recorded into a ".mov" and the sound into an ".m4a" in the temporary folder, both under the first
// free "yyyy-MM-dd HH-mm-ss" base. After Stop a short-lived thread waits until the camera's file is
// complete; then, on the main thread, picture and sound are joined into a new movie under a free
// name and the delegate is given it.
//
// Nothing is lost: the sources are deleted only after the joined movie was written; when the join
// fails the picture file is handed over and the sound kept, with a message. A camera that stops
// delivering pictures during a recording ends the recording with what was captured.
//
// Main thread only, but for the waiting thread, which touches nothing of the dialog.
#include "appkit/WindowController.h"
#include "library/record/RecordLevelHistory.h"
#include "tamsel/AudioRecorder.h"
#include "tamsel/VideoRecorder.h"

#include <QPointer>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class RecordDeviceProvider;
class RecordLevelIndicator;
class RunLoopTimer;
class TimeShowView;

// Told on the main thread when a camera recording is finished. The default does not answer.
class RecordVideoDelegate {
public:
    virtual ~RecordVideoDelegate() = default;
    virtual void loadRecordVideo(const QString& path) { (void)path; }
};

class RecordVideoWndController : public WindowController {
    Q_OBJECT
public:
    explicit RecordVideoWndController(QObject* parent = nullptr);
    ~RecordVideoWndController() override;

    RecordVideoDelegate* delegate() const { return delegate_; }
    void setDelegate(RecordVideoDelegate* delegate) { delegate_ = delegate; }

    // Called by the main window to show the dialog, in this order (after window()).
    void resetVideoAudioDevicePopBtn();
    void flushRecordDeviceSource();
    void startGetLevel();

    bool isRecording_();

    // Actions.
    void chooseCameraDevice(QObject* sender = nullptr);
    void chooseAudioDevice(QObject* sender = nullptr);
    void setAudioVolume(QObject* sender = nullptr);
    void startRecord(QObject* sender);
    void cancelRecord(QObject* sender = nullptr);
    // The close box: as the user's click on it.
    void performClose();

    void startRecord();
    void stopRecord();
    void showRecordTime();
    void enableAllButtonForRecord(bool enable);
    void endGetLevel();
    void showLevelTimer();

    // Joins the sources into output; true when the movie was written.
    using JoinFunction = std::function<bool(const QStringList& sources, const QString& output)>;
    static bool joinerFiles(const QStringList& sources, const QString& output);

    // Seams: devices, the meter's readings and the join (the recorders and the joiner by default).
    void setDeviceProvider(std::shared_ptr<RecordDeviceProvider> provider);
    void setLevelSource(std::function<double()> source) { levelSource_ = std::move(source); }
    void setJoinFunction(JoinFunction join) { join_ = std::move(join); }
    static RecordLevelHistory& levelHistory();

    VideoRecorder& videoRecorder() { return *videoRecorder_; }
    AudioRecorder& audioRecorder() { return *audioRecorder_; }
    QString videoRecordPath() const { return videoRecordPath_; }
    QString audioRecordPath() const { return audioRecordPath_; }
    // True from Stop until the finished movie was handed over.
    bool isFinishing() const { return finishing_ > 0; }
    int indexVideo() const { return indexVideo_; }
    int indexAudio() const { return indexAudio_; }

    // Outlets.
    QComboBox* cameraPopUp();
    QComboBox* microphonePopUp();
    QSlider* volumeSlider();
    QLabel* volumeLabel();
    RecordLevelIndicator* levelMeter();
    QPushButton* recordButton();
    QPushButton* cancelButton();
    TimeShowView* timeShowView();
    QWidget* captureContainerView();

protected:
    void windowDidLoad() override;
    void windowWillClose() override;

private:
    void finishRecording(const QString& videoPath, const QString& audioPath);
    void handOver(const QString& path);

    QPointer<QWidget> captureContainerView_;
    QPointer<QComboBox> popCameraDevices_;
    QPointer<QComboBox> popAudioDevices_;
    QPointer<QSlider> sldVolumeSet_;
    QPointer<RecordLevelIndicator> audioLevel_;
    QPointer<QPushButton> btnCancel_;
    QPointer<QPushButton> btnRecord_;
    QPointer<QLabel> lblVolume_;
    QPointer<QWidget> timeShowBackView_;
    QPointer<TimeShowView> timeShowView_;

    // Shared with the waiting thread, which asks it whether the file is complete.
    std::shared_ptr<VideoRecorder> videoRecorder_;
    std::unique_ptr<AudioRecorder> audioRecorder_;
    QString videoRecordPath_;
    QString audioRecordPath_;
    std::unique_ptr<RunLoopTimer> timerRecord_;
    std::unique_ptr<RunLoopTimer> timerLevel_;
    std::uint64_t startRecordTime_ = 0;
    int indexVideo_ = -1;
    int indexAudio_ = -1;
    int finishing_ = 0;
    RecordVideoDelegate* delegate_ = nullptr;

    std::shared_ptr<RecordDeviceProvider> devices_;
    std::function<double()> levelSource_;
    JoinFunction join_;
};
