/*
 * Takes the camera dialog through whole recordings with generated pictures and sound, up to the
 * path its delegate receives. A VideoDialog opens the dialog in the main window's order, and
 * record() presses the one button twice, to start and to stop. With "None" as microphone the
 * picture file itself is handed over; with a microphone, picture and sound are recorded apart and
 * joined first. The hand-over can come after the stop returns, so tests wait for the delegate's
 * list to grow before they probe files.
 */
#include "RecordTestSupport.h"

#include "appkit/AlertPanel.h"
#include "foundation/MainThread.h"
#include "library/record/RecordLevelIndicator.h"
#include "library/record/RecordVideoWndController.h"
#include "library/record/TimeShowView.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <gtest/gtest.h>

using namespace recordtest;
using testsupport::waitFor;

namespace {

// Keeps the paths in order of arrival, so tests can check how many hand-overs came as well as what
// they held.
class Delegate : public RecordVideoDelegate {
public:
    void loadRecordVideo(const QString& path) override { paths.push_back(path); }
    QStringList paths;
};

// Owns the provider, the delegate and the dialog. The dialog is declared last and so destroyed
// first, while the delegate it points to still exists.
struct VideoDialog {
    explicit VideoDialog(std::vector<AudioDevice> audio = {toneDevice()},
                         std::vector<VideoDevice> video = {testCamera()})
    {
        provider = devices(std::move(audio), std::move(video));
        dialog.setDeviceProvider(provider);
        dialog.setDelegate(&delegate);
        // As the main window shows it.
        dialog.window();
        // Fills the boxes first, because the flush after it applies whatever they have chosen.
        dialog.resetVideoAudioDevicePopBtn();
        dialog.flushRecordDeviceSource();
        dialog.startGetLevel();
        dialog.showWindow();
    }
    // Waits for background work before the members go, and before the test's temporary folder,
    // declared earlier, is removed.
    ~VideoDialog() { waitForDetachedThreads(5000); }

    // Index 0 is "None"; the microphones follow from 1. Setting the box in code is followed by the
    // action that a user's pick would trigger.
    void chooseMicrophone(int index)
    {
        dialog.microphonePopUp()->setCurrentIndex(index);
        dialog.chooseAudioDevice(dialog.microphonePopUp());
    }
    // Records for about ms and presses Stop; waits for the hand-over.
    void record(int ms)
    {
        // The camera starts asynchronously, and pressing Record before it runs would not give a
        // recording.
        ASSERT_TRUE(waitFor([&] { return dialog.videoRecorder().isStart(); }, 3000));
        // Compared with the later count, so the helper also works when earlier hand-overs are
        // already in the list.
        const int before = delegate.paths.size();
        dialog.startRecord(dialog.recordButton());
        ASSERT_TRUE(dialog.isRecording_());
        pump(ms);
        // The same button and method stop the recording that they started.
        dialog.startRecord(dialog.recordButton());
        ASSERT_TRUE(waitFor([&] { return delegate.paths.size() > before; }, 20000)) << "no hand-over";
    }

    std::shared_ptr<FixedRecordDevices> provider;
    Delegate delegate;
    RecordVideoWndController dialog;
};

TEST(RecordVideoWndControllerTest, LoadsItsLayoutWithNoneAndTheCameraRunning)
{
    VideoDialog d;
    EXPECT_TRUE(d.dialog.loadError().isEmpty()) << d.dialog.loadError().toStdString();
    ASSERT_NE(d.dialog.microphonePopUp(), nullptr);
    EXPECT_EQ(d.dialog.microphonePopUp()->itemText(0), "None");
    EXPECT_EQ(d.dialog.microphonePopUp()->currentIndex(), 0);
    EXPECT_EQ(d.dialog.cameraPopUp()->currentText(), "Test camera");
    EXPECT_EQ(d.dialog.indexVideo(), 0);
    // A preview picture shows that the first camera was applied and is delivering, not merely
    // listed.
    EXPECT_TRUE(waitFor([&] { return !d.dialog.videoRecorder().previewImage().isNull(); }, 3000));
    ASSERT_NE(d.dialog.timeShowView(), nullptr);
    EXPECT_EQ(d.dialog.timeShowView()->timeText(), "00:00:00.00");
}

TEST(RecordVideoWndControllerTest, WithNoneThePictureFileItselfIsHandedOver)
{
    TempPathScope temp;
    VideoDialog d;
    const QDateTime before = QDateTime::currentDateTime();
    d.record(700);
    ASSERT_EQ(d.delegate.paths.size(), 1);
    const QString path = d.delegate.paths[0];
    // Both sides are made absolute, so the comparison does not depend on how the temporary path
    // was written.
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
    // Named by the start time (the second may have turned while starting).
    const QStringList names{before.toString("yyyy-MM-dd HH-mm-ss") + ".mov",
                            before.addSecs(1).toString("yyyy-MM-dd HH-mm-ss") + ".mov"};
    EXPECT_TRUE(names.contains(QFileInfo(path).fileName())) << path.toStdString();
    const Streams s = probe(path);
    EXPECT_EQ(s.video, 1);
    // With "None" no sound stream may appear, not even a silent one.
    EXPECT_EQ(s.audio, 0);
    EXPECT_EQ(d.dialog.recordButton()->text(), "Record");
    EXPECT_FALSE(d.dialog.isRecording_());
}

TEST(RecordVideoWndControllerTest, WithAMicrophoneTheJoinedMovieHasPictureAndSoundAndTheSourcesGo)
{
    TempPathScope temp;
    VideoDialog d;
    d.chooseMicrophone(1);
    d.record(1200);
    ASSERT_EQ(d.delegate.paths.size(), 1);
    const QString movie = d.delegate.paths[0];
    // The dialog still gives the two source paths after the files are gone, which lets the test
    // check their removal.
    const QString picture = d.dialog.videoRecordPath();
    const QString sound = d.dialog.audioRecordPath();
    // Joined within the second it started: the movie takes a free name, never the picture's.
    EXPECT_NE(movie, picture);
    EXPECT_TRUE(movie.endsWith(".mov"));
    const Streams s = probe(movie);
    EXPECT_EQ(s.video, 1);
    EXPECT_EQ(s.audio, 1);
    EXPECT_GT(s.seconds, 0.5);
    EXPECT_FALSE(QFileInfo::exists(picture));
    EXPECT_FALSE(QFileInfo::exists(sound));
    // Hidden files are listed too, so a scratch file left by the join would show up here.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(movie).fileName()});
}

TEST(RecordVideoWndControllerTest, AFailedJoinKeepsBothSourcesAndHandsOverThePicture)
{
    TempPathScope temp;
    VideoDialog d;
    AlertRecorder alerts;
    // Replaces the join with one that fails and writes nothing, so what remains on disk comes from
    // the recorders.
    d.dialog.setJoinFunction([](const QStringList&, const QString&) { return false; });
    d.chooseMicrophone(1);
    d.record(600);
    ASSERT_EQ(d.delegate.paths.size(), 1);
    // The picture file stands in for the movie, so the user still receives the take. The sound
    // stays beside it, and the alert explains why the two are separate.
    EXPECT_EQ(d.delegate.paths[0], d.dialog.videoRecordPath());
    EXPECT_EQ(probe(d.dialog.videoRecordPath()).video, 1);
    EXPECT_EQ(probe(d.dialog.audioRecordPath()).audio, 1);
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().title, "The sound could not be joined to the camera recording.");
}

TEST(RecordVideoWndControllerTest, ARecordingNeverWritesOverAnEarlierOneOfTheSameSecond)
{
    TempPathScope temp;
    VideoDialog d;
    d.chooseMicrophone(1);
    // Earlier takes (perhaps linked into the recordings folder) under this and the next seconds' names.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList earlier;
    // Three seconds of names are occupied because the recording starts a little after "now", and
    // its stamp may already be a later second.
    for (int s = 0; s < 3; ++s)
        for (const char* ext : {".mov", ".m4a"}) {
            const QString path = temp.filePath(now.addSecs(s).toString("yyyy-MM-dd HH-mm-ss") + ext);
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("earlier take");
            earlier.push_back(path);
        }
    d.record(500);
    for (const QString& path : earlier) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_EQ(f.readAll(), "earlier take") << path.toStdString();
    }
    // The path handed over must be new; the loop above has shown that the contents of the old
    // files are unchanged.
    EXPECT_FALSE(earlier.contains(d.delegate.paths[0]));
    // The plain name was taken, so the picture got a numbered one such as "..._0.mov".
    EXPECT_TRUE(d.dialog.videoRecordPath().contains("_")) << d.dialog.videoRecordPath().toStdString();
    EXPECT_EQ(probe(d.delegate.paths[0]).audio, 1);
}

TEST(RecordVideoWndControllerTest, AnUnpluggedCameraEndsTheRecordingWithWhatWasCaptured)
{
    TempPathScope temp;
    // The camera runs out of pictures after 1.5 seconds, which plays the part of pulling the plug.
    VideoDialog d({toneDevice()}, {testCamera(1.5, "Short camera")});
    AlertRecorder alerts;
    ASSERT_TRUE(waitFor([&] { return d.dialog.videoRecorder().isStart(); }, 3000));
    d.dialog.startRecord(d.dialog.recordButton());
    ASSERT_TRUE(d.dialog.isRecording_());
    // Stop is not pressed in this test: the dialog has to notice the loss and finish by itself.
    ASSERT_TRUE(waitFor([&] { return d.delegate.paths.size() == 1; }, 10000)) << "the recording hangs";
    EXPECT_FALSE(d.dialog.isRecording_());
    EXPECT_FALSE(d.dialog.isVisible());
    // The loss of the camera must be the first thing reported; later alerts are allowed.
    ASSERT_GE(alerts.count(), 1u);
    EXPECT_EQ(alerts.records()[0].title, "The camera stopped sending pictures.");
    EXPECT_EQ(probe(d.delegate.paths[0]).video, 1);
}

TEST(RecordVideoWndControllerTest, TheCloseBoxDuringARecordingHandsItOverAsStopDoes)
{
    TempPathScope temp;
    VideoDialog d;
    ASSERT_TRUE(waitFor([&] { return d.dialog.videoRecorder().isStart(); }, 3000));
    d.dialog.startRecord(d.dialog.recordButton());
    // Cancel cannot end a recording.
    EXPECT_FALSE(d.dialog.cancelButton()->isEnabled());
    EXPECT_FALSE(d.dialog.cameraPopUp()->isEnabled());
    EXPECT_EQ(d.dialog.recordButton()->text(), "Stop Record");
    // Lets the clock pass 0.2 seconds, so there is something captured to hand over.
    ASSERT_TRUE(waitFor([&] { return d.dialog.timeShowView()->showTime() > 0.2f; }, 3000));
    d.dialog.performClose();
    ASSERT_TRUE(waitFor([&] { return d.delegate.paths.size() == 1; }, 10000));
    EXPECT_EQ(probe(d.delegate.paths[0]).video, 1);
    // Closing resets both applied indexes to -1, so the next opening applies its devices afresh
    // even if the choice is the same.
    EXPECT_EQ(d.dialog.indexVideo(), -1);
    EXPECT_EQ(d.dialog.indexAudio(), -1);
    EXPECT_EQ(d.dialog.timeShowView()->showTime(), 0.0f);
    EXPECT_TRUE(d.dialog.cancelButton()->isEnabled());
}

TEST(RecordVideoWndControllerTest, NoneZeroesTheMeterAndAMicrophoneResumesTheHistory)
{
    VideoDialog d;
    // Stops the timer, so that the ticks called by hand are the only readings.
    d.dialog.endGetLevel();
    d.dialog.setLevelSource([] { return 0.1; });
    // The history is static and may hold readings from other dialogs in this process.
    RecordVideoWndController::levelHistory().clear();
    d.chooseMicrophone(1);
    d.dialog.showLevelTimer();
    d.dialog.showLevelTimer();
    const double max = d.dialog.levelMeter()->maxValue();
    // A level of 0.1 is shown three times enlarged, and the second tick reaches 0.7 of it: 0.3 *
    // 0.7 = 0.21 of the maximum.
    EXPECT_NEAR(d.dialog.levelMeter()->doubleValue(), max * 0.3 * 0.7, 1e-5);
    d.chooseMicrophone(0);
    d.dialog.showLevelTimer();
    EXPECT_EQ(d.dialog.levelMeter()->doubleValue(), 0.0);
    d.chooseMicrophone(1);
    d.dialog.showLevelTimer(); // the third reading of the old history
    // The tick under "None" showed zero without entering the history. So this counts as the third
    // reading, 0.3 * 0.85 = 0.255 of the maximum; a zero in between would have lowered it.
    EXPECT_NEAR(d.dialog.levelMeter()->doubleValue(), max * 0.3 * 0.85, 1e-5);
}

TEST(RecordVideoWndControllerTest, DevicesAreAppliedOnlyWhenTheChoiceChangesAndAfterReopening)
{
    VideoDialog d({toneDevice(30, "Mic A")}, {testCamera(30, "Cam A"), testCamera(30, "Cam B")});
    EXPECT_EQ(d.dialog.indexVideo(), 0);
    d.dialog.cameraPopUp()->setCurrentIndex(1);
    d.dialog.chooseCameraDevice(d.dialog.cameraPopUp());
    EXPECT_EQ(d.dialog.indexVideo(), 1);

    // Cam A unplugged while the dialog is closed: Cam B is still chosen, now at index 0.
    d.dialog.cancelRecord(d.dialog.cancelButton());
    // Cancelling clears the applied index but not the remembered choice, which the next lines rely
    // on.
    EXPECT_EQ(d.dialog.indexVideo(), -1);
    d.provider->setVideoInputDevices({testCamera(30, "Cam B")});
    d.dialog.resetVideoAudioDevicePopBtn();
    EXPECT_EQ(d.dialog.cameraPopUp()->currentText(), "Cam B");
    // The applied index was -1, so Cam B is applied again, now under its new position 0.
    d.dialog.flushRecordDeviceSource();
    EXPECT_EQ(d.dialog.indexVideo(), 0);

    // A microphone index past the fresh list applies nothing.
    d.dialog.microphonePopUp()->setCurrentIndex(1);
    // The box is not refilled on purpose: it still shows Mic A at index 1 while the provider has
    // no microphones left.
    d.provider->setAudioInputDevices({});
    d.dialog.flushRecordDeviceSource();
    // The flush checks the choice against the fresh list, so the applied index stays at 0, "None".
    EXPECT_EQ(d.dialog.indexAudio(), 0);
}

TEST(RecordVideoWndControllerTest, WithoutACameraRecordDoesNothing)
{
    TempPathScope temp;
    VideoDialog d({toneDevice()}, {});
    d.dialog.startRecord(d.dialog.recordButton());
    EXPECT_FALSE(d.dialog.isRecording_());
    EXPECT_EQ(d.dialog.recordButton()->text(), "Record");
    // The refusal comes before any file is created, so the folder stays empty.
    EXPECT_TRUE(QDir(temp.path()).isEmpty());
}

} // namespace
