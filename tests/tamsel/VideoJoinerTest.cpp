/*
 * Checks the joiner from end to end. Tests write small WAV or movie files into a temporary folder,
 * hand them to a VideoJoiner with join, name the output with setPath, run exportMovie and decode
 * the result to measure its length, codecs and loudness. Expected levels follow from the generated
 * tones, since a sine of amplitude A has an RMS of A / sqrt(2). AAC output is compared with
 * tolerances, lossless output sample by sample, and the failure tests look at what is left in the
 * folder.
 */
#include "MediaFixtures.h"

#include "tamsel/VideoJoiner.h"

#include <algorithm>
#include <cmath>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

using namespace fixtures;

namespace {

constexpr int kRate = 44100;
// A range of zero length stands for the whole file: 1 s tones joined with it give their full
// second in the mix.
const QTTimeRange kWhole = QTMakeTimeRange(QTZeroTime, QTZeroTime);

QTTime at(double s)
{
    return QTMakeTimeWithTimeInterval(s);
}

// Each test gets a new fixture and so an empty folder of its own, which the tests that count
// leftover files rely on.
class VideoJoinerTest : public ::testing::Test {
protected:
    QString file(const QString& name) const { return dir.filePath(name); }
    // A mono tone at 44.1 kHz, or a stereo one at another rate, to exercise resampling.
    QString tone(const QString& name, double seconds, double freq, double amp, int rate = kRate, int channels = 1)
    {
        // Every channel holds the same wave, so left and right can be held to one expected level.
        std::vector<std::vector<float>> ch(static_cast<size_t>(channels), sine(rate, seconds, freq, amp));
        writeWav(file(name), rate, ch);
        return file(name);
    }
    QTemporaryDir dir;
};

TEST_F(VideoJoinerTest, PlacesPiecesAtTheirTimesAndSumsOverlaps)
{
    const QString a = tone("a.wav", 1.0, 440, 0.25);            // mono, 0 .. 1 s
    const QString b = tone("b.wav", 1.0, 1000, 0.25, 48000, 2); // stereo 48 kHz, 0.5 .. 1.5 s
    VideoJoiner joiner;
    joiner.join(a, 0, kWhole, at(0));
    joiner.join(b, 0, kWhole, at(0.5));
    EXPECT_EQ(joiner.tracks().size(), 2u);
    joiner.setPath(file("mix.m4a"));
    ASSERT_TRUE(joiner.exportMovie());
    EXPECT_DOUBLE_EQ(joiner.progress(), 1.0);

    Decoded d = decode(file("mix.m4a"));
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.audioCodec, "aac");
    EXPECT_EQ(d.sampleRate, 44100);
    EXPECT_EQ(d.channels, 2);
    EXPECT_TRUE(d.videoCodec.isEmpty());
    // The second piece ends at 0.5 + 1.0 = 1.5 s. The tolerance of 0.03 s is 1323 samples, a
    // little more than one AAC frame of 1024.
    EXPECT_NEAR(static_cast<double>(d.left.size()) / kRate, 1.5, 0.03);

    // 0.25 / 1.414 is about 0.177, and two such tones together give sqrt(0.177² + 0.177²) = 0.25.
    const double one = 0.25 / std::sqrt(2.0);
    const double both = std::sqrt(2.0) * one; // two tones of other frequencies add in power
    // Each window stays 0.1 s away from the places where a piece starts or ends, so the coder's
    // smearing there doesn't disturb the level.
    struct Window {
        double from, to, expected;
    } windows[] = {
        {0.1, 0.4, one},  // a alone, mono spread to both sides at full level
        {0.6, 0.9, both}, // the overlap
        {1.1, 1.4, one},  // b alone
    };
    for (const auto& w : windows) {
        EXPECT_NEAR(rms(d.left, kRate, w.from, w.to), w.expected, 0.02) << w.from;
        EXPECT_NEAR(rms(d.right, kRate, w.from, w.to), w.expected, 0.02) << w.from;
    }
}

TEST_F(VideoJoinerTest, TakesTheRangeAndLeavesSilenceBeforeAPiece)
{
    // 0.5 s of silence, then a tone: the range picks 0.3 s of the tone.
    writeWav(file("src.wav"), kRate, {concat(silence(kRate, 0.5), sine(kRate, 0.5, 440, 0.5))});
    VideoJoiner joiner;
    // The range starts where the tone does and lasts 0.3 s, so placed at 0.4 it ends at 0.7 s. Had
    // the range been ignored, the leading silence would push the tone to 0.9 s.
    joiner.join(file("src.wav"), 0, QTMakeTimeRange(at(0.5), at(0.3)), at(0.4));
    joiner.setPath(file("out.mov"));
    ASSERT_TRUE(joiner.exportMovie());

    Decoded d = decode(file("out.mov"));
    EXPECT_NEAR(static_cast<double>(d.left.size()) / kRate, 0.7, 0.03);
    EXPECT_LT(rms(d.left, kRate, 0.0, 0.35), 0.01);
    EXPECT_NEAR(rms(d.left, kRate, 0.45, 0.65), 0.5 / std::sqrt(2.0), 0.03);
    // A sound-only join into a movie adds no picture.
    EXPECT_TRUE(d.videoCodec.isEmpty());
}

TEST_F(VideoJoinerTest, ClampsAnOverloadedSum)
{
    const QString loud = tone("loud.wav", 0.5, 440, 0.8);
    VideoJoiner joiner;
    joiner.join(loud, 0, kWhole, at(0));
    // The same file at the same time is in phase with itself, so amplitudes add directly: 0.8 +
    // 0.8 = 1.6.
    joiner.join(loud, 0, kWhole, at(0));
    joiner.setPath(file("clip.m4a"));
    ASSERT_TRUE(joiner.exportMovie());
    Decoded d = decode(file("clip.m4a"));
    // Unclamped the sum would peak at 1.6; the coder may overshoot the clamp a little.
    EXPECT_LT(peak(d.left, kRate, 0.05, 0.45), 1.15);
    // One copy alone would peak at 0.8, so this bound shows that both were summed.
    EXPECT_GT(peak(d.left, kRate, 0.05, 0.45), 0.9);
}

TEST_F(VideoJoinerTest, LosslessSoundKeepsTheMixSampleForSample)
{
    // Scratch mixes are encoded again later: they must come back as the clamped sum itself.
    const QString a = tone("a.wav", 0.5, 440, 0.6);
    const std::vector<float> wave = sine(kRate, 0.5, 440, 0.6);
    for (const char* name : {"lossless.m4a", "lossless.mov"}) {
        VideoJoiner joiner;
        joiner.setSoundCodec(tamsel::SoundCodec::Alac);
        joiner.join(a, 0, kWhole, at(0));
        // The shift of 0.25 s is 110 whole periods of 440 Hz, so the copies overlap in phase and
        // reach 0.6 + 0.6 = 1.2, which makes the clamp part of the test.
        joiner.join(a, 0, kWhole, at(0.25));
        joiner.setPath(file(name));
        ASSERT_TRUE(joiner.exportMovie()) << name;
        Decoded d = decode(file(name));
        EXPECT_EQ(d.audioCodec, "alac") << name;
        ASSERT_NEAR(static_cast<double>(d.left.size()) / kRate, 0.75, 0.01) << name;
        // n is 22050 samples and half is 11025, the second copy's offset of 0.25 s. The sum
        // therefore runs over 33075 samples.
        const size_t n = wave.size(), half = n / 2;
        // Hides the file's at() from here on, so the joins above still use the one that makes a
        // QTTime. Past the end of the wave it gives 0.
        const auto at = [&](size_t i) { return i < n ? wave[i] : 0.0f; };
        double worst = 0;
        for (size_t i = 0; i < d.left.size() && i < n + half; ++i) {
            // The test against half comes before the subtraction because size_t would wrap below
            // zero.
            const float want = std::clamp(at(i) + (i >= half ? at(i - half) : 0.0f), -1.0f, 1.0f);
            worst = std::max(worst, std::abs(static_cast<double>(d.left[i]) - want));
        }
        // Two steps of a 16-bit sample, about 0.00006: room for rounding, but far too little for a
        // lossy coder.
        EXPECT_LT(worst, 2.0 / 32768) << name;
    }
}

TEST_F(VideoJoinerTest, SkipsUnreadableFilesAndKeepsTheRest)
{
    QFile junk(file("junk.m4a"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is not a media file at all");
    junk.close();
    const QString good = tone("good.wav", 0.5, 440, 0.3);

    VideoJoiner joiner;
    // The bad files are placed at 3 and 5 s, well after the good one, so if either took up time
    // the length would be far from 0.25 + 0.5 = 0.75 s.
    joiner.join(file("junk.m4a"), 0, kWhole, at(3));
    joiner.join(file("missing.wav"), 0, kWhole, at(5));
    joiner.join(good, 0, kWhole, at(0.25));
    joiner.setPath(file("out.m4a"));
    ASSERT_TRUE(joiner.exportMovie());
    Decoded d = decode(file("out.m4a"));
    EXPECT_NEAR(static_cast<double>(d.left.size()) / kRate, 0.75, 0.03);
}

TEST_F(VideoJoinerTest, FailsCleanlyWithNothingWritten)
{
    const QString good = tone("good.wav", 0.2, 440, 0.3);
    struct Case {
        const char* name;
        QString out;
        bool withInput;
    };
    const Case cases[] = {
        {"missing folder", file("no/such/folder/out.m4a"), true},
        {"no path", QString(), true},
        {"nothing readable", file("empty.m4a"), false},
    };
    for (const auto& c : cases) {
        VideoJoiner joiner;
        // The last case joins only a file that doesn't exist, so its output path is valid and the
        // lack of input alone must make the export fail.
        joiner.join(c.withInput ? good : file("missing.wav"), 0, kWhole, at(0));
        joiner.setPath(c.out);
        EXPECT_FALSE(joiner.exportMovie()) << c.name;
        if (!c.out.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(c.out)) << c.name;
        }
    }
    // No scratch file is left behind either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(VideoJoinerTest, ReadOnlyFolderFails)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes anywhere";
    const QString good = tone("good.wav", 0.2, 440, 0.3);
    QDir(dir.path()).mkdir("ro");
    // Without write permission the folder can be entered but no file can be created in it.
    QFile::setPermissions(file("ro"), QFile::ReadOwner | QFile::ExeOwner);
    VideoJoiner joiner;
    joiner.join(good, 0, kWhole, at(0));
    joiner.setPath(file("ro/out.m4a"));
    EXPECT_FALSE(joiner.exportMovie());
    // Write permission comes back so that the temporary folder can be removed with whatever is in
    // it.
    QFile::setPermissions(file("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(VideoJoinerTest, CancelledExportWritesNothing)
{
    // Long enough that the export is still running when the other thread sees 5 %.
    const QString longTone = tone("long.wav", 30.0, 440, 0.3);
    VideoJoiner joiner;
    joiner.join(longTone, 0, kWhole, at(0));
    joiner.setPath(file("out.m4a"));
    // exportMovie keeps this thread busy until it ends, so the cancel has to come from another
    // one. Waiting for some progress makes sure that a running export is cancelled, not one that
    // has yet to start.
    std::thread canceller([&] {
        while (joiner.progress() < 0.05)
            std::this_thread::yield();
        joiner.cancel();
    });
    EXPECT_FALSE(joiner.exportMovie());
    // A std::thread destroyed while still joinable ends the program, and the thread uses joiner by
    // reference.
    canceller.join();
    EXPECT_FALSE(QFileInfo::exists(file("out.m4a")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(VideoJoinerTest, JoinsACameraPictureWithItsSound)
{
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=15:duration=1", "-c:v", "libx264",
                           "-pix_fmt", "yuv420p", file("picture.mov")}));
    const QString sound = tone("sound.m4a.wav", 0.8, 440, 0.3);
    VideoJoiner joiner;
    joiner.setPath(file("joined.mov"));
    // Track 0 takes the sound alone in the other tests; without a track number the picture comes
    // along as well.
    joiner.join(file("picture.mov"), std::nullopt, kWhole, QTZeroTime);
    joiner.join(sound, std::nullopt, kWhole, QTZeroTime);
    ASSERT_TRUE(joiner.exportMovie());

    Decoded d = decode(file("joined.mov"));
    EXPECT_EQ(d.videoCodec, "h264");
    // One second at 15 frames a second, one packet for each frame.
    EXPECT_EQ(d.videoPackets, 15);
    EXPECT_EQ(d.audioCodec, "aac");
    // The sound is carried to the picture's end.
    EXPECT_NEAR(static_cast<double>(d.left.size()) / kRate, 1.0, 0.05);
    EXPECT_NEAR(rms(d.left, kRate, 0.1, 0.7), 0.3 / std::sqrt(2.0), 0.03);
    // The tone stops at 0.8 s, so this window lies in the silence that fills up the picture's last
    // 0.2 s.
    EXPECT_LT(rms(d.left, kRate, 0.85, 0.95), 0.01);
}

TEST_F(VideoJoinerTest, FillerResourceIsASilentSoundTrack)
{
    const QString filler = QStringLiteral(STUDIO_GENERATED_RESOURCE_DIR) + "/black_fill_movie_start.mov";
    ASSERT_TRUE(QFileInfo::exists(filler));
    Decoded d = decode(filler);
    EXPECT_EQ(d.audioCodec, "aac");
    EXPECT_EQ(d.sampleRate, 44100);
    EXPECT_EQ(d.channels, 2);
    EXPECT_GT(d.left.size(), 0u);
    EXPECT_LT(peak(d.left, kRate, 0, 1), 1e-4);

    // Joined as a mix joins it (track 0, whole file, at 0), it gives the mix a start at 0 and
    // adds no picture to a sound file.
    const QString late = tone("late.wav", 0.5, 440, 0.3);
    VideoJoiner joiner;
    // The late tone sets the length, 2 + 0.5 = 2.5 s, and it is joined before the filler although
    // it plays after it.
    joiner.join(late, 0, kWhole, at(2));
    joiner.join(filler, 0, kWhole, QTZeroTime);
    joiner.setPath(file("mix.m4a"));
    ASSERT_TRUE(joiner.exportMovie());
    Decoded m = decode(file("mix.m4a"));
    EXPECT_TRUE(m.videoCodec.isEmpty());
    EXPECT_NEAR(static_cast<double>(m.left.size()) / kRate, 2.5, 0.03);
    EXPECT_NEAR(rms(m.left, kRate, 2.1, 2.4), 0.3 / std::sqrt(2.0), 0.03);
}

} // namespace
