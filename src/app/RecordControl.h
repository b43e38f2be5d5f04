#pragma once
// The main window's voice-over and camera buttons: runs the two record dialogs modally, plays
// the timeline while a voice-over records (muted unless the dialog says otherwise), and places
// the finished recordings: a voice-over on the voice-over track where the playhead was when it
// started, and in the recorded-audio list; a camera video in the recorded-video list, whose tab
// is then shown. A recording is placed and filed only when it names a file that exists.
//
// The window owns the control and forwards its buttons to it; pausing the preview during a
// voice-over must end it (voiceoverRecordSet with no sender), and the playhead must not seek
// while isRecordingVoiceover(). The control owns both dialogs. Main thread only.
#include "library/record/RecordVideoWndController.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

class QAbstractButton;
class RecordAudioWndController;

class RecordControlHost {
public:
    virtual ~RecordControlHost() = default;
    virtual bool isPlaying() { return false; }
    virtual void pausePlay() {}
    // playMovie: with no sender: starts the preview from the playhead, or pauses it.
    virtual void playMovie() {}
    virtual void setAudioMute(bool mute) { (void)mute; }
    virtual float getCurrentPointx() { return 0; }
    // The voice-over track's recording marker.
    virtual void startRecordVoiceover() {}
    virtual void stopRecordVoiceover() {}
    // loadAudioItemFromPaths:pointX: of the voice-over track.
    virtual void loadRecordedAudioItem(const QStringList& paths, int x) { (void)paths, (void)x; }
    // The media panel's lists and tabs.
    virtual void loadReocrdAudio(const QString& path) { (void)path; }
    virtual void loadReocrdVideo(const QString& path) { (void)path; }
    virtual void switchToMediaBrowserType(int type) { (void)type; }
};

class RecordControl : public QObject, public RecordVideoDelegate {
public:
    // The media panel's tab of recorded videos.
    static constexpr int kRecordedVideoTab = 2;
    static QString recordingToolTip() { return QStringLiteral("Stop Record Voiceover"); }
    static QString idleToolTip() { return QStringLiteral("Record a Voiceover"); }

    explicit RecordControl(RecordControlHost& host, QObject* parent = nullptr);
    ~RecordControl() override;

    // Not owned: the window's voice-over button, shown down or up.
    void setVoiceoverButton(QAbstractButton* button);

    // The voice-over button (and, with no sender, the stop of a running recording).
    void voiceoverRecordSet(QObject* sender = nullptr);
    void startAudioRecord();
    void stopAudioRecord();
    // The camera button.
    void videoRecordSet(QObject* sender = nullptr);
    // RecordVideoDelegate: a camera recording is finished.
    void loadRecordVideo(const QString& path) override;

    bool isRecordingVoiceover() const { return voiceoverRunning_; }
    bool isVoiceoverButtonDown() const { return buttonDown_; }

    RecordAudioWndController& recordAudioWnd();
    RecordVideoWndController& recordVideoWnd();

private:
    void showButtonDown(bool down);

    RecordControlHost& host_;
    QPointer<QAbstractButton> btnVoiceoverRecord_;
    std::unique_ptr<RecordAudioWndController> recordAudioWnd_;
    std::unique_ptr<RecordVideoWndController> recordVideoWnd_;
    bool voiceoverRunning_ = false;
    bool buttonDown_ = false;
};
