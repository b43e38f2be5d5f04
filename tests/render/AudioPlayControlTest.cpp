// The one-file audio player: gains from fades and volume, ticks stored from seconds, files
// without sound, the reports to its delegate and the end of the file.
#include "PlayerFakes.h"

#include "support/TestSupport.h"
#include "support/fakes/FakeItemEditors.h"

#include "corvix/CXFFMovie.h"
#include "corvix/CXFormat.h"
#include "render/AudioPlayControl.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

using namespace playerfakes;

namespace {

// The constructor writes all files and `ok` tells whether every step worked; the chain stops at
// the first failure.
struct AudioFiles {
    QTemporaryDir dir;
    QString tone;    // 4 s
    QString blip;    // 0.3 s
    QString picture; // no sound
    bool ok = false;
    AudioFiles()
    {
        tone = QDir(dir.path()).filePath("tone.wav");
        blip = QDir(dir.path()).filePath("blip.wav");
        picture = QDir(dir.path()).filePath("still.png");
        ok = dir.isValid() && writeToneWav(tone, 4) && writeToneWav(blip, 0.3) && writePicture(picture);
    }
};

// The files are made on the first call and shared by all tests until the program ends, so tests
// must only read them.
AudioFiles& files()
{
    static AudioFiles f;
    return f;
}

// The cast drops the fraction, the same truncation the tests expect from the player.
int64_t ticks(double seconds)
{
    return int64_t(seconds * double(cx_default_time_base()));
}

struct AudioPlayControlTest : ::testing::Test {
    void SetUp() override
    {
        // A fatal failure in `SetUp` keeps the test body from running, so no test works with files
        // that were not written.
        ASSERT_TRUE(files().ok);
        CXFFMovie::setUseNullAudioSink(true);
    }
};

// No file is opened, since the gain depends only on the stored times and the volume. In the first
// case 1 s of a 2 s fade-in gives 0.5, times 0.8 makes 0.4. In the overlap case the fade-out alone
// gives (10 - 5) / 6 = 0.8333, where a product of both fades would give 0.694.
TEST_F(AudioPlayControlTest, GainFollowsFadesAndVolume)
{
    AudioPlayControl player;
    struct Case {
        float trimLeft, fadeIn, trimRight, fadeOut, volume;
        double at, gain;
    };
    const Case cases[] = {
        {0, 2, 10, 0, 0.8f, 1.0, 0.4},      // half-way through the fade-in
        {2, 2, 10, 0, 0.8f, 3.0, 0.4},      // the fade-in counts from the left trim
        {0, 0, 10, 0, 1.5f, 5.0, 1.0},      // a volume above 1 plays at 1
        {0, 0, 10, 4, 1.0f, 9.0, 0.25},     // 1 s before the right trim in a 4 s fade-out
        {0, 6, 10, 6, 1.0f, 5.0, 0.833333}, // where both fades overlap the fade-out wins
        {2, 2, 10, 0, 0.8f, 1.0, 0.8},      // before the left trim: the volume
        {0, 0, 10, 2, 0.8f, 11.0, 0.8},     // past the right trim: the volume
        {0, 0, 10, 0, -1.0f, 5.0, 0.0},     // never below 0
    };
    for (const Case& c : cases) {
        player.setTrimLeftTime(c.trimLeft, c.fadeIn, c.trimRight, c.fadeOut, c.volume);
        EXPECT_NEAR(player.gainAtTime(ticks(c.at)), c.gain, 1e-5) << "at " << c.at << " s, fade-in " << c.fadeIn;
    }
}

TEST_F(AudioPlayControlTest, GainIsSetAsThePlayingVolumeAtTheCurrentPosition)
{
    AudioPlayControl player;
    ASSERT_TRUE(player.openFilePath(files().tone));
    player.setTrimLeftTime(0, 2, 4, 0, 0.8f);
    // The position has to be set before the volume is updated, because the fade is taken at the
    // current position: 1 s into a 2 s fade at 0.8 gives 0.4.
    player.setAudioPlayTime(1);
    player.updatePlayerVolume();
    EXPECT_NEAR(player.audio()->playVolume(), 0.4, 1e-4);
}

TEST_F(AudioPlayControlTest, TimesAreTruncatedToTicksAndNonNumbersGiveNoTicks)
{
    AudioPlayControl player;
    player.setTrimLeftTime(1.5f, 0.25f, 3.0000005f, 2, 1);
    EXPECT_EQ(player.trimLeft(), ticks(1.5));
    EXPECT_EQ(player.fadeIn(), ticks(0.25));
    // The expected value starts from the same float widened to double, as 3.0000005 has no exact
    // float form.
    EXPECT_EQ(player.trimRight(), ticks(double(3.0000005f)));
    EXPECT_EQ(player.fadeOut(), ticks(2));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN and both infinities become 0 ticks, while 1e30 is finite but beyond the 64-bit range and
    // ends at the largest value. A plain cast of such numbers would be undefined in C++.
    player.setTrimLeftTime(nan, inf, -inf, 1e30f, nan);
    EXPECT_EQ(player.trimLeft(), 0);
    EXPECT_EQ(player.fadeIn(), 0);
    EXPECT_EQ(player.trimRight(), 0);
    EXPECT_EQ(player.fadeOut(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(player.gainAtTime(ticks(1)), 0.0f) << "a volume that is not a number plays silent";
}

TEST_F(AudioPlayControlTest, LengthOfFiles)
{
    EXPECT_NEAR(AudioPlayControl::getAudioLength(files().tone), 4.0, 0.05);
    // Both a file without sound and a missing file give -1, which cannot be mistaken for a length.
    EXPECT_EQ(AudioPlayControl::getAudioLength(files().picture), -1);
    EXPECT_EQ(AudioPlayControl::getAudioLength(files().dir.filePath("missing.wav")), -1);
}

TEST_F(AudioPlayControlTest, AFileWithoutSoundIsNotKeptAndTheOldOneIsClosed)
{
    AudioPlayControl player;
    ASSERT_TRUE(player.openFilePath(files().tone));
    EXPECT_NEAR(player.audioLength(), 4.0, 0.05);
    // A failed open also drops the tone opened before, so the player ends up with no audio rather
    // than the old one.
    EXPECT_FALSE(player.openFilePath(files().picture));
    EXPECT_EQ(player.audio(), nullptr);
    EXPECT_EQ(player.audioLength(), 0);
    // Without a file everything is a no-op.
    player.play();
    player.setAudioPlayTime(1);
    EXPECT_FALSE(player.isPlay());
    EXPECT_EQ(player.playTime(), 0);
}

TEST_F(AudioPlayControlTest, SeekReportsTimeAndLength)
{
    // The editor is declared before the player and so is destroyed after it; the delegate pointer
    // stays valid for the player's whole life.
    fakes::FakeAudioEditor editor;
    AudioPlayControl player;
    player.setDelegate(&editor);
    ASSERT_TRUE(player.openFilePath(files().tone));
    player.setAudioPlayTime(2.5f);
    // One seek makes exactly one report, a pair of position and length in seconds.
    ASSERT_EQ(editor.playTimes.size(), 1u);
    EXPECT_NEAR(editor.playTimes[0].first, 2.5, 1e-3);
    EXPECT_NEAR(editor.playTimes[0].second, 4.0, 0.05);
}

TEST_F(AudioPlayControlTest, PlayingPastTheEndPausesAndTellsTheDelegate)
{
    fakes::FakeAudioEditor editor;
    AudioPlayControl player;
    player.setDelegate(&editor);
    ASSERT_TRUE(player.openFilePath(files().blip));
    player.play();
    EXPECT_TRUE(player.isPlay());
    // The end is reached in real playing time, so the test waits for the report instead of
    // checking straight after `play`.
    ASSERT_TRUE(testsupport::waitFor([&] { return editor.log.count("playEndForAudio") > 0; }, 5000));
    EXPECT_FALSE(player.isPlay());
    EXPECT_GT(editor.playTimes.size(), 1u) << "positions are reported while it plays";
    // The end of the file only pauses; `stop` is what must leave the player without audio.
    player.stop();
    EXPECT_EQ(player.audio(), nullptr);
}

} // namespace
