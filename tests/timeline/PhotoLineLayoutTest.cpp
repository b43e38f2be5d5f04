// The photo track's layout, its time axis and the widths of its tiles, without widgets.
#include "TimelineTestSupport.h"

#include "model/Globals.h"
#include "timeline/PhotoLineModel.h"
#include "timeline/TimelineItemNeighbours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace timelinetest;

namespace {

// One row of the layout table. widths, transitions and expectedX are read by the same index, so
// they must be equally long; x values are pixels on the track, and expectedLength is the right
// edge of the last entry.
struct LayoutCase {
    const char* name;
    std::vector<double> widths;
    std::vector<double> transitions; // per entry, 0 for none
    std::vector<double> expectedX;
    double expectedTransitionX; // of the last entry with a transition, -1 for none
    double expectedLength;
};

// gtest builds a new fixture for each test, so entries never carry over from one test to another.
// Tests that loop over cases inside one body must empty the track themselves.
class PhotoLineLayoutTest : public ::testing::Test {
protected:
    FolderScope folders;
    PhotoLineModel track;

    // The index -1 appends, so the order of the add calls is the order on the track. No layout
    // happens here that the tests rely on: they call layoutEntries before they read frames.
    void add(const std::shared_ptr<PhotoTemplateModel>& entry) { track.insertTemplateItems({entry}, -1, nullptr); }
};

} // namespace

TEST_F(PhotoLineLayoutTest, EntriesStandFromFourWithGapsAndTransitionTiles)
{
    // Entries start at 4 with 10 between them: 4 + 70 + 10 = 84, then 84 + 140 + 10 = 234, and the
    // length is 234 + 80 = 314. A transition replaces the gap of 10 with 3, a tile of 28 and 3
    // more: 74 + 3 = 77 for the tile, 77 + 28 + 3 = 108 for the entry. A first entry with a
    // transition has its tile at 4 and stands at 4 + 28 + 3 = 35. The width 28.7 counts as 28,
    // giving 4 + 28 + 10 = 42.
    const LayoutCase cases[] = {
        {"three plain entries", {70, 140, 80}, {0, 0, 0}, {4, 84, 234}, -1, 314},
        {"a transition before the second", {70, 140}, {0, 1}, {4, 108}, 77, 248},
        {"a transition before the first", {70}, {1}, {35}, 4, 105},
        {"a fractional width is cut", {28.7, 70}, {0, 0}, {4, 42}, -1, 112},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        track.clearAllData();
        for (std::size_t i = 0; i < c.widths.size(); ++i)
            add(entryOfWidth(c.widths[i], c.transitions[i]));
        // The return value lists the entries the layout threw out. Here it must be empty, or the
        // index loops below would run past the end of the track's list.
        EXPECT_TRUE(track.layoutEntries().empty());
        for (std::size_t i = 0; i < c.expectedX.size(); ++i)
            EXPECT_DOUBLE_EQ(track.aryTemplateItems()[i]->frame().origin.x, c.expectedX[i]) << "entry " << i;
        // An entry without a transition still owns a transition tile; it is hidden, not null,
        // which is why the pointer is used here without a test.
        for (std::size_t i = 0; i < c.widths.size(); ++i)
            EXPECT_EQ(track.aryTemplateItems()[i]->transitionViewItem()->isHidden(), c.transitions[i] == 0);
        // Reading back() is enough because the table puts a transition on the last entry whenever
        // it has one. A row with a transition further forward would need another lookup.
        if (c.expectedTransitionX >= 0) {
            const auto& last = track.aryTemplateItems().back();
            EXPECT_DOUBLE_EQ(last->transitionViewItem()->frame().origin.x, c.expectedTransitionX);
            EXPECT_DOUBLE_EQ(last->transitionViewItem()->frame().origin.y, (track.trackHeight() - 28) / 2);
        }
        EXPECT_FLOAT_EQ(track.getPhotoLinePixelLength(), c.expectedLength);
    }
}

TEST_F(PhotoLineLayoutTest, EntriesWithoutTilesLeaveAtTheNextLayout)
{
    auto a = singleEntry(photoItem(3));
    auto empty = std::make_shared<PhotoTemplateModel>();
    auto b = singleEntry(photoItem(3));
    track.insertTemplateItems({a, empty, b}, -1, nullptr);
    // The entry between a and b has no tiles, so the layout removes it and hands it back to the
    // caller. It must leave neither a width nor a second gap: b stands at 4 + 74 + 10 = 88, right
    // behind a.
    const auto removed = track.layoutEntries();
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed.front(), empty);
    ASSERT_EQ(track.aryTemplateItems().size(), 2u);
    EXPECT_DOUBLE_EQ(b->frame().origin.x, 4 + 74 + 10);
}

TEST_F(PhotoLineLayoutTest, TimeAxisOfTwoEntries)
{
    add(singleEntry(photoItem(4)));
    add(singleEntry(photoItem(3)));
    track.layoutEntries();
    // Time lookups go to a published snapshot, not to the live list, so the layout has to be
    // finished and published before snapshot() is asked.
    track.publishSnapshot();
    const auto snap = track.snapshot();
    const auto& first = track.aryTemplateItems()[0];
    const auto& second = track.aryTemplateItems()[1];

    // An entry owns its end time but not its start: 4.0 is still the first entry at local time 4,
    // while 4.5 is the second at 4.5 - 4 = 0.5. Past the total of 7 s there is no entry and the
    // local time is 0.
    EXPECT_EQ(snap->entryForTime(4.0f), first->playData_());
    EXPECT_FLOAT_EQ(snap->localTime(4.0f), 4.0f);
    EXPECT_EQ(snap->entryForTime(4.5f), second->playData_());
    EXPECT_FLOAT_EQ(snap->localTime(4.5f), 0.5f);
    EXPECT_TRUE(snap->entryForTime(7.5f).isNull());
    EXPECT_EQ(snap->localTime(7.5f), 0.0f);
    // Comparisons with NaN are false, so a search that only tests for "past the end" could let it
    // through. It must end up with no entry.
    EXPECT_TRUE(snap->entryForTime(std::numeric_limits<float>::quiet_NaN()).isNull());
    EXPECT_TRUE(snap->previous(snap->entryForTime(1)).isNull());
    EXPECT_EQ(snap->previous(second->playData_()), first->playData_());

    const float rightEdge = static_cast<float>(second->frame().origin.x + second->frame().size.width);
    // Both conversions are held to the track's ends: 10 s is past the 7 s of content and gives the
    // last right edge, and a pixel 50 beyond that edge gives 7 s. On the left, time 0 lies at
    // pixel 4 and pixel 0 still means time 0.
    EXPECT_FLOAT_EQ(track.getScalePixelForTime(10), rightEdge);
    EXPECT_FLOAT_EQ(track.getTimeForScalePixel(rightEdge + 50), 7.0f);
    EXPECT_FLOAT_EQ(track.getScalePixelForTime(0), 4.0f);
    EXPECT_FLOAT_EQ(track.getTimeForScalePixel(0), 0.0f);
    // Round trips inside each entry.
    for (float t : {1.0f, 3.9f, 5.5f, 6.9f})
        EXPECT_NEAR(track.getTimeForScalePixel(track.getScalePixelForTime(t)), t, 0.05) << t;
    // End times add up along the track: 4, then 4 + 3 = 7.
    EXPECT_EQ(track.endTimes(), (QList<double>{4, 7}));
    EXPECT_FLOAT_EQ(track.getPhotoLineTimeLength(), 7.0f);
}

TEST_F(PhotoLineLayoutTest, EmptyTrackAnswersZeroEverywhere)
{
    track.layoutEntries();
    track.publishSnapshot();
    // With no entries the answer is a plain 0, not the left margin of 4 that a filled track gives
    // for time 0.
    EXPECT_EQ(track.getScalePixelForTime(5), 0.0f);
    EXPECT_EQ(track.getTimeForScalePixel(100), 0.0f);
    EXPECT_TRUE(track.snapshot()->entryForTime(1).isNull());
    EXPECT_EQ(track.snapshot()->localTime(1), 0.0f);
    EXPECT_EQ(track.getPhotoLinePixelLength(), 0.0f);
    EXPECT_TRUE(track.endTimes().isEmpty());
    EXPECT_EQ(track.getInsertPhotoNumFromPointX(50), 0);
    // The preview keeps its fixed size and is black at its centre even with nothing to draw, so a
    // caller gets a usable image and not a null one.
    const QImage preview = track.projectImage();
    EXPECT_EQ(preview.size(), QSize(360, 50));
    EXPECT_EQ(preview.pixelColor(180, 25), QColor(Qt::black));
}

TEST_F(PhotoLineLayoutTest, SegmentMapsTimeThroughItsPhotoSlots)
{
    auto segment = segmentEntry({photoItem(3), photoItem(3), photoItem(3)}, 3, 1.5, 1.5);
    add(singleEntry(photoItem(3)));
    add(segment);
    track.layoutEntries();
    // Tiles inside a segment use the segment's own coordinates. They start at 4 and step by 70 + 2
    // = 72, and the last ends at 148 + 70 = 218, with 4 more up to the width of 222.
    const auto& tiles = segment->aryPhotoItems();
    ASSERT_EQ(tiles.size(), 3u);
    EXPECT_DOUBLE_EQ(tiles[0]->frame().origin.x, 4);
    EXPECT_DOUBLE_EQ(tiles[1]->frame().origin.x, 76);
    EXPECT_DOUBLE_EQ(tiles[2]->frame().origin.x, 148);
    EXPECT_DOUBLE_EQ(segment->frame().size.width, 222);
    EXPECT_FLOAT_EQ(segment->fShowDuration_(), 12);

    // The entry's own conversions mix two origins: time counts from the start of the segment,
    // while x is a position on the track. Half of the 12 s therefore lies at X + 222 / 2 = X +
    // 111, and 13 s is held to the right edge.
    const float X = static_cast<float>(segment->frame().origin.x);
    EXPECT_FLOAT_EQ(segment->getXPointForTime(6), X + 111);
    EXPECT_FLOAT_EQ(segment->getTimeForXPoint(X + 111), 6);
    EXPECT_FLOAT_EQ(segment->getXPointForTime(0), X);
    EXPECT_FLOAT_EQ(segment->getXPointForTime(12), X + 222);
    EXPECT_FLOAT_EQ(segment->getXPointForTime(13), X + 222);
    // Through the track: 3 s of the first entry, then the segment.
    EXPECT_FLOAT_EQ(track.getScalePixelForTime(9), X + 111);
    EXPECT_FLOAT_EQ(track.getTimeForScalePixel(X + 111), 9);
}

TEST_F(PhotoLineLayoutTest, TransitionPartMapsOntoItsTile)
{
    add(singleEntry(photoItem(3, 1)));
    track.layoutEntries();
    const auto& entry = track.aryTemplateItems().front();
    const Rect tile = entry->transitionViewItem()->frame();
    // The transition lasts 1 s on a tile 28 wide, so 0.5 s lies 14 pixels into it. An x left of
    // the tile is held to time 0.
    EXPECT_FLOAT_EQ(entry->getXPointForTime(0.5f), static_cast<float>(tile.origin.x + 14));
    EXPECT_FLOAT_EQ(entry->getTimeForXPoint(static_cast<float>(tile.origin.x + 14)), 0.5f);
    EXPECT_FLOAT_EQ(entry->getTimeForXPoint(0), 0.0f);
    // The end of the transition lies at the entry's left edge.
    EXPECT_FLOAT_EQ(entry->getTimeForXPoint(static_cast<float>(entry->frame().origin.x)), 1.0f);
}

TEST_F(PhotoLineLayoutTest, TileWidthsFollowShowTimeAndZoom)
{
    struct Case {
        double seconds;
        int cells;
        double width;
    };
    // A photo tile gets one cell of 70 for each 3 s begun: 3.0 s fits in one cell, 3.2 s needs
    // two, 10 s needs four. Zero and negative times give no cell at all.
    const Case cases[] = {{0, 0, 0},     {0.1, 1, 70}, {3.0, 1, 70}, {3.2, 2, 140},
                          {6.2, 3, 210}, {10, 4, 280}, {-5, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        PhotoItemModel tile;
        tile.flushShowForDuration(static_cast<float>(c.seconds));
        EXPECT_EQ(tile.showImageCount_(), c.cells);
        EXPECT_DOUBLE_EQ(tile.frame().size.width, c.width);
    }
    // Infinity and NaN count as no duration and give 0 cells, while a huge but finite duration is
    // held to kMaxCells. Converting such values to int unchecked would be undefined behaviour.
    EXPECT_EQ(PhotoItemModel::cellCountForDuration(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(PhotoItemModel::cellCountForDuration(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(PhotoItemModel::cellCountForDuration(1e12), PhotoItemModel::kMaxCells);

    FakeClips clips;
    auto clip = tileFor(clipItem(writeClipFile(folders.inputPath("clip.mov"))));
    clip->flushShowForDuration(12);
    // A clip's width does not follow its show time: 12 s gives 80, where a photo of that length
    // would take four cells, 280.
    EXPECT_DOUBLE_EQ(clip->frame().size.width, 80);
    // The zoom is a global that is read when a tile is flushed, so each tile is flushed again
    // after a change. At 0.4 the clip is 80 * 0.4 = 32 wide and the photo 70 * 0.4 = 28; 0.4f is
    // not exact, hence the tolerance.
    g_TimeLineRate = 0.4f;
    clip->flushShowForDuration(12);
    EXPECT_NEAR(clip->frame().size.width, 32, 1e-5);
    PhotoItemModel photo;
    photo.flushShowForDuration(3);
    EXPECT_NEAR(photo.frame().size.width, 28, 1e-5);
    g_TimeLineRate = std::numeric_limits<float>::quiet_NaN();
    photo.flushShowForDuration(3);
    EXPECT_DOUBLE_EQ(photo.frame().size.width, 70) << "a zoom that is not a number counts as 1";
}

TEST_F(PhotoLineLayoutTest, ZeroAndNonFiniteDurationsNeverDivideOrOverflow)
{
    // Each bad value goes into the timings of a single entry and of a segment at once, so the
    // total time of the track can be 0 or not a number when the conversions run.
    const double bad[] = {0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -3};
    for (double d : bad) {
        SCOPED_TRACE(d);
        track.clearAllData();
        auto segment = segmentEntry({photoItem(d), photoItem(d)}, d, d, d, d);
        add(singleEntry(photoItem(d, d)));
        add(segment);
        track.flushZoomValue();
        track.publishSnapshot();
        // Times before, at and beyond the start are tried, and t * 10 turns them into pixels from
        // -10 to 1000. A division by a zero duration or width would show up as infinity or NaN.
        for (float t : {-1.0f, 0.0f, 0.5f, 100.0f}) {
            EXPECT_TRUE(std::isfinite(track.getScalePixelForTime(t)));
            EXPECT_TRUE(std::isfinite(track.getTimeForScalePixel(t * 10)));
            EXPECT_TRUE(std::isfinite(segment->getXPointForTime(t)));
            EXPECT_TRUE(std::isfinite(segment->getTimeForXPoint(t * 10)));
            EXPECT_TRUE(std::isfinite(track.snapshot()->localTime(t)));
        }
        EXPECT_TRUE(std::isfinite(track.getPhotoLineTimeLength()));
    }
}

TEST_F(PhotoLineLayoutTest, InsertionIndexSplitsEntriesAtTheirMiddle)
{
    add(entryOfWidth(70));
    add(entryOfWidth(70, 1));
    track.layoutEntries();
    // First entry 4..74 (middle 39); the second from its tile at 77 to 178 (middle 127.5).
    EXPECT_EQ(track.getInsertPhotoNumFromPointX(39), 0);
    // The middle itself still belongs to the place before the entry: 39 and 127.5 give the lower
    // index, and just beyond them the index goes up by one.
    EXPECT_EQ(track.getInsertPhotoNumFromPointX(40), 1);
    EXPECT_EQ(track.getInsertPhotoNumFromPointX(127.5f), 1);
    EXPECT_EQ(track.getInsertPhotoNumFromPointX(128), 2);
}

TEST_F(PhotoLineLayoutTest, NeighbourEdgesForResizingItems)
{
    auto a = entryOfWidth(70), b = entryOfWidth(70), c = entryOfWidth(70);
    track.insertTemplateItems({a, b, c}, -1, nullptr);
    track.layoutEntries();
    const auto& order = track.aryTemplateItems();
    // The entries stand at 4..74, 84..154 and 164..234. The next neighbour answers with its left
    // edge, the previous one with its right edge, and -1 says there is no neighbour on that side.
    EXPECT_EQ(TimelineNeighbours::nextItemMixPointX(order, *a), 84.0f);
    EXPECT_EQ(TimelineNeighbours::nextItemMixPointX(order, *c), -1.0f) << "the last item";
    EXPECT_EQ(TimelineNeighbours::preItemMixPointX(order, *b), 74.0f);
    EXPECT_EQ(TimelineNeighbours::preItemMixPointX(order, *a), -1.0f);
    // With nobody to supply the neighbours the answer is 0, which is distinct from the -1 for an
    // item at the end of the row.
    TimelineItemNeighbours<PhotoTemplateModel> unanswered;
    EXPECT_EQ(unanswered.getNextItemMixPointX(*a), 0.0f);
}
