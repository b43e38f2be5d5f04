// Drag and drop on the photo track, driven through the window's drag router with scripted drag
// information: the insertion index and marker, the slideshow-template merge and its frame, moves
// of entries and tiles, drops of files, the drag pictures, and drag data that must change nothing.
#include "TimelineTestSupport.h"

#include "appkit/DragRouter.h"
#include "appkit/FakeDraggingInfo.h"
#include "foundation/KeyedArchiver.h"
#include "foundation/MainThread.h"
#include "model/items/SlideLineItem.h"
#include "render/RenderController.h"
#include "render/gallery/QuartzPreviewDrag.h"
#include "support/fakes/FakeMainWnd.h"
#include "timeline/InsertLineDrawView.h"
#include "timeline/PhotoLineBackView.h"
#include "timeline/PhotoLineViewController.h"
#include "timeline/PhotoTemplateView.h"
#include "timeline/PhotoTrackDrag.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace timelinetest;

namespace {

constexpr double kTrackHeight = 104;
// The height at which drags run unless a test says otherwise, well away from the band at the top
// edge where a run of entries ends.
constexpr double kMiddleY = kTrackHeight / 2;

class PhotoTrackDragTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        track.setDelegate(&mainWnd);
        // The view is sized by hand because no window lays it out. Drag points are given in its
        // coordinates, and the height is the one the marker and frame checks count on.
        track.view()->resize(1200, int(kTrackHeight));
        router = DragRouter::install(track.view());
    }
    // Clears first and waits second: imports still running then find no entries to add to, and
    // they are finished before the fixture's members are destroyed.
    void TearDown() override
    {
        track.clearAllData();
        waitForImports();
    }

    // The namespace has to be written out. Inside the class the plain name finds this member first
    // and hides the free function of the same name.
    bool waitForImports(int timeoutMs = 60000) { return timelinetest::waitForImports(track, timeoutMs); }

    // Single entries of the widths, laid out from x = 4 (10 apart without transitions).
    PhotoLineModel::Entries entries(const std::vector<double>& widths)
    {
        // Returns the entries in the order of the widths. Tests keep this list as the naming for
        // order(), so A is the first width however the track is rearranged later.
        PhotoLineModel::Entries list;
        for (double w : widths)
            list.push_back(entryOfWidth(w));
        track.insertTemplateItems(list, -1);
        return list;
    }

    // The entries' letters in track order, by their place in `named`.
    QString order(const PhotoLineModel::Entries& named) const
    {
        // An entry that is not in `named` shows as '?', so one string checks the order and also
        // reveals strangers: "ACBD?" is four known entries and then an unknown one.
        QString result;
        for (const auto& entry : track.model().aryTemplateItems()) {
            const auto it = std::find(named.begin(), named.end(), entry);
            result += it == named.end() ? QChar('?') : QChar('A' + int(it - named.begin()));
        }
        return result;
    }

    // Tiles are told apart by their photo item and not by the tile object, so the letters stay
    // valid even if a move builds new tiles.
    static QString tileOrder(const std::shared_ptr<PhotoTemplateModel>& entry,
                             const std::vector<std::shared_ptr<PhotoLineItem>>& named)
    {
        QString result;
        for (const auto& tile : entry->aryPhotoItems()) {
            const auto it = std::find(named.begin(), named.end(), tile->photoLineItem());
            result += it == named.end() ? QChar('?') : QChar('A' + int(it - named.begin()));
        }
        return result;
    }

    FakeDraggingInfo dragOf(const QString& type, const QByteArray& data, double x, double y = kMiddleY)
    {
        FakeDraggingInfo info;
        info.pasteboard.setData(type, data);
        info.location = makePoint(x, y); // the track's view is the window
        return info;
    }
    FakeDraggingInfo templateDrag(const QString& name, int kind, double x, double y = kMiddleY)
    {
        // EXPECT and value_or are used because ASSERT cannot return from a function with a result.
        // An unknown name is reported and the drag goes on with empty information.
        const auto info = templates.store().informationOfQuartzType(kind, name);
        EXPECT_TRUE(info.has_value()) << name.toStdString();
        return dragOf(kQuartzPreviewDragType, QuartzPreviewDrag::dragDataOfInformation(info.value_or(QVariantMap{})), x,
                      y);
    }
    QString firstNameOfKind(int kind)
    {
        return templates.store().informationOfQuartzType(kind, 0).value(QStringLiteral("QuartzName")).toString();
    }
    FakeDraggingInfo slideshowDrag(double x, double y = kMiddleY) { return templateDrag(firstNameOfKind(0), 0, x, y); }
    // Takes its data from the entries chosen at the moment of the call, so the choice must be made
    // before. A later change of the choice or the order leaves the data behind.
    FakeDraggingInfo entryDrag(double x)
    {
        return dragOf(PhotoTrackDrag::kTemplateItemType,
                      PhotoTrackDrag::templateDragData(track.getDargTemplatePhotoDicInfo()), x);
    }
    // Like entryDrag, but for the tiles chosen inside `source`; the entry answers for its own
    // tiles.
    FakeDraggingInfo tileDrag(const std::shared_ptr<PhotoTemplateModel>& source, double x)
    {
        return dragOf(PhotoTrackDrag::kPhotoItemType, PhotoTrackDrag::tileDragData(source->getDargDicInfo()), x);
    }

    // Moves the drag to x (twice, so the target both enters and updates) and drops it there.
    bool dropAt(FakeDraggingInfo info, double x, double y = kMiddleY)
    {
        // info is a copy, so the caller's drag keeps its place, and the x it was built with no
        // longer counts: the drop happens at the x given here.
        info.location = makePoint(x, y);
        router->dragMoved(info);
        router->dragMoved(info);
        return router->dragDropped(info);
    }

    FolderScope folders;
    StoreScope templates;
    fakes::FakeMainWnd mainWnd;
    PhotoLineViewController track;
    // A plain pointer to what install() returned for the track's view; the fixture does not delete
    // it.
    DragRouter* router = nullptr;
};

TEST_F(PhotoTrackDragTest, InsertionIndexTakesTheLeftEdgeAtTheTransitionTile)
{
    auto list = entries({70, 140});
    struct Case {
        float x;
        int index;
    };
    // The entries span 4..74 and 84..224, with middles at 39 and 154. A point exactly on a middle
    // still means the place before that entry, and half a pixel more means the place after it.
    for (const Case c : {Case{39, 0}, Case{39.5f, 1}, Case{154, 1}, Case{154.5f, 2}, Case{2000, 2}})
        EXPECT_EQ(track.getInsertPhotoNumFromPointX(c.x), c.index) << c.x;
    // With a transition the second entry's tile starts at 77 and the entry at 108: middle 162.5.
    list[1]->setIsContainTransition_(true);
    // Setting the flag alone is not what moves the entries in this test; their positions are
    // worked out again here, and the next line makes sure of it before the middles are probed.
    track.refreshTemplateItemPoint();
    ASSERT_EQ(list[1]->frame().origin.x, 108);
    EXPECT_EQ(track.getInsertPhotoNumFromPointX(162.5f), 1);
    EXPECT_EQ(track.getInsertPhotoNumFromPointX(162.6f), 2);
    track.clearAllData();
    EXPECT_EQ(track.getInsertPhotoNumFromPointX(500), 0);
}

TEST_F(PhotoTrackDragTest, InsertionMarkerStandsInTheGapBeforeTheIndex)
{
    InsertLineDrawView* marker = track.insertLineDrawView();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->frame().size.width, 2);
    EXPECT_TRUE(marker->isHidden());

    // Entries at 4..74 and 84..248; then the second with a transition (tile 77..105, entry 108).
    auto list = entries({70, 164});
    struct Case {
        bool transition;
        int index;
        double originX;
    };
    // Without a transition the marker, 2 wide, is centred in the gap 74..84: 79 - 1 = 78. Before
    // the first entry it stands at 4 - 3 = 1. Behind the last it is centred on the right edge 248,
    // at 247, and index 5 is treated as index 2.
    const Case cases[] = {{false, 0, 1}, {false, 1, 78}, {true, 1, 87}, {false, 2, 247}, {false, 5, 247}};
    for (const Case& c : cases) {
        list[1]->setIsContainTransition_(c.transition);
        track.refreshTemplateItemPoint();
        // The marker ignores a repeated index, and two cases in a row use 1 with different
        // layouts. Going through -1 makes it take its place anew.
        track.drawInsertLineAtNum(-1);
        track.drawInsertLineAtNum(c.index);
        EXPECT_EQ(marker->frame().origin.x, c.originX) << c.index << (c.transition ? " before a transition" : "");
        EXPECT_FALSE(marker->isHidden());
        EXPECT_EQ(marker->frame().size, makeSize(2, kTrackHeight));
    }
    // The same index again changes nothing; -1 hides it; the next index shows it again.
    EXPECT_EQ(track.insert(), 2) << "an index past the end is held to the last entry";
    track.drawInsertLineAtNum(-1);
    EXPECT_TRUE(marker->isHidden());
    track.drawInsertLineAtNum(0);
    EXPECT_FALSE(marker->isHidden());
    EXPECT_EQ(marker->frame().origin.x, 1);
}

TEST_F(PhotoTrackDragTest, SlideshowTemplateMergesTheRunOfSingleEntriesItWasDraggedOver)
{
    // Dropped on the last entry of the run, dragged rightwards or leftwards: one new segment at 1.
    for (const bool leftwards : {false, true}) {
        track.clearAllData();
        auto list = entries({70, 70, 70, 70, 70}); // at 4, 84, 164, 244, 324
        std::vector<std::shared_ptr<PhotoLineItem>> photos;
        for (const auto& e : list)
            photos.push_back(e->photoLineItem());
        track.templateItemCommandChoose(list[0]);
        // One point inside each of the entries B, C and D, which span 84..154, 164..234 and
        // 244..314. The loop visits them in either direction.
        const double xs[] = {120, 200, 280};
        auto info = slideshowDrag(leftwards ? xs[2] : xs[0]);
        for (int i = 0; i < 3; ++i) {
            info.location = makePoint(leftwards ? xs[2 - i] : xs[i], kMiddleY);
            // Each entry along the way takes the template and answers Generic, which tells it from
            // the Copy that moving entries gets.
            EXPECT_EQ(router->dragMoved(info), unsigned(DragOperationGeneric));
        }
        // The range keeps the direction of the drag, so start may be greater than end. Code that
        // walks the run has to order the two first.
        EXPECT_EQ(track.model().startDragInNum_(), leftwards ? 3 : 1);
        EXPECT_EQ(track.model().endDragInNum_(), leftwards ? 1 : 3);
        EXPECT_TRUE(router->dragDropped(info));

        const auto& now = track.model().aryTemplateItems();
        // Three of five entries become one: 5 - 3 + 1 = 3. The tiles come out as B, C, D in both
        // directions, since the track's order decides and not the order in which the drag met
        // them.
        ASSERT_EQ(now.size(), 3u) << leftwards;
        const auto segment = now[1];
        EXPECT_FALSE(segment->isSinglePhotoTemplate_());
        EXPECT_EQ(tileOrder(segment, photos), "BCD");
        EXPECT_TRUE(segment->isContainTransition_());
        EXPECT_FALSE(segment->isChoose_());
        // The neighbours must be the same objects as before; the merge replaces the run and does
        // not rebuild the track.
        EXPECT_EQ(now[0], list[0]);
        EXPECT_EQ(now[2], list[4]);
        EXPECT_EQ(track.model().startDragInNum_(), -1);
        EXPECT_FALSE(track.photoLineBackView()->dragTemplateFrame().has_value());
        EXPECT_NE(track.viewForTemplate(segment.get()), nullptr);
    }
}

TEST_F(PhotoTrackDragTest, TheRunsFrameAndWhereTheDragLeavesIt)
{
    auto list = entries({70, 70, 70, 70}); // 4..74, 84..154, 164..234, 244..314
    PhotoLineBackView* back = track.photoLineBackView();
    auto info = slideshowDrag(40);
    for (double x : {40, 120, 200}) {
        info.location = makePoint(x, kMiddleY);
        router->dragMoved(info);
    }
    ASSERT_TRUE(back->dragTemplateFrame().has_value());
    // The run covers the entries from 4 to 234. The frame goes 2 beyond them on both sides, hence
    // x = 2 and width 236 - 2 = 234, and keeps 3 from the top and bottom of the track: 104 - 6 =
    // 98.
    EXPECT_EQ(*back->dragTemplateFrame(), makeRect(2, 3, 234, 98));

    // Out of an entry into the gap and on to the right: the run stays.
    info.location = makePoint(239, kMiddleY);
    router->dragMoved(info);
    // 239 lies in the gap 234..244, over no entry. The run must survive such gaps, or a drag
    // across several entries would break off between any two of them.
    EXPECT_EQ(track.model().endDragInNum_(), 2);
    // Up through the top band of the track: the run ends, and the end of the drag merges nothing.
    info.location = makePoint(239, kTrackHeight - 3);
    // y grows upwards here, so this point is 3 below the top edge. Leaving through the band ends
    // the run, whereas leaving sideways through a gap did not.
    router->dragMoved(info);
    info.location = makePoint(239, kTrackHeight + 20); // out of the window
    router->dragExited(info);
    DragRouter::dragSessionEnded();
    EXPECT_EQ(track.model().aryTemplateItems().size(), 4u);
    EXPECT_FALSE(back->dragTemplateFrame().has_value());

    // Dragged over two and dropped in the gap after them: merged by the track's view.
    info.location = makePoint(40, kMiddleY);
    router->dragMoved(info);
    info.location = makePoint(120, kMiddleY);
    router->dragMoved(info);
    // 159 is in the gap 154..164, so no entry receives the drop and the track's own view has to
    // finish the run of the first two: 4 - 2 + 1 = 3 entries are left.
    EXPECT_TRUE(dropAt(info, 159));
    ASSERT_EQ(track.model().aryTemplateItems().size(), 3u);
    EXPECT_FALSE(track.model().aryTemplateItems()[0]->isSinglePhotoTemplate_());
    EXPECT_FALSE(track.model().aryTemplateItems()[0]->isContainTransition_()) << "a segment at 0 has none";
    EXPECT_EQ(track.model().aryTemplateItems()[0]->aryPhotoItems().size(), 2u);

    // A run that reaches a segment stops before it; a segment at its start is framed alone.
    track.dragIntoTemplateNum(2); // entries now: segment 0, single 1, single 2
    track.dragIntoTemplateNum(1);
    const Rect single1 = track.model().aryTemplateItems()[1]->frame();
    const Rect single2 = track.model().aryTemplateItems()[2]->frame();
    // The drag went from entry 2 to entry 1, yet the start is the left edge of the leftmost entry
    // and the end the right edge of the rightmost, whatever the direction.
    EXPECT_EQ(back->dragStartPointx_(), float(single1.origin.x));
    EXPECT_EQ(back->dragEndPointx_(), float(single2.origin.x + single2.size.width));
    // A range from 2 down to 0 would take in the segment at 0. The frame stops at entry 1, so its
    // left edge is unchanged.
    track.model().setDragRange(2, 0);
    track.flushDragTemplateDraw();
    EXPECT_EQ(back->dragStartPointx_(), float(single1.origin.x));
    track.clearAllDragChoose();
}

TEST_F(PhotoTrackDragTest, OtherTemplateKindsAreRefusedByTheTrackAndTakenByEntries)
{
    auto list = entries({70, 70});
    // Over the gap a transition gets no operation and its drop is refused.
    auto transition = templateDrag(QStringLiteral("Dissolve.qtz"), 3, 79);
    // The first move only brings the drag in; the answer that counts is that of the second, when
    // the target is updated.
    router->dragMoved(transition);
    EXPECT_EQ(router->dragMoved(transition), unsigned(DragOperationNone));
    EXPECT_FALSE(router->dragDropped(transition));
    // Over an entry the entry takes it: its transition is set.
    list[1]->setIsContainTransition_(false);
    EXPECT_TRUE(dropAt(transition, 120));
    EXPECT_TRUE(list[1]->isContainTransition_());
    EXPECT_EQ(list[1]->photoLineItem()->oTransitionItem()->strTransitionName(), QStringLiteral("Dissolve.qtz"));
    // The mark for a drag hovering over the entry has to go with the drop, or the entry would go
    // on looking like a target.
    EXPECT_FALSE(list[1]->isAccept_());
    // A text template is no entry's.
    auto text = templateDrag(firstNameOfKind(4), 4, 40);
    EXPECT_EQ(router->dragMoved(text), unsigned(DragOperationNone));
    router->dragEnded();
}

TEST_F(PhotoTrackDragTest, ChosenEntriesDroppedOnTheTrackMoveToTheInsertionIndex)
{
    struct Case {
        double x; // the drop point
        const char* order;
    };
    // Entries at 4, 84, 164, 244 (70 wide): index 4 past the last middle, index 1 between A and B.
    for (const Case& c : {Case{400, "BDAC"}, Case{60, "ACBD"}}) {
        // The index counts the moved entries in their old places. At 400 it is 4, and with A and C
        // taken out they follow B and D. At 60 it is 1, but A itself stood before that place, so
        // the pair goes to the front: A, C, B, D.
        track.clearAllData();
        auto list = entries({70, 70, 70, 70});
        track.templateItemCommandChoose(list[0]);
        track.templateItemCommandChoose(list[2]);
        auto info = entryDrag(c.x);
        router->dragMoved(info);
        EXPECT_EQ(router->dragMoved(info), unsigned(DragOperationCopy));
        EXPECT_FALSE(track.insertLineDrawView()->isHidden());
        EXPECT_TRUE(router->dragDropped(info));
        EXPECT_EQ(order(list), QString::fromLatin1(c.order));
        EXPECT_TRUE(track.insertLineDrawView()->isHidden());
        EXPECT_EQ(track.model().aryChooseTemplateItems().size(), 2u) << "the moved entries stay chosen";
    }
}

TEST_F(PhotoTrackDragTest, TilesMoveWithinTheirSegmentAndOutOfIt)
{
    std::vector<std::shared_ptr<PhotoLineItem>> photos;
    for (int i = 0; i < 4; ++i)
        photos.push_back(photoItem(3));
    struct Case {
        double x; // in the segment, which stands at 4; tiles at 4, 76, 148, 220 in it
        const char* tiles;
    };
    // Inside the segment 280 is past the last tile's middle at 220 + 35 = 255, so B and C go
    // behind D. 10 is before the first middle at 4 + 35 = 39, so they go to the front.
    for (const Case& c : {Case{4 + 280, "ADBC"}, Case{4 + 10, "BCAD"}}) {
        track.clearAllData();
        // Each case needs a new segment because the drop rearranges the tiles; the photo items are
        // reused and keep their letters.
        auto segment = segmentEntry(photos, 3);
        track.insertTemplateItems({segment}, -1);
        segment->aryPhotoItems()[1]->chooseTheItem();
        segment->photoItemCommandChoose(segment->aryPhotoItems()[2]);
        EXPECT_TRUE(dropAt(tileDrag(segment, c.x), c.x));
        EXPECT_EQ(tileOrder(segment, photos), QString::fromLatin1(c.tiles));
        // The moved tiles are the chosen ones, the photo list mirrors the tiles.
        ASSERT_EQ(segment->aryChoosePhotoItems().size(), 2u);
        EXPECT_EQ(segment->aryChoosePhotoItems()[0]->photoLineItem(), photos[1]);
        EXPECT_EQ(segment->slideLineItem()->mtAryPhotoLineItems().size(), 4u);
        // The segment has an insertion place of its own during a drag, apart from the track's
        // marker, and it must be back at -1 after the drop.
        EXPECT_EQ(segment->insertLineNum_(), -1);
    }

    // Out of a segment onto the track: one chosen single entry per tile, the segment keeps the rest.
    track.clearAllData();
    auto segment = segmentEntry({photos[0], photos[1], photos[2]}, 3);
    auto after = entryOfWidth(70);
    track.insertTemplateItems({segment, after}, -1);
    // The last tile is chosen before the first, on purpose. They still arrive in the segment's
    // order, photos[0] and then photos[2].
    segment->aryPhotoItems()[2]->chooseTheItem();
    segment->photoItemCommandChoose(segment->aryPhotoItems()[0]);
    const double end = track.getPhotoLinePixelLength();
    // 20 beyond the right edge of the last entry is past its middle, so the new entries go to the
    // end of the track: 2 + 2 = 4.
    EXPECT_TRUE(dropAt(tileDrag(segment, end + 20), end + 20, kMiddleY));
    const auto& now = track.model().aryTemplateItems();
    ASSERT_EQ(now.size(), 4u);
    EXPECT_EQ(tileOrder(segment, photos), "B");
    EXPECT_EQ(now[2]->photoLineItem(), photos[0]);
    EXPECT_EQ(now[3]->photoLineItem(), photos[2]);
    EXPECT_TRUE(now[2]->isChoose_() && now[3]->isChoose_());
    EXPECT_EQ(mainWnd.lastChooseType, -1);
}

TEST_F(PhotoTrackDragTest, AClipAndAPhotoReorderedInTheirSegmentStayASegment)
{
    FakeClips clips;
    auto clip = clipItem(writeClipFile(folders.inputPath("clip.mov")));
    auto photo = photoItem(3);
    auto segment = segmentEntry({clip, photo}, 3);
    track.insertTemplateItems({segment}, -1);
    ASSERT_TRUE(segment->aryPhotoItems()[0]->isVideoItem());
    segment->aryPhotoItems()[1]->chooseTheItem();
    // x = 6 is 2 pixels into the segment and so before the first tile's middle. If the photo were
    // taken out and put back as two separate steps, the clip would be alone in between, and a
    // segment left with one clip turns into a single entry.
    EXPECT_TRUE(dropAt(tileDrag(segment, 6), 6));
    EXPECT_FALSE(segment->isSinglePhotoTemplate_());
    EXPECT_EQ(tileOrder(segment, {clip, photo}), "BA");
    EXPECT_EQ(segment->slideLineItem()->mtAryPhotoLineItems().size(), 2u);
}

TEST_F(PhotoTrackDragTest, TilesAndEntriesDroppedIntoAnotherSegment)
{
    std::vector<std::shared_ptr<PhotoLineItem>> photos;
    for (int i = 0; i < 4; ++i)
        photos.push_back(photoItem(3));                    // X, Y, P, Q
    auto target = segmentEntry({photos[0], photos[1]}, 3); // at 4: tiles at 4, 76; 150 wide
    auto source = segmentEntry({photos[2], photos[3]}, 3);
    track.insertTemplateItems({target, source}, -1);
    source->aryPhotoItems()[0]->chooseTheItem();
    source->photoItemCommandChoose(source->aryPhotoItems()[1]);
    // 60 into the target lies between the middles 39 and 111 of its tiles, so C and D go in at
    // index 1. The source gives up both tiles and is removed as an empty entry.
    EXPECT_TRUE(dropAt(tileDrag(source, 4 + 60), 4 + 60));
    EXPECT_EQ(tileOrder(target, photos), "ACDB");
    ASSERT_EQ(track.model().aryTemplateItems().size(), 1u) << "the emptied segment leaves";

    // Entries dropped into a segment give it their tiles and leave the track.
    auto a = entryOfWidth(70), b = entryOfWidth(70);
    track.insertTemplateItems({a, b}, -1);
    // The photos are noted before the drop because the entries hand their tiles over to the
    // segment and can no longer be asked afterwards.
    const auto aPhoto = a->photoLineItem(), bPhoto = b->photoLineItem();
    track.templateItemCommandChoose(a);
    track.templateItemCommandChoose(b);
    // x = 6 is before the first tile's middle, so both photos go to the front in track order.
    // Nothing stays chosen on the track, since the chosen entries have left it.
    EXPECT_TRUE(dropAt(entryDrag(6), 6));
    ASSERT_EQ(track.model().aryTemplateItems().size(), 1u);
    EXPECT_EQ(target->aryPhotoItems().front()->photoLineItem(), aPhoto);
    EXPECT_EQ(target->aryPhotoItems()[1]->photoLineItem(), bPhoto);
    EXPECT_TRUE(track.model().aryChooseTemplateItems().empty());
}

TEST_F(PhotoTrackDragTest, DroppedFilesAreImportedAtTheInsertionPlace)
{
    const auto write = [&](const QString& name) {
        return writePhoto(folders.inputPath(name + ".png"), 64, 48, Qt::darkYellow);
    };
    auto list = entries({70, 70});
    FakeDraggingInfo files;
    files.pasteboard.setFilenames({write("A"), write("B")});
    EXPECT_TRUE(dropAt(files, 60));
    // Files are read after the drop has returned, so the new entries may be looked at only when
    // the imports are done. 60 is between the first two middles and gives index 1: the old second
    // entry moves to position 3.
    ASSERT_TRUE(waitForImports());
    ASSERT_EQ(track.model().aryTemplateItems().size(), 4u);
    EXPECT_EQ(track.model().aryTemplateItems()[0], list[0]);
    EXPECT_EQ(track.model().aryTemplateItems()[3], list[1]);

    // Onto a segment: X, A, B, C, Y, with a text file counted in the progress all the same.
    track.clearAllData();
    auto x = photoItem(3), y = photoItem(3);
    auto segment = segmentEntry({x, y}, 3); // tiles at 4 and 76 in it
    track.insertTemplateItems({segment}, -1);
    QFile text(folders.inputPath("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("words");
    text.close();
    FakeDraggingInfo more;
    more.pasteboard.setFilenames({write("A"), text.fileName(), write("B"), write("C")});
    // Forgets the calls of the first drop, so that the counts below belong to this one alone.
    mainWnd.log.clear();
    EXPECT_TRUE(dropAt(more, 4 + 60));
    ASSERT_TRUE(waitForImports());
    ASSERT_EQ(segment->aryPhotoItems().size(), 5u);
    EXPECT_EQ(segment->aryPhotoItems().front()->photoLineItem(), x);
    EXPECT_EQ(segment->aryPhotoItems().back()->photoLineItem(), y);
    EXPECT_EQ(segment->slideLineItem()->mtAryPhotoLineItems().size(), 5u);
    // All four files count, the text file included, so the progress reaches its end although only
    // three photos are added: 2 + 3 = 5 tiles. The end is reported once for the whole drop and not
    // once per file.
    EXPECT_EQ(mainWnd.loadPhotoCount, 4);
    EXPECT_EQ(mainWnd.log.count("finishOneItemAdd"), 4);
    EXPECT_EQ(mainWnd.log.count("endLoadPhoto"), 1);
    EXPECT_NE(track.viewForPhotoItem(segment->aryPhotoItems()[2].get()), nullptr);

    // The segment deleted while its drop is read: the files go nowhere and nothing breaks.
    QStringList many;
    // Twenty files make it likely that some are still being read when the segment is deleted a few
    // lines below.
    for (int i = 0; i < 20; ++i)
        many << write(QStringLiteral("m%1").arg(i));
    FakeDraggingInfo late;
    late.pasteboard.setFilenames(many);
    EXPECT_TRUE(dropAt(late, 4 + 60));
    track.templateItemCommandChoose(segment);
    EXPECT_TRUE(track.deleteChosenItem());
    ASSERT_TRUE(waitForImports());
    EXPECT_TRUE(track.model().aryTemplateItems().empty());
}

TEST_F(PhotoTrackDragTest, DragPicturesOfChosenEntriesAndTiles)
{
    PhotoLineModel::Entries list;
    for (const QColor color : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue), QColor(Qt::yellow)}) {
        auto item = photoItem(3);
        QImage thumb(80, 70, QImage::Format_RGB32);
        thumb.fill(color);
        item->setImgPhotoLineThumb(thumb);
        list.push_back(singleEntry(item));
    }
    track.insertTemplateItems(list, -1); // 74 wide each: 4, 88, 172, 256
    // Entries at 4..74 and 234..314.
    list[0]->setFrame(makeRect(4, list[0]->frame().origin.y, 70, 94));
    list[1]->setFrame(makeRect(84, list[1]->frame().origin.y, 70, 94));
    list[3]->setFrame(makeRect(234, list[3]->frame().origin.y, 80, 94));
    list[2]->setFrame(makeRect(164, list[2]->frame().origin.y, 60, 94));
    // Positions follow from the widths set above: 4, 4 + 70 + 10 = 84, 84 + 70 + 10 = 164 and 164
    // + 60 + 10 = 234. The check after it stops the test if the picture's numbers would not fit.
    track.refreshTemplateItemPoint();
    ASSERT_EQ(list[3]->frame().origin.x, 234);
    track.templateItemCommandChoose(list[0]);
    track.templateItemCommandChoose(list[3]);
    const QImage picture = track.getDragTemplatePhotoImage();
    // The picture spans from the left edge of the first chosen entry to the right edge of the
    // last, 314 - 4 = 310, with the entries between them counted in the width though they are not
    // chosen.
    EXPECT_EQ(picture.size(), QSize(310, 94));
    // The offset leads from the entry where the drag begins to the picture's left edge: 4 - 234 =
    // -230. It keeps the picture over the entries it shows.
    EXPECT_FLOAT_EQ(track.getDragTemplatePhotoPointX(list[3].get()), -230);
    int maxAlpha = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            maxAlpha = std::max(maxAlpha, qAlpha(picture.pixel(x, y)));
    EXPECT_GT(maxAlpha, 0);
    // 70 % of 255 is 178.5, and 180 leaves room for rounding. The check for more than 0 is needed
    // as well, since an empty picture would pass this one.
    EXPECT_LE(maxAlpha, 180) << "drawn at 70 % opacity";
    track.chooseTemplate(nullptr, false);
    EXPECT_TRUE(track.getDragTemplatePhotoImage().isNull()) << "nothing chosen, no picture";
}

TEST_F(PhotoTrackDragTest, DragDataThatDoesNotNameTheChosenItemsNowChangesNothing)
{
    const auto archive = [](const QVariantMap& m) { return KeyedArchiver::archivedData(m); };
    const auto positions = [](const QVariantList& l) { return QVariantMap{{"TemplatePhotosGragInfo", l}}; };
    struct Case {
        const char* what;
        QString type;
        QByteArray data;
        bool foreign = false;
    };
    const QString entriesType = PhotoTrackDrag::kTemplateItemType, tilesType = PhotoTrackDrag::kPhotoItemType;
    // Entry cases run with 0 and 2 chosen, tile cases with the first tile of the segment at
    // position 4. The two from another program carry data that would otherwise be right, so their
    // origin alone must be enough to refuse them.
    const std::vector<Case> cases = {
        {"from another program", entriesType, archive(positions({0, 2})), true},
        {"out of range", entriesType, archive(positions({0, 7}))},
        {"negative", entriesType, archive(positions({-1, 0}))},
        {"duplicated", entriesType, archive(positions({0, 0, 2}))},
        {"not the chosen entries", entriesType, archive(positions({1, 3}))},
        {"empty", entriesType, archive(positions({}))},
        {"not numbers", entriesType, archive(positions({"0", 2.5}))},
        {"not a list", entriesType, archive({{"TemplatePhotosGragInfo", 2}})},
        {"garbage", entriesType, QByteArray(300, '\x7f')},
        {"a huge blob", entriesType, QByteArray(10 * 1024 * 1024, 'b')},
        {"not a dictionary", entriesType, KeyedArchiver::archivedData(QVariantList{0, 2})},
        {"tiles of a missing entry", tilesType,
         archive({{"PhotosGragInfo", QVariantList{0}}, {"TemplateLocalNum", 9}})},
        {"tiles of no entry", tilesType, archive({{"PhotosGragInfo", QVariantList{0}}, {"TemplateLocalNum", -1}})},
        {"tiles out of range", tilesType, archive({{"PhotosGragInfo", QVariantList{0, 5}}, {"TemplateLocalNum", 4}})},
        {"tiles not chosen", tilesType, archive({{"PhotosGragInfo", QVariantList{1}}, {"TemplateLocalNum", 4}})},
        {"tiles from another program", tilesType,
         archive({{"PhotosGragInfo", QVariantList{0}}, {"TemplateLocalNum", 4}}), true},
        {"tiles garbage", tilesType, QByteArray("bplist00\xff\xff", 10)},
        {"a template that is not there", kQuartzPreviewDragType,
         archive({{"QuartzType", "QuartzType_Slideshow"}, {"QuartzName", "../../etc/passwd"}})},
    };
    auto list = entries({70, 70, 70, 70});
    auto segment = segmentEntry({photoItem(3), photoItem(3)}, 3);
    track.insertTemplateItems({segment}, -1);
    // A copy, not a reference. It holds the same entry objects, so comparing with it later finds
    // replaced entries as well as moved ones.
    const auto before = track.model().aryTemplateItems();
    for (const Case& c : cases) {
        // The choice is set up anew for each case, because data is judged against what is chosen
        // now. For tiles the second is released and the first chosen.
        if (c.type == tilesType) {
            segment->aryPhotoItems()[1]->onlyChooseTheItem(false);
            segment->aryPhotoItems()[0]->chooseTheItem();
        } else {
            track.chooseTemplate(nullptr, false);
            track.templateItemCommandChoose(list[0]);
            track.templateItemCommandChoose(list[2]);
        }
        for (double x : {60.0, 400.0 + 40}) { // the track's gap, the segment
            auto info = dragOf(c.type, c.data, x);
            info.fromThisProcess = !c.foreign;
            router->dragMoved(info);
            // The refusal has to show while hovering and again at the drop, since a drop can
            // arrive whatever the last answer was. Marker and segment index must not show a place
            // that would not be used.
            EXPECT_EQ(router->dragMoved(info), unsigned(DragOperationNone)) << c.what << " at " << x;
            EXPECT_FALSE(router->dragDropped(info)) << c.what;
            EXPECT_EQ(track.model().aryTemplateItems(), before) << c.what;
            EXPECT_EQ(segment->aryPhotoItems().size(), 2u) << c.what;
            EXPECT_TRUE(track.insertLineDrawView()->isHidden()) << c.what;
            EXPECT_EQ(segment->insertLineNum_(), -1) << c.what;
        }
    }
    // An entry placed in front while the drag runs shifts the positions: the data names other
    // entries now and is refused.
    track.chooseTemplate(nullptr, false);
    track.templateItemCommandChoose(list[0]);
    track.templateItemCommandChoose(list[2]);
    auto stale = entryDrag(60);
    auto early = entryOfWidth(70);
    // The data still says 0 and 2, but the chosen entries now stand at 1 and 3, so it no longer
    // matches the choice.
    track.insertTemplateItems({early}, 0);
    EXPECT_FALSE(dropAt(stale, 60));
    track.removeTemplateItems({early});
    EXPECT_EQ(track.model().aryTemplateItems(), before);

    // The same data is taken when it names what is chosen now.
    track.chooseTemplate(nullptr, false);
    track.templateItemCommandChoose(list[0]);
    track.templateItemCommandChoose(list[2]);
    // The counterpart to the refusals: fresh data at the same point is accepted, which shows that
    // the content was the reason. The '?' is the segment, which is not in `list`.
    EXPECT_TRUE(dropAt(entryDrag(60), 60));
    EXPECT_EQ(order(list), "ACBD?");
}

TEST_F(PhotoTrackDragTest, AnEntryDragStartsFromTheEntryWithItsPicture)
{
    auto list = entries({70, 70, 70});
    track.templateItemCommandChoose(list[1]);
    track.templateItemCommandChoose(list[2]);
    EXPECT_EQ(track.getDargTemplatePhotoDicInfo().value("TemplatePhotosGragInfo").toList(), (QVariantList{1, 2}));
    // The picture begins at the first chosen entry, at 84, and the drag at the one at 164: 84 -
    // 164 = -80.
    EXPECT_FLOAT_EQ(track.getDragTemplatePhotoPointX(list[2].get()), -80);
    // A chosen entry is no place to drop the chosen entries.
    auto info = entryDrag(120);
    EXPECT_EQ(router->dragMoved(info), unsigned(DragOperationCopy)) << "single entries leave it to the track";
    router->dragEnded();
}

} // namespace
