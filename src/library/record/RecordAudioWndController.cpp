/*
 * Runs the voice-over dialog from device choice to the end of a recording. Loading the window
 * looks up the controls, connects them to the actions, lists the microphones and hands the first
 * one and the slider's volume to the recorder. Two repeating timers work independently: one feeds
 * the level meter, the other watches a running recording for a lost microphone. Starting sets the
 * output path before the recorder starts, then closes the dialog while the recording goes on. The
 * pop-up's rows and aryInputAudioDevice_ share their indexes, so they must be refilled together.
 */
#include "library/record/RecordAudioWndController.h"

#include "appkit/AlertPanel.h"
#include "foundation/RunLoopTimer.h"
#include "library/record/RecordControls.h"
#include "library/record/RecordDeviceProvider.h"
#include "library/record/RecordFileNames.h"
#include "library/record/RecordLevelIndicator.h"
#include "library/record/RecordLog.h"
#include "library/record/RecordViews.h"
#include "model/Globals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

RecordAudioWndController::RecordAudioWndController(QObject* parent)
    : WindowController(QStringLiteral("RecordAudioWnd"), parent), audioRecorder_(std::make_unique<AudioRecorder>()),
      devices_(RecordDeviceProvider::system())
{
    registerRecordViews();
}

RecordAudioWndController::~RecordAudioWndController()
{
    // Both timer callbacks capture this. Ending them here, before any member is destroyed, keeps a
    // tick from reaching a half-destroyed controller or a handler that is already gone.
    timerLevel_.reset();
    timerWatch_.reset();
}

RecordLevelHistory& RecordAudioWndController::levelHistory()
{
    static RecordLevelHistory history;
    return history;
}

void RecordAudioWndController::setDeviceProvider(std::shared_ptr<RecordDeviceProvider> provider)
{
    // A null provider selects the system one. The new provider is first asked when the window
    // loads or the pop-up is next reset; a list already shown stays as it is.
    devices_ = provider ? std::move(provider) : RecordDeviceProvider::system();
}

void RecordAudioWndController::windowDidLoad()
{
    popAudioDevices_ = outlet<QComboBox>(QStringLiteral("popAudioDevices_"));
    audioLevel_ = outlet<RecordLevelIndicator>(QStringLiteral("audioLevel_"));
    slideVolume_ = outlet<QSlider>(QStringLiteral("slideVolume_"));
    btnChoosePlayVolume_ = outlet<QCheckBox>(QStringLiteral("btnChoosePlayVolume_"));
    lblShowVolume_ = outlet<QLabel>(QStringLiteral("lblShowVolume_"));
    btnStart_ = outlet<QPushButton>(QStringLiteral("btnStart_"));
    btnCancel_ = outlet<QPushButton>(QStringLiteral("btnCancel_"));

    // activated is emitted for the user's choices only, so index changes made in code do not reach
    // chooseAudioDevice() by themselves.
    if (popAudioDevices_)
        connect(popAudioDevices_, QOverload<int>::of(&QComboBox::activated), this,
                [this] { chooseAudioDevice(popAudioDevices_); });
    if (slideVolume_)
        connect(slideVolume_, &QSlider::valueChanged, this, [this] { setRecordVolume(slideVolume_); });
    if (btnStart_)
        connect(btnStart_, &QPushButton::clicked, this, [this] { startRecord(btnStart_); });
    if (btnCancel_)
        connect(btnCancel_, &QPushButton::clicked, this, [this] { cancelRecord(btnCancel_); });

    aryInputAudioDevice_ = devices_->audioInputDevices();
    fillPopUp();
    if (popAudioDevices_ && !aryInputAudioDevice_.empty())
        popAudioDevices_->setCurrentIndex(0);
    // Selecting row 0 in code does not emit activated, so the device has to be configured
    // explicitly. With no devices the range check makes this call do nothing.
    configAudioDevice(0);
    // The slider signals only changes, so its starting value has to be pushed to the recorder and
    // the label once.
    setRecordVolume(slideVolume_);
    window()->setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

void RecordAudioWndController::fillPopUp()
{
    if (!popAudioDevices_)
        return;
    const QSignalBlocker block(popAudioDevices_);
    popAudioDevices_->clear();
    for (const AudioDevice& d : aryInputAudioDevice_)
        popAudioDevices_->addItem(d.deviceName);
    // Adding the first item to an empty combo box makes it current. Going back to -1 leaves the
    // choice to the caller.
    popAudioDevices_->setCurrentIndex(-1);
}

bool RecordAudioWndController::isRecording() const
{
    return audioRecorder_ && audioRecorder_->isStart();
}

void RecordAudioWndController::resetVideoAudioDevicePopBtn()
{
    // Before the first showing the layout fills the pop-up itself when it loads.
    if (!isWindowLoaded() || !popAudioDevices_)
        return;
    // Has to be read before fillPopUp() clears the rows. The name is remembered rather than the
    // index, because devices may have moved within the new list.
    const QString remembered = popAudioDevices_->currentText();
    aryInputAudioDevice_ = devices_->audioInputDevices();
    fillPopUp();
    if (aryInputAudioDevice_.empty())
        return;
    // Gives -1 when the remembered device is gone: the pop-up then shows no choice and
    // configAudioDevice() returns without touching the recorder. Of several devices with the same
    // name the first is taken.
    const int index = popAudioDevices_->findText(remembered, Qt::MatchExactly);
    {
        const QSignalBlocker block(popAudioDevices_);
        popAudioDevices_->setCurrentIndex(index);
    }
    chooseAudioDevice(popAudioDevices_);
}

void RecordAudioWndController::configAudioDevice(int index)
{
    // Also catches the -1 that stands for no selection or no pop-up.
    if (index < 0 || index >= static_cast<int>(aryInputAudioDevice_.size()))
        return;
    const AudioDevice device = aryInputAudioDevice_[static_cast<size_t>(index)];
    if (!audioRecorder_->configAudioDevice(&device))
        qCWarning(lcRecord, "The microphone \"%s\" could not be opened", qUtf8Printable(device.deviceName));
}

void RecordAudioWndController::chooseAudioDevice(QObject*)
{
    configAudioDevice(popAudioDevices_ ? popAudioDevices_->currentIndex() : -1);
}

void RecordAudioWndController::setRecordVolume(QObject*)
{
    RecordControls::applyVolume(slideVolume_, lblShowVolume_, *audioRecorder_);
}

bool RecordAudioWndController::isPlayProjectAudio_()
{
    window();
    return btnChoosePlayVolume_ && btnChoosePlayVolume_->isChecked();
}

void RecordAudioWndController::configRecordForExportPath()
{
    const QString stamp = RecordFileNames::voiceoverStamp(QDateTime::currentDateTime());
    audioRecorder_->setOutputPath(RecordFileNames::freePath(g_TempPath(), stamp, QStringLiteral("m4a")));
}

// Starts the recorder on the path set beforehand. The watch timer is created only after a
// successful start and then checks the device ten times a second.
void RecordAudioWndController::startRecord()
{
    if (!audioRecorder_->start())
        return;
    timerWatch_ = RunLoopTimer::scheduledTimer(0.1, true, [this](RunLoopTimer&) { watchDevice(); });
}

// The modal session ends whether or not the recorder started. A failure is reported only after
// that, so the alert does not open on top of the dialog.
void RecordAudioWndController::startRecord(QObject*)
{
    configRecordForExportPath();
    startRecord();
    close();
    stopModal();
    if (!isRecording())
        AlertPanel::run(QStringLiteral("The voice-over could not be recorded."),
                        QStringLiteral("No microphone delivers sound. Choose another input device and try again."));
}

void RecordAudioWndController::cancelRecord(QObject*)
{
    endGetLevel();
    close();
    stopModal();
}

// Ends the meter and the modal session for the close box. performClose() goes through here too and
// then closes the window itself.
bool RecordAudioWndController::windowShouldClose()
{
    endGetLevel();
    stopModal();
    return true;
}

void RecordAudioWndController::performClose()
{
    if (!isVisible() || !windowShouldClose())
        return;
    close();
}

void RecordAudioWndController::stopRecord()
{
    // The watch ends first, so no tick takes the intended stop for a lost microphone.
    timerWatch_.reset();
    audioRecorder_->stop();
}

QString RecordAudioWndController::finishRecordPath_() const
{
    return audioRecorder_ ? audioRecorder_->outputPath() : QString();
}

// Tells three states apart: a recorder that is no longer started ends the watch, one that is still
// capturing needs nothing, and one that is started without capturing has lost its microphone.
void RecordAudioWndController::watchDevice()
{
    if (!audioRecorder_->isStart()) {
        timerWatch_.reset();
        return;
    }
    if (audioRecorder_->isCapturing())
        return;
    qCWarning(lcRecord, "The microphone went away during a voice-over; recorded up to then: %s",
              qUtf8Printable(finishRecordPath_()));
    // The handler runs while the recorder still counts as started, so it can end the recording
    // itself through stopRecord(). The check after it stops the recorder only if the handler did
    // not.
    if (interrupted_)
        interrupted_();
    if (isRecording())
        stopRecord();
    // Has to come before the alert: a tick arriving while the alert is open would otherwise report
    // the same loss again.
    timerWatch_.reset();
    AlertPanel::run(QStringLiteral("The microphone stopped delivering sound."),
                    QStringLiteral("The voice-over was recorded up to that moment and kept."));
}

void RecordAudioWndController::startGetLevel()
{
    timerLevel_.reset();
    // A tick every 0.02 s gives 50 readings a second, so the five-value history spans about a
    // tenth of a second.
    timerLevel_ = RunLoopTimer::scheduledTimer(0.02, true, [this](RunLoopTimer&) { showLevelTimer(); });
}

void RecordAudioWndController::endGetLevel()
{
    timerLevel_.reset();
}

void RecordAudioWndController::showLevelTimer()
{
    RecordControls::showLevel(audioLevel_, levelHistory(),
                              levelSource_ ? levelSource_() : audioRecorder_->audioLevel());
}

QComboBox* RecordAudioWndController::audioDevicesPopUp()
{
    window();
    return popAudioDevices_;
}
RecordLevelIndicator* RecordAudioWndController::levelMeter()
{
    window();
    return audioLevel_;
}
QSlider* RecordAudioWndController::volumeSlider()
{
    window();
    return slideVolume_;
}
QCheckBox* RecordAudioWndController::playProjectAudioCheckBox()
{
    window();
    return btnChoosePlayVolume_;
}
QLabel* RecordAudioWndController::volumeLabel()
{
    window();
    return lblShowVolume_;
}
QPushButton* RecordAudioWndController::startButton()
{
    window();
    return btnStart_;
}
QPushButton* RecordAudioWndController::cancelButton()
{
    window();
    return btnCancel_;
}
