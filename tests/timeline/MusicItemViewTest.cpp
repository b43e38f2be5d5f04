// The audio item's view headless: resizing from the edge zones with its limits, group moves and
// the re-ordering drag they turn into, what it draws, and its context menu.
#include "AudioTrackTestSupport.h"

#include "appkit/DragSession.h"
#include "foundation/KeyedUnarchiver.h"
#include "timeline/MusicItemGesture.h"

#include "support/TestSupport.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace timelinetest;

namespace {

class MusicItemViewTest : public ::testing::Test {
protected:
    // Declared before scope, so the folders are still there while the track clears its data.
    FolderScope folders;
    AudioTrackScope scope;
    MusicLineViewController& track() { return *scope.track; }
};

// Presses at the local x, drags the pointer by dx on the track, lets go.
void gesture(MusicItemView* view, double localX, double dx)
{
    // Taken before the press, because the view moves during the drag and its origin would no
    // longer be the starting point.
    const double startX = view->frame().origin.x + localX;
    pressAt(view, localX);
    dragTo(view, startX + dx);
    releaseAt(view, startX + dx);
}

} // namespace

TEST_F(MusicItemViewTest, EdgeZonesOfSevenPixelsResizeAndTheMiddleMoves)
{
    using Zone = MusicItemGesture::Zone;
    // At a width of 100 the left zone is 0 up to but not including 7, and the right one starts at
    // 100 - 7 = 93.
    const Size size = makeSize(100, 32);
    const struct {
        double x;
        Zone zone;
    } cases[] = {{0, Zone::LeftResize}, {6.9, Zone::LeftResize}, {7, Zone::Move},
                 {92.9, Zone::Move},    {93, Zone::RightResize}, {99.9, Zone::RightResize}};
    for (const auto& c : cases)
        EXPECT_EQ(MusicItemGesture::zoneForPoint(size, makePoint(c.x, 16)), c.zone) << "x " << c.x;
}

TEST_F(MusicItemViewTest, ResizesKeepThirtyFivePixelsAndStopAtTheNeighbours)
{
    // a covers 4..104, b 200..300 and c 300..400. b touches c and has 96 px free before it.
    auto a = scope.addItem(4, 100), b = scope.addItem(200, 100), c = scope.addItem(300, 100);
    // Local x 98 lies in the right zone and 1 in the left. The expected frames come from the fixed
    // edge or the neighbour: 200 + 35 = 235, 300 - 35 = 265, a's end at 104, and for c, with
    // nothing after it, 400 + 700 = 1100.
    const struct {
        const char* what;
        std::shared_ptr<MusicItemModel> item;
        double localX, dx;
        const char* frame;
    } cases[] = {
        {"right edge pulled far left", b, 98, -500, "200..235"},
        {"right edge pushed into the next item", b, 98, +60, "200..300"},
        {"left edge pulled far right", b, 1, +500, "265..300"},
        {"left edge pushed into the item before", b, 1, -150, "104..300"},
        {"the last item stretches without limit", c, 98, +700, "300..1100"},
        {"the first item's left edge stops at 0", a, 1, -50, "0..104"},
    };
    for (const auto& k : cases) {
        const Rect before = k.item->frame();
        MusicItemView* view = scope.viewOf(k.item);
        ASSERT_NE(view, nullptr);
        const double startX = view->frame().origin.x + k.localX;
        // Pressed and dragged step by step instead of through gesture(), because the frame has to
        // be read before the release lays the track out again.
        pressAt(view, k.localX);
        dragTo(view, startX + k.dx);
        const Rect f = k.item->frame();
        EXPECT_EQ(QStringLiteral("%1..%2").arg(f.origin.x).arg(f.origin.x + f.size.width), QString(k.frame)) << k.what;
        EXPECT_EQ(view->frame().origin.x, f.origin.x) << k.what << ": the view follows its item";
        releaseAt(view, startX + k.dx);
        // Puts the item back so that each case starts from the same layout.
        k.item->setFrame(before);
    }
    // Letting go runs the layout pass, which moves a first item at 0 back to 4.
    gesture(scope.viewOf(a), 1, -50);
    EXPECT_EQ(a->frame().origin.x, 4);
    EXPECT_GE(scope.mainWnd.log.count("changeTheProject"), 1);
}

TEST_F(MusicItemViewTest, AMoveOfNineteenPixelsIntoANeighbourClampsAndTwentyStartsAReorderingDrag)
{
    // b touches a on its left and has 250 - 204 = 46 px of room on its right.
    auto a = scope.addItem(4, 100), b = scope.addItem(104, 100), c = scope.addItem(250, 100);
    // In place before the first press, so that it records a drag as soon as one starts.
    DragRecorder drags;
    MusicItemView* view = scope.viewOf(b);

    // 19 px past the item before: clamped at its right edge, no drag.
    pressAt(view, 50);
    dragTo(view, 104 + 50 - 19);
    EXPECT_EQ(b->frame().origin.x, 104);
    EXPECT_TRUE(drags.requests().empty());
    releaseAt(view, 104 + 50 - 19);

    // 20 px: a drag of the item, with the pointer's distance from the chosen span's left edge,
    // which stayed at the clamp (104): the pointer is at 134.
    pressAt(view, 50);
    dragTo(view, 104 + 50 - 20);
    ASSERT_EQ(drags.requests().size(), 1u);
    const DragRequest& drag = drags.requests().front();
    EXPECT_EQ(drag.type, QStringLiteral("DragViewMusicItemPasteboard"));
    EXPECT_FALSE(drag.image.isNull());
    const QVariantMap info = KeyedUnarchiver::unarchiveObjectWithData(drag.data).toMap();
    EXPECT_DOUBLE_EQ(info.value("MouseDownXValue").toDouble(), 30);

    // Towards the next item: 46 px of room, so 65 is a 19 px overrun and 66 one of 20.
    pressAt(view, 50);
    dragTo(view, 154 + 65);
    // c starts at 250 and b is 100 wide, so 150 is as far as b can go.
    EXPECT_EQ(b->frame().origin.x, 150);
    EXPECT_EQ(drags.requests().size(), 1u);
    // Cleared so that the count below covers just the drag that follows.
    scope.mainWnd.log.clear();
    // No release follows: the move itself runs the drag and, when that ends without a drop, the
    // layout pass.
    dragTo(view, 154 + 66);
    EXPECT_EQ(drags.requests().size(), 2u);
    EXPECT_EQ(scope.mainWnd.log.count("changeTheProject"), 1) << "a drag that went nowhere lays the track out";
    // The axis begins at x 4 with 10 px to the second, so x 150 is 14.6 s.
    EXPECT_FLOAT_EQ(b->itemStartTime_(), (150 - 4) / 10.f);
    (void)a, (void)c;
}

TEST_F(MusicItemViewTest, TheFirstItemMovedPastZeroNeverStartsADrag)
{
    auto a = scope.addItem(10, 100);
    DragRecorder drags;
    pressAt(scope.viewOf(a), 50);
    // The pointer goes 100 px left and the item has only 10 px of room. An overrun of 90 would
    // start a drag against a neighbour, but there is none on this side. The item rests at 0, not
    // 4, as no release has run the layout.
    dragTo(scope.viewOf(a), 60 - 100);
    EXPECT_EQ(a->frame().origin.x, 0);
    EXPECT_TRUE(drags.requests().empty());
}

TEST_F(MusicItemViewTest, ChosenItemsMoveTogether)
{
    auto a = scope.addItem(4, 50), b = scope.addItem(100, 50), c = scope.addItem(200, 50), d = scope.addItem(600, 50);
    // The plain choice selects a alone and the command choice adds c to it. The press on c that
    // follows must keep both chosen.
    a->chooseTheItem();
    c->commandChooseTheItem();
    // Local x 25 is in the middle zone of a 50 px item. a goes from 4 to 104 and c from 200 to
    // 300; b at 100..150 now overlaps a, so it is pushed to 154, while d is too far off to be
    // touched.
    gesture(scope.viewOf(c), 25, 100);
    EXPECT_EQ(scope.frames(), (QStringList{"104..154", "154..204", "300..350", "600..650"}))
        << "the chosen items moved by 100 and the layout pass pushed the one between";
    (void)b, (void)d;
}

TEST_F(MusicItemViewTest, DrawsTheGradientOfItsTrackTheLinesAndTheChosenFrame)
{
    auto music = scope.addItem(4, 200, QStringLiteral("/music/a song.mp3"));
    // The title drops folder and extension and shows the trimmed length: 4 s as added, then 66 - 1
    // = 65 s, written as 1:05.
    EXPECT_EQ(music->title(), QStringLiteral("a song  ( 4s )"));
    music->setTrimStart_(1);
    music->setTrimEnd_(66);
    EXPECT_EQ(music->title(), QStringLiteral("a song  ( 1:05s )"));

    const QImage picture = scope.viewOf(music)->snapshot();
    ASSERT_EQ(picture.size(), QSize(200, 32));
    // Top rows light green, bottom rows dark green (Qt's rows run top down).
    EXPECT_GT(QColor(picture.pixel(150, 3)).green(), 200);
    EXPECT_LT(QColor(picture.pixel(150, 28)).green(), 130);
    // The vertical line at x 35.5 is dark on the gradient.
    EXPECT_LT(QColor(picture.pixel(35, 25)).green(), QColor(picture.pixel(38, 25)).green() - 40);

    AudioTrackScope voice(true);
    auto spoken = voice.addItem(4, 200);
    const QImage voicePicture = voice.viewOf(spoken)->snapshot();
    // The same spot as on the music item, but a voice-over track is bluish here, with more red
    // than green.
    const QColor top(voicePicture.pixel(150, 3));
    EXPECT_NEAR(top.red(), 114, 10);
    EXPECT_NEAR(top.green(), 98, 12);

    spoken->chooseTheItem();
    const QImage chosen = voice.viewOf(spoken)->snapshot();
    // Row 1 lies on the top edge, where the chosen item's frame is drawn in yellow: strong red and
    // green, little blue.
    const QColor frame(chosen.pixel(100, 1));
    EXPECT_GT(frame.red(), 220);
    EXPECT_GT(frame.green(), 180);
    EXPECT_LT(frame.blue(), 60);
}

TEST_F(MusicItemViewTest, TheMusicItemMenuOffersEditOrFinishEditAndDelete)
{
    auto item = scope.addItem(4, 100);
    MusicItemView* view = scope.viewOf(item);
    QMenu* menu = view->menuForEvent({});
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QStringLiteral("Music Item Menu"));
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Edit"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Delete Selection Item"));
    // The item only passes the commands on; the log shows that they arrive at the main window.
    menu->actions()[0]->trigger();
    menu->actions()[1]->trigger();
    EXPECT_EQ(scope.mainWnd.log.count("editISelectItem"), 1);
    EXPECT_EQ(scope.mainWnd.log.count("deleteSelectItem"), 1);

    scope.mainWnd.editing = true;
    // The menu is asked for again because the first entry's text depends on the editing state at
    // that moment.
    EXPECT_EQ(view->menuForEvent({})->actions()[0]->text(), QStringLiteral("Finish Edit"));
}

TEST_F(MusicItemViewTest, AScreenshotShowsBothTracks)
{
    scope.addItem(4, 180, QStringLiteral("/music/Morning Light.mp3"));
    // Chosen so that the picture shows an item in each state.
    scope.addItem(184, 300, QStringLiteral("/music/Evening.m4a"))->chooseTheItem();
    AudioTrackScope voice(true);
    voice.addItem(60, 220, QStringLiteral("/recordings/Voice 1.m4a"));
    // Two tracks of 40 px, one above the other. Their views are 1200 wide, so the picture keeps
    // the left half.
    QImage both(600, 80, QImage::Format_ARGB32_Premultiplied);
    both.fill(QColor(40, 40, 40));
    {
        // The inner block ends the painter before the image is saved.
        QPainter p(&both);
        p.drawImage(0, 0, scope.track->view()->snapshot());
        p.drawImage(0, 40, voice.track->view()->snapshot());
    }
    QTemporaryDir folder;
    EXPECT_TRUE(testsupport::saveScreenshot(both, QStringLiteral("audio-tracks.png"), folder.path()));
}
