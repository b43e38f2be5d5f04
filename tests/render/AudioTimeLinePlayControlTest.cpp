// The audio track player: where an item starts playing, looping its used part, gaps and the
// next item.
#include "PlayerFakes.h"

#include "corvix/CXFFMovie.h"
#include "render/AudioTimeLinePlayControl.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace playerfakes;

namespace {

struct StateDelegate : AudioTimeLinePlayControlDelegate {
    int state = 0;
    int playState() const override { return state; }
};

struct AudioTimeLinePlayControlTest : ::testing::Test {
    QTemporaryDir dir;
    QString toneA, toneB;
    FakeMusicTrack track;
    StateDelegate clock;
    AudioTimeLinePlayControl player;

    void SetUp() override
    {
        CXFFMovie::setUseNullAudioSink(true);
        toneA = QDir(dir.path()).filePath("a.wav");
        toneB = QDir(dir.path()).filePath("b.wav");
        ASSERT_TRUE(writeToneWav(toneA, 14) && writeToneWav(toneB, 3));
        player.setMusicLineViewController(&track);
        player.setDelegate(&clock);
    }
    float position() const { return player.audioPlayControl()->playTime(); }
};

TEST_F(AudioTimeLinePlayControlTest, SeekStartsInsideTheRepeatedUsedPart)
{
    // 25 s on the timeline from 5 s; the used part is 2..12 s of the file.
    track.items.push_back(makeMusicItem(toneA, 5, 30, 2, 12));
    player.seekPlayTime(26); // 21 s in: the third pass, 1 s into it
    EXPECT_EQ(player.currentMusicItem(), track.items[0]);
    EXPECT_NEAR(position(), 3.1, 1e-3);
    EXPECT_FALSE(player.audioPlayControl()->isPlay()) << "not playing while the preview is paused";
    EXPECT_EQ(player.audioPlayControl()->trimLeft(), 2'000'000);
}

TEST_F(AudioTimeLinePlayControlTest, FilePositionTable)
{
    struct Case {
        float start, end, trimStart, trimEnd, t;
        double position;
    };
    const Case cases[] = {
        {5, 30, 2, 12, 5, 2},                       // the item's start is the left trim
        {5, 30, 2, 12, 15, 2},                      // a whole pass later: the left trim again
        {5, 30, 2, 12, 26, 3}, {0, 10, 4, 4, 7, 4}, // no used part: the left trim
        {0, 10, 4, 3, 7, 4},                        // a negative used part too
    };
    for (const Case& c : cases) {
        const auto item = makeMusicItem(toneA, c.start, c.end, c.trimStart, c.trimEnd);
        EXPECT_NEAR(AudioTimeLinePlayControl::filePositionForTime(*item, c.t), c.position, 1e-4) << "t = " << c.t;
    }
}

TEST_F(AudioTimeLinePlayControlTest, UsedPartRepeatsWithinTheItem)
{
    track.items.push_back(makeMusicItem(toneA, 0, 60, 2, 12));
    player.seekPlayTime(1);
    EXPECT_NEAR(position(), 3.1, 1e-3);
    player.flushPlaySource(1.5f);
    EXPECT_NEAR(position(), 3.1, 1e-3) << "inside the used part the player runs freely";
    player.audioPlayControl()->setAudioPlayTime(11.95f); // past 2 + 10 - 0.1
    player.flushPlaySource(11);
    EXPECT_NEAR(position(), 2.1, 1e-3);
}

TEST_F(AudioTimeLinePlayControlTest, GapPausesAndTheNextItemPlaysFromItsOwnPosition)
{
    track.items.push_back(makeMusicItem(toneA, 0, 4, 0, 14));
    track.items.push_back(makeMusicItem(toneB, 6, 9, 1, 3));
    clock.state = 1;
    player.seekPlayTime(0);
    EXPECT_TRUE(player.audioPlayControl()->isPlay());
    player.flushPlaySource(5); // the gap
    EXPECT_FALSE(player.audioPlayControl()->isPlay());
    EXPECT_EQ(player.currentMusicItem(), nullptr);
    player.flushPlaySource(7.5f); // 1.5 s into the second item, whose used part is 2 s long
    EXPECT_EQ(player.currentMusicItem(), track.items[1]);
    EXPECT_TRUE(player.audioPlayControl()->isPlay());
    EXPECT_NEAR(player.audioPlayControl()->audioLength(), 3.0, 0.05) << "the second item's file";
    EXPECT_NEAR(position(), 2.6, 0.3) << "playing: the sink may have taken a buffer already";
    player.stop();
    EXPECT_EQ(player.currentMusicItem(), nullptr);
    EXPECT_EQ(player.audioPlayControl()->audio(), nullptr);
}

TEST_F(AudioTimeLinePlayControlTest, NoItemUnderTheTimeLeavesThePlayerAsItWas)
{
    track.items.push_back(makeMusicItem(toneA, 2, 4, 0, 14));
    player.seekPlayTime(3);
    const auto current = player.currentMusicItem();
    player.seekPlayTime(10);
    EXPECT_EQ(player.currentMusicItem(), current);
    AudioTimeLinePlayControl unbound;
    unbound.seekPlayTime(3);
    unbound.flushPlaySource(3);
    EXPECT_EQ(unbound.currentMusicItem(), nullptr);
    EXPECT_EQ(unbound.playState(), 0);
}

} // namespace
