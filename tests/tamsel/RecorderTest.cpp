/*
 * The recorders run here on lavfi's generated tone and test picture, so no microphone or camera is
 * needed. Each test configures a device, starts, lets real time pass with the event loop running,
 * stops, and then reads the result back with decode() or checks which files are left. Lengths and
 * packet counts depend on the clock, so they are compared with wide tolerances. The sound level is
 * known in advance from the tone's amplitude.
 */
#include "MediaFixtures.h"
#include "support/TestSupport.h"

#include "tamsel/AudioRecorder.h"
#include "tamsel/CaptureView.h"
#include "tamsel/VideoRecorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

using namespace fixtures;
using testsupport::waitFor;

namespace {

constexpr int kRate = 44100;
// lavfi's sine has amplitude 1/8.
const double kSineRms = 0.125 / std::sqrt(2.0);

// The tone ends by itself after the given number of seconds.
AudioDevice sineDevice(double seconds)
{
    return AudioDevice{"Test tone", "lavfi", QString("sine=frequency=440:duration=%1").arg(seconds)};
}

// extra is appended to the source description, so it has to begin with its own separator.
VideoDevice testCamera(const QString& extra = {})
{
    return VideoDevice{"Test camera", "lavfi", "testsrc2=size=320x240:rate=15" + extra};
}

// The condition never holds, so this waits the full time while Qt events are still handled, which
// a plain sleep would not do.
void pause(int ms)
{
    waitFor([] { return false; }, ms);
}

bool hasHardware(const char* path)
{
    return QFileInfo::exists(path);
}

TEST(AudioRecorderTest, RecordsAVirtualMicrophoneAtItsGain)
{
    QTemporaryDir dir;
    AudioRecorder recorder;
    const AudioDevice device = sineDevice(1);
    ASSERT_TRUE(recorder.configAudioDevice(&device));
    recorder.setRecordVolume(0.5);
    // A name made of the date and time, colons and all.
    const QString out = dir.filePath("2012-05-14 09:03:27.m4a");
    recorder.setOutputPath(out);
    ASSERT_TRUE(recorder.start());
    EXPECT_TRUE(recorder.isStart());
    EXPECT_EQ(recorder.outputPath(), out);
    // Longer than the one-second tone, so the source runs dry before stop() and the file should
    // hold about 1 s.
    pause(1300);
    recorder.stop();
    EXPECT_FALSE(recorder.isStart());

    Decoded d = decode(out);
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.audioCodec, "aac");
    EXPECT_EQ(d.sampleRate, 44100);
    EXPECT_EQ(d.channels, 2);
    EXPECT_NEAR(static_cast<double>(d.left.size()) / kRate, 1.0, 0.2);
    // Half of the tone's 0.088 is about 0.044. The window stays clear of both ends, where the
    // encoder may add silence.
    EXPECT_NEAR(rms(d.left, kRate, 0.2, 0.7), 0.5 * kSineRms, 0.01);
    EXPECT_NEAR(rms(d.right, kRate, 0.2, 0.7), 0.5 * kSineRms, 0.01);
    // Only the finished file remains: no scratch name beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(out).fileName()});
}

TEST(AudioRecorderTest, LevelMovesBeforeRecordingAndFollowsTheVolume)
{
    AudioRecorder recorder;
    EXPECT_EQ(recorder.audioLevel(), 0.0);
    // Three seconds, so that the tone is still running through the waits below.
    const AudioDevice device = sineDevice(3);
    ASSERT_TRUE(recorder.configAudioDevice(&device));
    ASSERT_TRUE(waitFor([&] { return recorder.audioLevel() > 0; }, 2000));
    EXPECT_NEAR(recorder.audioLevel(), kSineRms, 0.01);
    // About -21 dB for the average and -18 dB for the peak.
    EXPECT_NEAR(recorder.averagePowerDB(), 20 * std::log10(kSineRms), 1.0);
    EXPECT_NEAR(recorder.peakPowerDB(), 20 * std::log10(0.125), 1.0);
    EXPECT_FALSE(recorder.isStart());

    recorder.setRecordVolume(0);
    EXPECT_TRUE(waitFor([&] { return recorder.audioLevel() == 0; }, 1000));
    EXPECT_LE(recorder.averagePowerDB(), -100);

    // No device: capture ends and the meter falls to zero.
    recorder.setRecordVolume(1);
    ASSERT_TRUE(waitFor([&] { return recorder.audioLevel() > 0; }, 1000));
    // Passing no device counts as success, and the level must be zero at once, without waiting.
    EXPECT_TRUE(recorder.configAudioDevice(nullptr));
    EXPECT_EQ(recorder.audioLevel(), 0.0);
}

TEST(AudioRecorderTest, WithoutADeviceNothingStarts)
{
    QTemporaryDir dir;
    AudioRecorder recorder;
    recorder.setOutputPath(dir.filePath("a.m4a"));
    EXPECT_FALSE(recorder.start());
    EXPECT_FALSE(recorder.isStart());

    // A running microphone but a file that cannot be made.
    const AudioDevice tone = sineDevice(1);
    ASSERT_TRUE(recorder.configAudioDevice(&tone));
    recorder.setOutputPath(dir.filePath("no/such/folder/a.m4a"));
    EXPECT_FALSE(recorder.start());
    EXPECT_FALSE(recorder.isStart());
    // The path is usable again, so the next failure can only come from the device.
    recorder.setOutputPath(dir.filePath("a.m4a"));

    const AudioDevice broken{"Broken", "lavfi", "nosuchsource=x=1"};
    EXPECT_FALSE(recorder.configAudioDevice(&broken));
    EXPECT_FALSE(recorder.start());
    // Stopping a recorder that never started must do no harm and leave no file.
    recorder.stop();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("a.m4a")));

    // A machine with sound devices or a sound server may list some, so the empty list is checked
    // only without them.
    if (!hasHardware("/dev/snd") && qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
        EXPECT_TRUE(recorder.audioInputDevices().empty());
    }
}

// Each test gets a fresh temporary folder. A recorder local to the test body is destroyed before
// the folder is removed.
class VideoRecorderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
};

TEST_F(VideoRecorderTest, PreviewsAndRecordsFromTheMomentThePathIsSet)
{
    VideoRecorder recorder;
    recorder.configVideoDevice(testCamera());
    ASSERT_TRUE(recorder.start());
    ASSERT_TRUE(waitFor([&] { return !recorder.previewImage().isNull(); }, 3000));
    const QImage preview = recorder.previewImage();
    EXPECT_EQ(preview.size(), QSize(320, 240));
    EXPECT_NE(preview.pixel(10, 10), preview.pixel(300, 200)); // a picture, not a blank

    pause(500); // preview only: none of this is recorded
    const QString out = dir.filePath("2012-05-14 09-03-27.mov");
    recorder.setOutputPath(out);
    pause(1000);
    recorder.stop();
    // The file is finished in the background, as the dialog's waiting thread expects.
    std::atomic<bool> stopped{false};
    // join() blocks this thread, so no Qt events are handled here meanwhile: finishing the file
    // must not depend on the main event loop.
    std::thread waiter([&] {
        while (recorder.isStart())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stopped = true;
    });
    waiter.join();
    EXPECT_TRUE(stopped);

    Decoded d = decode(out);
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.videoCodec, "h264");
    EXPECT_TRUE(d.audioCodec.isEmpty());
    // One second at 15 frames per second, so 11 to 19 packets pass. The half second of preview
    // would add about 7 and break the limit.
    EXPECT_NEAR(d.videoPackets, 15, 4);
}

TEST_F(VideoRecorderTest, RestartedPreviewDoesNotRecordOverThePreviousFile)
{
    VideoRecorder recorder;
    recorder.configVideoDevice(testCamera());
    ASSERT_TRUE(recorder.start());
    const QString out = dir.filePath("take.mov");
    recorder.setOutputPath(out);
    pause(300);
    recorder.stop();
    ASSERT_TRUE(waitFor([&] { return !recorder.isStart(); }, 3000));
    ASSERT_TRUE(QFile::remove(out)); // handed over and filed elsewhere

    // This second run sets no output path, so it must stay a preview and not reuse the path of the
    // first.
    recorder.configVideoDevice(testCamera());
    ASSERT_TRUE(recorder.start());
    pause(400);
    recorder.stop();
    ASSERT_TRUE(waitFor([&] { return !recorder.isStart(); }, 3000));
    // Hidden files are listed too, so a leftover scratch file would also fail the test.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(VideoRecorderTest, CaptureViewShowsTheLivePicture)
{
    VideoRecorder recorder;
    CaptureView* view = recorder.captureView();
    ASSERT_NE(view, nullptr);
    // Asking again must give the same view, not a new one.
    EXPECT_EQ(recorder.captureView(), view);
    view->setPreservesAspectRatio(true);
    // A 4:3 picture 100 high is about 133 wide, which leaves bars of about 33 on each side. So x =
    // 5 lies in a bar, and 40 to 155 lies inside the picture.
    view->resize(200, 100);
    recorder.configVideoDevice(testCamera());
    ASSERT_TRUE(recorder.start());
    ASSERT_TRUE(waitFor([&] { return !recorder.previewImage().isNull(); }, 3000));
    // Gives the view time to take up the picture before it is grabbed.
    pause(100);
    const QImage shot = view->grab().toImage();
    // Letterboxed: the picture fills the middle, black bars the sides.
    EXPECT_EQ(QColor(shot.pixel(5, 50)), QColor(Qt::black));
    bool coloured = false;
    // One pixel that is not black is enough, since the test picture may have black parts of its
    // own.
    for (int x = 40; x < 160 && !coloured; x += 5)
        coloured = QColor(shot.pixel(x, 50)) != QColor(Qt::black);
    EXPECT_TRUE(coloured);
    recorder.stop();
}

TEST_F(VideoRecorderTest, WithoutACameraNothingStarts)
{
    VideoRecorder recorder;
    EXPECT_FALSE(recorder.start());
    EXPECT_FALSE(recorder.isStart());
    // Configuring reports nothing here; the missing camera shows only when start() fails.
    recorder.configVideoDevice(VideoDevice{"Broken", "v4l2", "/dev/no-such-camera"});
    EXPECT_FALSE(recorder.start());
    EXPECT_FALSE(recorder.isStart());
    // With a real camera attached the list may have entries, so it is checked only without one.
    if (!hasHardware("/dev/video0")) {
        EXPECT_TRUE(recorder.videoInputDevices().empty());
    }
}

} // namespace
