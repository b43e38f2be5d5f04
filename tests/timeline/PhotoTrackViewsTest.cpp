// The track's views headless: what the tiles draw, clicks and menus through synthesized
// events, tiles moving between entries, the project preview picture and the clip sounds.
#include "TimelineTestSupport.h"

#include "model/items/PhotoLineItemVideo.h"
#include "model/items/SlideLineItem.h"
#include "support/fakes/FakeMainWnd.h"
#include "timeline/ChooseTimeLineItem.h"
#include "timeline/PhotoItemView.h"
#include "timeline/PhotoLineBackView.h"
#include "timeline/PhotoLineViewController.h"
#include "timeline/PhotoTemplateView.h"
#include "timeline/TransitionViewItem.h"

#include "foundation/KeyedUnarchiver.h"
#include "appkit/DragSession.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

using namespace timelinetest;

namespace {

QImage solid(const QColor& color, int w = 80, int h = 70)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// Near in each channel.
bool near(const QColor& a, const QColor& b, int tolerance = 40)
{
    // Tiles are scaled and drawn with smooth edges, so colours are compared with some slack; a
    // difference equal to the tolerance still passes.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

// A point in a view's bottom-left coordinates, as Qt's.
QPoint qtPoint(View* view, double x, double y)
{
    // The vertical axis is turned over: in a tile 70 high, a point 30 above the bottom is 40 below
    // the top.
    return view->toQt(makePoint(x, y)).toPoint();
}

class PhotoTrackViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        track.setDelegate(&mainWnd);
        // The track has to be shown, since a Qt widget counts as visible only when all its parents
        // are.
        track.view()->resize(1200, 100);
        track.view()->show();
    }
    // Empties the track while the fake window, its delegate, still exists.
    void TearDown() override { track.clearAllData(); }

    // Gives the item both thumbnails in one plain colour, the one for the photo tile and the one
    // for the transition tile, so a single pixel tells which item was drawn.
    std::shared_ptr<PhotoLineItem> thumbed(double seconds, const QColor& color, double transition = 0)
    {
        auto item = photoItem(seconds, transition);
        item->setImgPhotoLineThumb(solid(color));
        item->setImgTransitionThumb(solid(color));
        return item;
    }

    FolderScope folders;
    fakes::FakeMainWnd mainWnd;
    PhotoLineViewController track;
};

} // namespace

TEST_F(PhotoTrackViewsTest, PhotoTileDrawsCellsWithSeparatorsAndRoundedCorners)
{
    auto entry = singleEntry(thumbed(6, Qt::red));
    track.insertTemplateItems({entry}, -1);
    PhotoItemView* tile = track.viewForPhotoItem(entry->aryPhotoItems()[0].get());
    ASSERT_TRUE(tile);
    // Six seconds make 140 pixels, two cells of 70. The samples at 35 and 105 are the middles of
    // the cells, and 70 is the line between them.
    EXPECT_EQ(tile->frame(), makeRect(2, 4, 140, 70));
    const QImage picture = tile->getDrawImage();
    ASSERT_EQ(picture.size(), QSize(140, 70));
    EXPECT_TRUE(near(picture.pixelColor(35, 35), Qt::red));
    EXPECT_TRUE(near(picture.pixelColor(105, 35), Qt::red));
    EXPECT_TRUE(near(picture.pixelColor(70, 35), QColor::fromRgbF(0.4f, 0.4f, 0.4f), 25)) << "the separator";
    EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0) << "a rounded corner";

    // Chosen: the amber frame over the picture.
    entry->onlyChooseTheItem(true);
    // The entry and its photo are both marked as chosen, and the snapshot is used instead of
    // getDrawImage because the frame lies over the picture.
    entry->aryPhotoItems()[0]->onlyChooseTheItem(true);
    const QImage drawn = tile->snapshot();
    EXPECT_TRUE(near(drawn.pixelColor(70, 1), QColor(251, 207, 15), 60));
}

TEST_F(PhotoTrackViewsTest, ClipTileDrawsItsStillBetweenFilmBands)
{
    FakeClips clips(4);
    auto clip = clipItem(writeClipFile(folders.inputPath("c.mov")));
    clip->setImgPhotoLineThumb(solid(Qt::blue));
    auto entry = singleEntry(clip);
    track.insertTemplateItems({entry}, -1);
    PhotoItemView* tile = track.viewForPhotoItem(entry->aryPhotoItems()[0].get());
    ASSERT_TRUE(tile);
    // The tile is as wide as the still, which solid makes 80 by 70, so x 40 is its middle.
    EXPECT_DOUBLE_EQ(tile->frame().size.width, 80);
    const QImage picture = tile->getDrawImage();
    EXPECT_TRUE(near(picture.pixelColor(40, 35), Qt::blue));
    // Row 1 and row 68 lie just inside the top and bottom edges of a tile 70 high, where a still
    // filling the whole height would be blue.
    EXPECT_FALSE(near(picture.pixelColor(40, 1), Qt::blue)) << "the top band";
    EXPECT_FALSE(near(picture.pixelColor(40, 68), Qt::blue)) << "the bottom band";
    EXPECT_EQ(picture.pixelColor(1, 35).alpha(), 0) << "left of the still, nothing";
}

TEST_F(PhotoTrackViewsTest, TransitionTileDrawsTheEntrysThumbnailOverItsGradient)
{
    // The last argument gives the entry a transition of one second, and thumbed sets its green
    // thumbnail; the plain entry has the transition but no thumbnail.
    auto entry = singleEntry(thumbed(3, Qt::green, 1));
    auto plain = singleEntry(photoItem(3, 1));
    track.insertTemplateItems({entry, plain}, -1);
    TransitionViewItem* tile = track.transitionViewForTemplate(entry.get());
    ASSERT_TRUE(tile);
    EXPECT_TRUE(tile->isVisible());
    // The tile is 28 square, so (14, 14) is its centre, under the thumbnail, while row 1 lies
    // above the thumbnail and shows the gradient.
    EXPECT_EQ(tile->frame(), makeRect(4, 36, 28, 28));
    const QImage drawn = tile->snapshot();
    EXPECT_TRUE(near(drawn.pixelColor(14, 14), Qt::green));
    EXPECT_TRUE(near(drawn.pixelColor(14, 1), QColor::fromRgbF(0.5f, 0.5f, 0.5f), 30)) << "the gradient's top";
    const QImage bare = track.transitionViewForTemplate(plain.get())->snapshot();
    EXPECT_TRUE(near(bare.pixelColor(14, 14), QColor::fromRgbF(0.35f, 0.35f, 0.35f), 30))
        << "no thumbnail: the gradient alone";
}

TEST_F(PhotoTrackViewsTest, ClicksChooseByModifiersAndReachTheEntryThroughItsTiles)
{
    // The transition of one second gives this entry the transition tile that is clicked further
    // down.
    auto a = singleEntry(thumbed(3, Qt::red, 1));
    auto b = singleEntry(thumbed(3, Qt::blue));
    auto segment = segmentEntry({thumbed(3, Qt::gray), thumbed(3, Qt::gray)}, 3);
    track.insertTemplateItems({a, b, segment}, -1);

    // A click on a single entry's tile is a click on the entry.
    PhotoItemView* aTile = track.viewForPhotoItem(a->aryPhotoItems()[0].get());
    // QTest delivers the press and release before it returns, so the choice can be read right
    // after the click.
    QTest::mouseClick(aTile, Qt::LeftButton, Qt::NoModifier, qtPoint(aTile, 30, 30));
    EXPECT_TRUE(a->isChoose_());
    EXPECT_EQ(mainWnd.lastChooseType, ChooseItemTypeSinglePhoto);

    // Cmd (the Control key here) on the transition tile of the chosen entry toggles it off.
    TransitionViewItem* transition = track.transitionViewForTemplate(a.get());
    QTest::mouseClick(transition, Qt::LeftButton, Qt::ControlModifier, qtPoint(transition, 14, 14));
    EXPECT_FALSE(a->isChoose_());
    // The entry was the only one chosen, so taking it out leaves nothing and the window is told
    // so.
    EXPECT_EQ(mainWnd.lastChooseType, ChooseItemTypeNone);

    // A segment's tile takes the click itself; Shift on the other entry then runs from the first chosen.
    PhotoItemView* photo = track.viewForPhotoItem(segment->aryPhotoItems()[1].get());
    QTest::mouseClick(photo, Qt::LeftButton, Qt::NoModifier, qtPoint(photo, 30, 30));
    EXPECT_EQ(mainWnd.lastChooseType, ChooseItemTypePhotoInSlideshow);
    PhotoTemplateView* bView = track.viewForTemplate(b.get());
    // Tiles reach from 4 to 74 in the entry's height, so a click at 80 lands above them on the
    // entry itself.
    QTest::mouseClick(bView, Qt::LeftButton, Qt::NoModifier, qtPoint(bView, 2, 80));
    QTest::mouseClick(track.viewForTemplate(segment.get()), Qt::LeftButton, Qt::ShiftModifier,
                      qtPoint(track.viewForTemplate(segment.get()), 2, 80));
    EXPECT_TRUE(b->isChoose_() && segment->isChoose_());
    // The plain click on the other entry has dropped the photo chosen inside the segment, and
    // choosing the whole segment does not bring it back.
    EXPECT_FALSE(segment->aryPhotoItems()[1]->isChoose_());
    // Two entries are chosen now, and the type is None just as with nothing chosen, so it can't be
    // read as an empty selection.
    EXPECT_EQ(mainWnd.lastChooseType, ChooseItemTypeNone);
    EXPECT_EQ(track.viewForTemplate(segment.get())->title(), QStringLiteral("Album / 2 Photos"));
}

TEST_F(PhotoTrackViewsTest, ContextMenuOffersEditOrFinishEditAndDelete)
{
    auto segment = segmentEntry({thumbed(3, Qt::gray), thumbed(3, Qt::gray)}, 3);
    track.insertTemplateItems({segment}, -1);
    PhotoTemplateView* view = track.viewForTemplate(segment.get());
    // The menu is asked for directly rather than popped up, as a popup would wait for the user.
    QMenu* menu = view->menuForEvent({});
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), QStringLiteral("Photo Photo Item Menu"));
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Edit"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Delete Selection Item"));
    // Triggering the action runs its handler at once, even though the menu is not on screen, and
    // the fake window logs the call.
    menu->actions()[1]->trigger();
    EXPECT_TRUE(mainWnd.log.calls().contains("deleteSelectItem"));

    // Once the window reports editing, a newly requested menu has the other text in its first
    // place.
    mainWnd.editing = true;
    PhotoItemView* tile = track.viewForPhotoItem(segment->aryPhotoItems()[0].get());
    QMenu* tileMenu = tile->menuForEvent({});
    ASSERT_TRUE(tileMenu);
    EXPECT_EQ(tileMenu->actions()[0]->text(), QStringLiteral("Finish Edit"));
    tileMenu->actions()[0]->trigger();
    EXPECT_TRUE(mainWnd.log.calls().contains("editISelectItem"));
    // A single entry's tile leaves the menu to its entry.
    auto single = singleEntry(thumbed(3, Qt::red));
    track.insertTemplateItems({single}, -1);
    // Null is the tile's way of passing the request on, so callers must expect it.
    EXPECT_EQ(track.viewForPhotoItem(single->aryPhotoItems()[0].get())->menuForEvent({}), nullptr);
}

TEST_F(PhotoTrackViewsTest, ATileMovedToAnotherEntryKeepsItsViewWhenItsOldEntryGoes)
{
    auto from = segmentEntry({thumbed(3, Qt::red)}, 3);
    auto to = segmentEntry({thumbed(3, Qt::blue)}, 3);
    track.insertTemplateItems({from, to}, -1);
    // A copy of the shared pointer keeps the item alive between leaving one entry and joining the
    // other.
    const auto tile = from->aryPhotoItems()[0];
    // QPointer turns null when its widget is deleted, so the checks below can ask whether a view
    // still exists without touching freed memory.
    QPointer<PhotoItemView> tileView = track.viewForPhotoItem(tile.get());
    QPointer<PhotoTemplateView> oldEntryView = track.viewForTemplate(from.get());

    from->clearPhotoViewFromView(tile);
    to->insertPhotoItems({tile}, 0);
    // The first entry has lost its one photo by now; the refresh takes it out of the track, which
    // is why one entry is left in the model.
    track.refreshTemplateItemPoint();
    // Widgets given to deleteLater wait for an event loop, and the test runs none, so the pending
    // deletions are carried out here. Otherwise the old view would still exist and the next check
    // would fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(oldEntryView.isNull()) << "the emptied entry and its view are gone";
    ASSERT_FALSE(tileView.isNull());
    // The very same view has been given a new parent, so it must have left the old entry's view
    // before that one was deleted, as a Qt parent deletes its children.
    EXPECT_EQ(tileView->parentWidget(), track.viewForTemplate(to.get()));
    EXPECT_EQ(track.model().aryTemplateItems().size(), 1u);
    EXPECT_EQ(to->aryPhotoItems().size(), 2u);
}

TEST_F(PhotoTrackViewsTest, ProjectImageShowsFiveWholeCellsAndHalfASixth)
{
    std::vector<std::shared_ptr<PhotoLineItem>> photos;
    for (int i = 0; i < 6; ++i)
        photos.push_back(thumbed(3, QColor::fromHsv(i * 50, 255, 255)));
    // The six coloured photos are spread over single entries and a segment, so the cells have to
    // follow the photos and not the entries. The two white ones come after the sixth and must not
    // appear.
    track.insertTemplateItems({singleEntry(photos[0]), segmentEntry({photos[1], photos[2], photos[3]}, 3),
                               singleEntry(photos[4]), singleEntry(photos[5]), singleEntry(thumbed(3, Qt::white)),
                               singleEntry(thumbed(3, Qt::white))},
                              -1);
    const QImage image = track.projectImage();
    ASSERT_EQ(image.size(), QSize(360, 50));
    for (int k = 0; k < 6; ++k) {
        // Cells start at 5, 70, 135 and so on, 60 wide with gaps of 5. The sixth starts at 330 and
        // would end at 390, so the image, 360 wide, shows 30 pixels of it.
        const int x = 5 + 65 * k + 10;
        EXPECT_TRUE(near(image.pixelColor(x, 25), photos[std::size_t(k)]->imgPhotoLineThumb().pixelColor(40, 35))) << k;
        // For the first cell this is column 3, in the left margin; for the sixth it is column 328.
        EXPECT_EQ(image.pixelColor(5 + 65 * k - 2, 25), QColor(Qt::black)) << "the gap before cell " << k;
    }
    EXPECT_TRUE(near(image.pixelColor(359, 25), photos[5]->imgPhotoLineThumb().pixelColor(40, 35))) << "the sixth, cut";
}

TEST_F(PhotoTrackViewsTest, ClipSoundsStartAtTheirEntriesLeftEdges)
{
    FakeClips clips(6);
    auto clip = clipItem(writeClipFile(folders.inputPath("v.mov")));
    clip->useTransitionOrNot(true);
    // The transition plays before the clip, so its second delays the start of the sound.
    clip->oTransitionItem()->setDDuration(1);
    auto clipEntry = singleEntry(clip);
    clipEntry->aryPhotoItems()[0]->setVideoLength(6);
    auto inSegment = clipItem(writeClipFile(folders.inputPath("w.mov")));
    auto segment = segmentEntry({photoItem(3), inSegment}, 3);
    segment->aryPhotoItems()[1]->setVideoLength(6);
    // Two photos and two clips in three entries: the sounds must come from the clips alone, and
    // one of them stands second in its segment, behind a photo of 3 seconds.
    track.insertTemplateItems({singleEntry(photoItem(3)), clipEntry, segment}, -1);

    track.flushPhotoLineAudioItem();
    // Checked before the calls are indexed below, as a missing one would be read past the end.
    ASSERT_EQ(mainWnd.musicItemCalls.size(), 2u);
    const auto& first = mainWnd.musicItemCalls[0];
    // The path is compared with the item in the entry, since that is the one the track plays.
    EXPECT_EQ(first.path, clipEntry->aryPhotoItems()[0]->videoPath_());
    EXPECT_FLOAT_EQ(first.start, 3 + 1) << "after the first entry and its own transition";
    EXPECT_FLOAT_EQ(first.audioLength, clipEntry->fShowDuration_());
    EXPECT_FLOAT_EQ(first.end, first.start + first.audioLength);
    const auto& second = mainWnd.musicItemCalls[1];
    EXPECT_FLOAT_EQ(second.audioLength, 6);
    // A lower bound: the second clip can't start before the clip entry and the first 3 seconds
    // have passed.
    EXPECT_GT(second.start, clipEntry->fSlideDuration_() + 3);
}

TEST_F(PhotoTrackViewsTest, DraggingChosenTilesWritesTheirPositionsAndTheEntrysPlace)
{
    auto single = singleEntry(thumbed(3, Qt::red));
    auto segment = segmentEntry({thumbed(3, Qt::gray), thumbed(3, Qt::blue), thumbed(3, Qt::green)}, 3);
    track.insertTemplateItems({single, segment}, -1);
    segment->aryPhotoItems()[0]->chooseTheItem();
    // Has to exist before the mouse events are sent, since it collects the drags they start.
    DragRecorder drags;
    PhotoItemView* tile = track.viewForPhotoItem(segment->aryPhotoItems()[2].get());
    // Three seconds make a tile of 70, and with a gap of 2 the tiles stand 72 apart, so the third
    // starts 144 to the right of the first. The pointer is at 30 in it and at 42 after the move by
    // 12.
    const QPoint at = qtPoint(tile, 30, 30);
    // Control adds the third tile to the first one, which is already chosen; the blue one between
    // them stays out, hence the indexes 0 and 2 in the drag.
    QTest::mousePress(tile, Qt::LeftButton, Qt::ControlModifier, at);
    // The left button is passed as held down, not as the cause of the event, which is how Qt
    // describes a move during a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(12, 0)), tile->mapToGlobal(QPointF(at + QPoint(12, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tile, &move);
    QTest::mouseRelease(tile, Qt::LeftButton, Qt::NoModifier, at);

    ASSERT_EQ(drags.requests().size(), 1u);
    const DragRequest& drag = drags.requests().front();
    EXPECT_EQ(drag.type, QStringLiteral("DragViewPhotoItemPasteboard"));
    EXPECT_FALSE(drag.image.isNull());
    const QVariantMap info = KeyedUnarchiver::unarchiveObjectWithData(drag.data).toMap();
    EXPECT_EQ(info.value("PhotosGragInfo").toList(), (QVariantList{0, 2}));
    // The segment is the second entry of the track, so its index is 1.
    EXPECT_EQ(info.value("TemplateLocalNum").toInt(), 1);
    // The picture starts at the first chosen tile, 144 left of this one; the pointer, 42 into
    // this tile after the move, stays over the same place of it.
    EXPECT_FLOAT_EQ(drag.hotSpot.x, 144 + 42);
    EXPECT_FLOAT_EQ(drag.hotSpot.y, 30 + 4) << "in the entry's height, where the tile stands at 4";

    // A single entry's tile leaves the drag to its entry, which drags the track's chosen entries.
    PhotoItemView* lone = track.viewForPhotoItem(single->aryPhotoItems()[0].get());
    // The press without a modifier chooses the single entry in place of the tiles of the segment,
    // so the drag carries index 0 alone. The point can be reused because both tiles have the same
    // size.
    QTest::mousePress(lone, Qt::LeftButton, Qt::NoModifier, at);
    QMouseEvent again(QEvent::MouseMove, QPointF(at + QPoint(12, 0)), lone->mapToGlobal(QPointF(at + QPoint(12, 0))),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(lone, &again);
    ASSERT_EQ(drags.requests().size(), 2u);
    EXPECT_EQ(drags.requests().back().type, QStringLiteral("DragViewTemplatePhotoItemPasteboard"));
    const QVariantMap entries = KeyedUnarchiver::unarchiveObjectWithData(drags.requests().back().data).toMap();
    EXPECT_EQ(entries.value("TemplatePhotosGragInfo").toList(), (QVariantList{0}));
}
