// The voice-over and camera buttons with the real record dialogs, recording from the virtual
// lavfi sources.
#include "FlowTestSupport.h"

#include "appkit/AlertPanel.h"
#include "foundation/RunLoopTimer.h"
#include "library/record/RecordAudioWndController.h"
#include "library/record/RecordDeviceProvider.h"
#include "model/Globals.h"
#include "support/LogCapture.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using flowtest::pump;

namespace {

// Test host that logs the play, pause, mute and recorder calls in order in calls, and keeps what
// gets placed, filed or switched to in separate fields. A comparison of calls therefore shows the
// order alone, undisturbed by the file results.
struct RecordHost : RecordControlHost {
    QStringList calls;
    bool playing = false;
    bool muted = false;
    // The fraction is above one half so that cutting it off and rounding it give different
    // results: 200 against 201.
    float pointx = 200.7f;
    QStringList placed;
    int placedX = -1;
    QStringList filedAudio, filedVideo;
    int tab = -1;

    bool isPlaying() override { return playing; }
    void pausePlay() override
    {
        calls << QStringLiteral("pausePlay");
        playing = false;
    }
    // Toggles instead of setting, so the order matters: with playing true, pausePlay gives false
    // and playMovie then gives true, whereas playMovie alone would stop the playback.
    void playMovie() override
    {
        calls << QStringLiteral("playMovie");
        playing = !playing;
    }
    void setAudioMute(bool mute) override
    {
        calls << QStringLiteral("setAudioMute(%1)").arg(mute);
        muted = mute;
    }
    float getCurrentPointx() override { return pointx; }
    void startRecordVoiceover() override { calls << QStringLiteral("startRecordVoiceover"); }
    void stopRecordVoiceover() override { calls << QStringLiteral("stopRecordVoiceover"); }
    void loadRecordedAudioItem(const QStringList& paths, int x) override
    {
        placed = paths;
        placedX = x;
    }
    void loadReocrdAudio(const QString& path) override { filedAudio << path; }
    void loadReocrdVideo(const QString& path) override { filedVideo << path; }
    void switchToMediaBrowserType(int type) override { tab = type; }
};

// A generated sine tone, so the tests need no microphone. It lasts 30 seconds, far longer than the
// short recordings made here.
AudioDevice tone()
{
    return AudioDevice{QStringLiteral("Test tone"), QStringLiteral("lavfi"),
                       QStringLiteral("sine=frequency=440:duration=30")};
}

class RecordControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        // The temporary path is global and outlives the fixture, so the old value is kept for
        // TearDown; otherwise later tests would be left with a directory that is already deleted.
        savedTemp = g_TempPath();
        setG_TempPath(temp.path());
        control.recordAudioWnd().setDeviceProvider(
            std::make_shared<FixedRecordDevices>(std::vector<AudioDevice>{tone()}, std::vector<VideoDevice>{}));
        control.setVoiceoverButton(&button);
    }
    void TearDown() override { setG_TempPath(savedTemp); }

    // Runs the voice-over button; inside the dialog's modal loop, Start (or Cancel) is pressed.
    void pressVoiceover(bool start)
    {
        // Must be queued before voiceoverRecordSet, which does not return until the dialog's modal
        // loop ends; queued after it, nothing would press Start or Cancel.
        performAfterDelay(&control, 0.1, [this, start] {
            RecordAudioWndController& dialog = control.recordAudioWnd();
            if (start)
                dialog.startRecord(dialog.startButton());
            else
                dialog.cancelRecord();
        });
        control.voiceoverRecordSet(&button);
    }

    QTemporaryDir temp;
    QString savedTemp;
    AlertRecorder alerts;
    RecordHost host;
    QPushButton button;
    // Declared last because it takes host by reference: members are built in this order and
    // destroyed in reverse, so host and button outlive control.
    RecordControl control{host};
};

} // namespace

TEST_F(RecordControlTest, AVoiceOverStartedAtX200Point7LandsAtX200AndIsFiled)
{
    host.playing = true;
    testsupport::LogCapture log;
    pressVoiceover(true);
    // If the recording did not start, the message carries the title of the last alert, when there
    // was one.
    ASSERT_TRUE(control.isRecordingVoiceover()) << (alerts.count() ? alerts.last().title.toStdString() : "");
    EXPECT_TRUE(control.isVoiceoverButtonDown());
    EXPECT_EQ(button.toolTip(), QStringLiteral("Stop Record Voiceover"));
    // Paused, muted unless the project's sound plays along, played from the playhead.
    EXPECT_EQ(host.calls.mid(0, 4),
              (QStringList{"pausePlay",
                           QStringLiteral("setAudioMute(%1)").arg(!control.recordAudioWnd().isPlayProjectAudio_()),
                           "playMovie", "startRecordVoiceover"}));
    EXPECT_TRUE(host.playing);
    pump(600);

    // The second press stops the recording. It passes no sender, yet the tool tip changes back, so
    // the control works on the button given to setVoiceoverButton.
    control.voiceoverRecordSet(nullptr);
    EXPECT_FALSE(control.isRecordingVoiceover());
    EXPECT_FALSE(host.playing);
    EXPECT_FALSE(host.muted);
    EXPECT_EQ(button.toolTip(), QStringLiteral("Record a Voiceover"));
    // Has to be fatal, since front() on an empty list is undefined.
    ASSERT_EQ(host.placed.size(), 1);
    const QString file = host.placed.front();
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(host.placedX, 200);
    EXPECT_EQ(host.filedAudio, QStringList{file});
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Load Record Audio = %1").arg(file)));
}

TEST_F(RecordControlTest, ClosingTheDialogWithoutRecordingLeavesTheButtonUp)
{
    pressVoiceover(false);
    EXPECT_FALSE(control.isRecordingVoiceover());
    EXPECT_FALSE(control.isVoiceoverButtonDown());
    EXPECT_EQ(button.toolTip(), QStringLiteral("Record a Voiceover"));
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST_F(RecordControlTest, ARecordingThatLeftNoFileIsNotPlaced)
{
    // Nothing ever ran: the dialog names no file.
    control.stopAudioRecord();
    // stopAudioRecord still tells the host to stop, but without a path nothing is placed or filed.
    EXPECT_TRUE(host.placed.isEmpty());
    EXPECT_TRUE(host.filedAudio.isEmpty());
    EXPECT_TRUE(host.calls.contains(QStringLiteral("stopRecordVoiceover")));
}

TEST_F(RecordControlTest, ACameraRecordingIsFiledShownAndLogged)
{
    testsupport::LogCapture log;
    control.loadRecordVideo(QStringLiteral("/videos/take.mov"));
    EXPECT_EQ(host.filedVideo, QStringList{QStringLiteral("/videos/take.mov")});
    EXPECT_EQ(host.tab, 2);
    EXPECT_TRUE(log.lines().contains(QStringLiteral(" Load Record Video /videos/take.mov ")));
}

TEST_F(RecordControlTest, TheCameraButtonFirstFinishesARunningVoiceOver)
{
    pressVoiceover(true);
    ASSERT_TRUE(control.isRecordingVoiceover());
    pump(400);
    control.recordVideoWnd().setDeviceProvider(
        std::make_shared<FixedRecordDevices>(std::vector<AudioDevice>{tone()}, std::vector<VideoDevice>{}));
    // Queued first for the same reason as in pressVoiceover: videoRecordSet runs the camera dialog
    // modally.
    performAfterDelay(&control, 0.1, [this] { control.recordVideoWnd().cancelRecord(); });
    control.videoRecordSet(nullptr);
    EXPECT_FALSE(control.isRecordingVoiceover());
    // One placed recording shows that the running voice-over went through the normal stop and was
    // kept, not dropped.
    EXPECT_EQ(host.placed.size(), 1);
}
