#pragma once
// The voice-over record dialog: the user picks a microphone, sets the recording volume, chooses
// whether the project's sound plays along and watches the level meter; Start records into a new
// file in the temporary folder and closes the dialog. The main window then stops the recording
// through this controller and takes the file from finishRecordPath_().
//
// The file is g_TempPath/"yyyy-MM-dd HH:mm:ss.m4a", or the first free "_0", "_1", ... form; the
// recorder writes it under a scratch name and renames it into place when it stops. When the
// microphone goes away during a recording, the recording is stopped with what was captured, the
// interruption handler is told (the main window places the file) and the user reads why.
//
// Main thread only. The dialog owns its recorder; the meter history is one for the whole class.
#include "appkit/WindowController.h"
#include "library/record/RecordLevelHistory.h"
#include "tamsel/AudioRecorder.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class RecordDeviceProvider;
class RecordLevelIndicator;
class RunLoopTimer;

class RecordAudioWndController : public WindowController {
    Q_OBJECT
public:
    explicit RecordAudioWndController(QObject* parent = nullptr);
    ~RecordAudioWndController() override;

    // Called by the main window for one recording, in this order.
    bool isRecording() const;
    void resetVideoAudioDevicePopBtn();
    void startGetLevel();
    bool isPlayProjectAudio_();
    void setStartPointX(float x) { startPointX_ = x; }
    void stopRecord();
    QString finishRecordPath_() const;
    float startPointX() const { return startPointX_; }

    // Actions of the dialog's controls.
    void chooseAudioDevice(QObject* sender = nullptr);
    void setRecordVolume(QObject* sender = nullptr);
    void startRecord(QObject* sender);
    void cancelRecord(QObject* sender = nullptr);
    // The close box: as the user's click on it.
    void performClose();

    void configAudioDevice(int index);
    void configRecordForExportPath();
    void startRecord();
    void endGetLevel();
    void showLevelTimer();
    bool isLevelTimerRunning() const { return timerLevel_ != nullptr; }

    // Runs, after the recorder was stopped, when the microphone went away during a recording.
    void setRecordingInterruptedHandler(std::function<void()> handler) { interrupted_ = std::move(handler); }

    // Seams: where the devices and the meter's readings come from (the recorder by default).
    void setDeviceProvider(std::shared_ptr<RecordDeviceProvider> provider);
    void setLevelSource(std::function<double()> source) { levelSource_ = std::move(source); }
    AudioRecorder& audioRecorder() { return *audioRecorder_; }
    const std::vector<AudioDevice>& inputDevices() const { return aryInputAudioDevice_; }
    static RecordLevelHistory& levelHistory();

    // Outlets.
    QComboBox* audioDevicesPopUp();
    RecordLevelIndicator* levelMeter();
    QSlider* volumeSlider();
    QCheckBox* playProjectAudioCheckBox();
    QLabel* volumeLabel();
    QPushButton* startButton();
    QPushButton* cancelButton();

protected:
    void windowDidLoad() override;
    bool windowShouldClose() override;

private:
    void fillPopUp();
    void watchDevice();

    QPointer<QComboBox> popAudioDevices_;
    QPointer<RecordLevelIndicator> audioLevel_;
    QPointer<QSlider> slideVolume_;
    QPointer<QCheckBox> btnChoosePlayVolume_;
    QPointer<QLabel> lblShowVolume_;
    QPointer<QPushButton> btnStart_;
    QPointer<QPushButton> btnCancel_;

    std::vector<AudioDevice> aryInputAudioDevice_;
    std::unique_ptr<AudioRecorder> audioRecorder_;
    std::unique_ptr<RunLoopTimer> timerLevel_;
    std::unique_ptr<RunLoopTimer> timerWatch_;
    float startPointX_ = 0;

    std::shared_ptr<RecordDeviceProvider> devices_;
    std::function<double()> levelSource_;
    std::function<void()> interrupted_;
};
