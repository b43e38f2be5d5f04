/*
 * Leads a voice-over from its dialog to the timeline and hands finished videos to the host. The
 * voice-over button works as a switch: with none running it opens the dialog and plays the
 * timeline if the dialog closed while recording; with one running it stops, places the file and
 * lists it. voiceoverRunning_ decides which, and the interruption handler and the camera button
 * end in the same stop. Each dialog is made on first use and then kept.
 */
#include "app/RecordControl.h"

#include "app/AppLog.h"
#include "app/MainWndArtwork.h"
#include "library/record/RecordAudioWndController.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>

RecordControl::RecordControl(RecordControlHost& host, QObject* parent) : QObject(parent), host_(host)
{
}

RecordControl::~RecordControl() = default;

RecordAudioWndController& RecordControl::recordAudioWnd()
{
    if (!recordAudioWnd_) {
        recordAudioWnd_ = std::make_unique<RecordAudioWndController>();
        // A microphone that goes away ends the recording; what was captured is still placed.
        recordAudioWnd_->setRecordingInterruptedHandler([this] {
            if (voiceoverRunning_)
                stopAudioRecord();
        });
    }
    return *recordAudioWnd_;
}

RecordVideoWndController& RecordControl::recordVideoWnd()
{
    if (!recordVideoWnd_) {
        recordVideoWnd_ = std::make_unique<RecordVideoWndController>();
        recordVideoWnd_->setDelegate(this);
    }
    return *recordVideoWnd_;
}

void RecordControl::setVoiceoverButton(QAbstractButton* button)
{
    btnVoiceoverRecord_ = button;
    // A button set later takes on the state already kept.
    showButtonDown(buttonDown_);
}

void RecordControl::showButtonDown(bool down)
{
    buttonDown_ = down;
    if (!btnVoiceoverRecord_)
        return;
    btnVoiceoverRecord_->setToolTip(down ? recordingToolTip() : idleToolTip());
    const QImage picture = MainWndArtwork::imageNamed(down ? QStringLiteral("VoiceoverRecordDown.png")
                                                           : QStringLiteral("VoiceoverRecordUp.png"));
    if (!picture.isNull())
        btnVoiceoverRecord_->setIcon(QIcon(QPixmap::fromImage(picture)));
}

void RecordControl::voiceoverRecordSet(QObject*)
{
    if (voiceoverRunning_) {
        stopAudioRecord();
        return;
    }
    RecordAudioWndController& dialog = recordAudioWnd();
    showButtonDown(true);
    dialog.resetVideoAudioDevicePopBtn();
    dialog.startGetLevel();
    dialog.runModal();
    // runModal returns when the dialog closes; whether it is recording then tells a start from a
    // cancel.
    if (dialog.isRecording())
        startAudioRecord();
    else
        showButtonDown(false);
}

void RecordControl::startAudioRecord()
{
    RecordAudioWndController& dialog = recordAudioWnd();
    // playMovie toggles, so a playing preview is paused first; otherwise the call below would stop
    // it.
    if (host_.isPlaying())
        host_.pausePlay();
    host_.setAudioMute(!dialog.isPlayProjectAudio_());
    host_.playMovie();
    dialog.setStartPointX(host_.getCurrentPointx());
    host_.startRecordVoiceover();
    // Set last, so the pause above is not taken for the end of this recording.
    voiceoverRunning_ = true;
}

void RecordControl::stopAudioRecord()
{
    // First: pausing the preview below comes back here through the window's pause.
    voiceoverRunning_ = false;
    RecordAudioWndController& dialog = recordAudioWnd();
    dialog.stopRecord();
    if (host_.isPlaying())
        host_.playMovie();
    host_.setAudioMute(false);
    showButtonDown(false);
    const QString path = dialog.finishRecordPath_();
    // Called even when no file follows, so the track's recording marker does not stay.
    host_.stopRecordVoiceover();
    // A recording that left no file (no sound came in) is not placed.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        qCWarning(lcApp, "The voice-over left no recording to place");
        return;
    }
    // The place is the playhead's pixel kept at the start, with the fraction dropped: 150.7 gives
    // 150.
    host_.loadRecordedAudioItem({path}, int(dialog.startPointX()));
    host_.loadReocrdAudio(path);
    qCInfo(lcApp).noquote() << QStringLiteral("Load Record Audio = %1").arg(path);
}

void RecordControl::videoRecordSet(QObject*)
{
    // With the flag set, this call goes straight to the stop and opens no voice-over dialog; the
    // recording is dealt with before the camera dialog opens.
    if (voiceoverRunning_)
        voiceoverRecordSet(nullptr);
    RecordVideoWndController& dialog = recordVideoWnd();
    dialog.resetVideoAudioDevicePopBtn();
    dialog.flushRecordDeviceSource();
    dialog.startGetLevel();
    dialog.runModal();
}

void RecordControl::loadRecordVideo(const QString& path)
{
    host_.loadReocrdVideo(path);
    host_.switchToMediaBrowserType(kRecordedVideoTab);
    qCInfo(lcApp).noquote() << QStringLiteral(" Load Record Video %1 ").arg(path);
}
