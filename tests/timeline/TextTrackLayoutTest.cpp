// The text track's data: where new items go and how the layout pass pushes the others, the
// item under a time, zoom passes, deletion, and the track's part of a saved project, also from
// a hostile archive.
#include "TextTrackTestSupport.h"

#include "foundation/KeyedArchiver.h"
#include "foundation/KeyedUnarchiver.h"
#include "model/items/TemplateItem.h"
#include "model/items/TextItem.h"
#include "model/items/TextLineItem.h"
#include "render/RenderController.h"
#include "render/TemplateResources.h"
#include "timeline/TextItemView.h"
#include "appkit/FakeDraggingInfo.h"
#include "render/gallery/QuartzPreviewDrag.h"
#include "timeline/TextLineBackView.h"

#include <QCoreApplication>
#include <cmath>
#include <limits>

using namespace texttest;

namespace {

using TextTrackLayoutTest = TextTrackTest;

// A record under the item's class name with whatever numbers a tampered project holds.
class ForgedTextItem : public Archivable {
public:
    // Keyed by archive key. A key left out of the map is never written, which is how a record with
    // missing fields is made.
    QVariantMap numbers;
    // Claims the real item's name, so the unarchiver builds a text item from this record and its
    // own decoding meets the forged numbers.
    QString archiveClassName() const override { return QStringLiteral("TextItemView"); }
    void encodeWithCoder(KeyedArchiver& coder) override
    {
        for (auto it = numbers.cbegin(); it != numbers.cend(); ++it)
            coder.encodeDouble(it.key(), it.value().toDouble());
    }
};

// A project dictionary through a real archive and back, as the project store writes and reads it.
QVariantMap throughArchive(const QVariantMap& project)
{
    // The checks in this helper are EXPECT and not ASSERT, because a fatal assertion returns
    // without a value and is allowed only in void functions. After a failure the result is simply
    // an empty map.
    QString error;
    const QByteArray data = KeyedArchiver::archivedData(project, &error);
    EXPECT_FALSE(data.isEmpty()) << error.toStdString();
    const QVariant root = KeyedUnarchiver::unarchiveObjectWithData(data, &error);
    EXPECT_TRUE(root.isValid()) << error.toStdString();
    return root.toMap();
}

} // namespace

TEST_F(TextTrackLayoutTest, AddTextAtThePlayheadGoesByTheMiddleOfTheItemUnderIt)
{
    // One item over 250..400 (its middle 325); the playhead at x.
    struct Case {
        float playhead;
        int newIndex;
        std::vector<double> xs; // in track order after the layout pass
    };
    // The new item is 150 wide. At 300 it lies before the middle, covers 300..450 and pushes the
    // old one to 450. At 340 it goes second, and the old item's right edge, 250 + 150, moves it to
    // 400. At 2 it is raised to 4 and ends at 154, short of 250, so the old item stays.
    const Case cases[] = {
        {300, 0, {300, 450}}, // before it: the old item is pushed to 450
        {340, 1, {250, 400}}, // after it: the new item moves to its right edge
        {2, 0, {4, 250}},     // never left of x = 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playhead);
        // Without this, items of the previous case would take part in the layout and shift both
        // the indexes and the expected places.
        track.clearAllData();
        const auto old = place({{250, 150}}).front();
        mainWnd.currentPointx = c.playhead;
        track.addTextHere();
        const auto& items = track.model().aryTextItems();
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(xs(items), c.xs);
        const auto& added = items[std::size_t(c.newIndex)];
        // Compares identity: the entry at the expected index must be the new object, not the old
        // one at a new place.
        EXPECT_NE(added, old);
        EXPECT_EQ(added->frame().size.width, 150);
        EXPECT_EQ(added->frame().size.height, 32);
        EXPECT_EQ(added->frame().origin.y, 4) << "centred in the 40 px track";
        EXPECT_EQ(added->strText_(), QStringLiteral("Add Text Here"));
        // Seconds follow the edges through the axis, and the caption lasts the span.
        for (const auto& item : items) {
            const Rect f = item->frame();
            // The axis is x = 4 + 10 t. An item over 300..450 therefore runs from 29.6 s to 44.6
            // s, which is 15 s.
            EXPECT_FLOAT_EQ(item->startTime_(), float((f.origin.x - 4) / 10));
            EXPECT_FLOAT_EQ(item->endTime_(), float((f.origin.x + f.size.width - 4) / 10));
            EXPECT_NEAR(item->textLineItem()->rendertDuration(), 15, 1e-4);
        }
    }
    EXPECT_GT(mainWnd.log.count("flushTimeLineBackViewSize"), 0);
    EXPECT_GT(mainWnd.log.count("changeTheProject"), 0);
}

TEST_F(TextTrackLayoutTest, AddTextHereTakesTheSecondTextTemplateOrNoneWithoutAStore)
{
    // Runs before the store scope below exists, so this call finds no templates.
    track.addTextHere();
    ASSERT_EQ(track.model().aryTextItems().size(), 1u) << "no store: still an item";

    timelinetest::StoreScope store;
    const QVariantMap second = store.store().informationOfQuartzType(TemplateResources::Text, 1);
    ASSERT_FALSE(second.isEmpty());
    // Far enough right to put the new item behind the first, which makes items[1] the one that
    // took the template.
    mainWnd.currentPointx = 500;
    track.addTextHere();
    const auto& items = track.model().aryTextItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1]->textLineItem()->templateName(), second.value("QuartzName").toString());
    EXPECT_DOUBLE_EQ(items[1]->textLineItem()->oTemplateItem()->dMoveInDuration(), 1);
}

TEST_F(TextTrackLayoutTest, TheItemUnderATimeIsTheEarlierOneAtASharedSecond)
{
    // 0..15 s, 15..30 s, then a gap to 40..55 s.
    const auto items = place({{4, 150}, {154, 150}, {404, 150}});
    // The spans touch at 15 s, so both items hold that second and the track order decides. Ends
    // count as inside, hence 30 and 55 still find an item while 15.01 and 55.5 have moved on.
    struct Case {
        float t;
        int item; // -1: none
    };
    const Case cases[] = {
        {0, 0},
        {15, 0},
        {15.01f, 1},
        {30, 1},
        {35, -1},
        {40, 2},
        {55, 2},
        {55.5f, -1},
        {-1, -1},
        {std::numeric_limits<float>::quiet_NaN(), -1},
        {std::numeric_limits<float>::infinity(), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        const TextItemEntry entry = track.getTextItemForAtTime(c.t);
        if (c.item < 0) {
            // NaN and infinity land here too: the lookup has to answer "none" for them and not
            // fall through to the first or last item.
            EXPECT_TRUE(entry.isNull());
            continue;
        }
        ASSERT_FALSE(entry.isNull());
        EXPECT_EQ(entry.textLineItem, items[std::size_t(c.item)]->textLineItem());
        EXPECT_FLOAT_EQ(entry.startTime_, items[std::size_t(c.item)]->startTime_());
    }
}

TEST_F(TextTrackLayoutTest, ZoomPlacesItemsFromTheirSecondsAndRefreshTimeTakesSecondsFromPlaces)
{
    // In seconds these are 0..15 and 19.6..29.6. At 5 px per second the second item starts at 4 +
    // 19.6 * 5 = 102 and is 10 * 5 = 50 wide.
    const auto items = place({{4, 150}, {200, 100}});
    // Half the zoom: 1 s = 5 px.
    mainWnd.pixelForTime = [](float t) { return 4 + t * 5; };
    track.flushZoomValue();
    EXPECT_EQ(items[0]->frame(), makeRect(4, 4, 75, 32));
    EXPECT_EQ(items[1]->frame(), makeRect(102, 4, 50, 32));
    EXPECT_FLOAT_EQ(items[1]->startTime_(), 19.6f) << "a zoom pass keeps the seconds";

    // An axis answering nonsense leaves the items where they are.
    mainWnd.pixelForTime = [](float) { return std::numeric_limits<float>::quiet_NaN(); };
    track.flushZoomValue();
    EXPECT_EQ(items[1]->frame(), makeRect(102, 4, 50, 32));

    // After a change of the photo track the items keep their places and take new seconds.
    mainWnd.timeForPixel = [](float x) { return x / 20; };
    // The second item still covers 102..152, so the new axis gives 102 / 20 = 5.1 s and 152 / 20 =
    // 7.6 s, a caption of 2.5 s.
    track.refreshTextItemTime();
    EXPECT_FLOAT_EQ(items[1]->startTime_(), 5.1f);
    EXPECT_FLOAT_EQ(items[1]->endTime_(), 7.6f);
    EXPECT_NEAR(items[1]->textLineItem()->rendertDuration(), 2.5, 1e-5);
    // By the old seconds, 6 s belonged to the first item (0..15), so a snapshot not published
    // again would return the wrong caption.
    EXPECT_EQ(track.getTextItemForAtTime(6).textLineItem, items[1]->textLineItem()) << "the snapshot follows";

    // An axis without an answer (NaN) keeps the seconds; the layout still holds its invariants.
    mainWnd.timeForPixel = [](float) { return std::numeric_limits<float>::quiet_NaN(); };
    track.refreshTextItemPoint();
    EXPECT_FLOAT_EQ(items[1]->startTime_(), 5.1f);
    // The length is the right edge of the last item, 102 + 50; it comes from the frames and so
    // does not depend on the axis.
    EXPECT_EQ(track.getTextLinePixelLength(), 152);
}

TEST_F(TextTrackLayoutTest, TheLayoutPassCutsRightEdgesToWholePixelsAndOnlyPushesRight)
{
    // The first item ends at 111.25, which is cut to 111, and the second is pushed from 50 to
    // there. It then ends at 141, well before 400, so the third is not touched and is not pulled
    // left either.
    const auto items = place({{10.75, 100.5}, {50, 30}, {400, 20}});
    EXPECT_EQ(xs(items), (std::vector<double>{10.75, 111, 400}));
    EXPECT_EQ(items[1]->frame().size.width, 30) << "widths stay";
}

TEST_F(TextTrackLayoutTest, DeletingTheChosenItemsClosesNothingUpAndReportsTheChoice)
{
    // place returns the list by value, so these shared pointers keep the deleted item alive for
    // the checks on it further down.
    const auto items = place({{4, 150}, {154, 150}, {304, 150}});
    EXPECT_FALSE(track.deleteChosenItem()) << "nothing chosen";
    items[1]->chooseTheItem();
    // A QPointer turns null when its object is destroyed, which lets the test see the view's
    // deletion without touching freed memory.
    QPointer<TextItemView> view = track.viewForTextItem(items[1].get());
    ASSERT_TRUE(view);
    EXPECT_TRUE(track.deleteChosenItem());
    // The view is removed through a deferred delete, which waits for an event loop. No loop runs
    // in the test, so the pending deletions are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(view);
    EXPECT_EQ(track.model().aryTextItems().size(), 2u);
    // The third item stays at 304: the layout pushes only to the right, so the gap of the deleted
    // item remains.
    EXPECT_EQ(xs(track.model().aryTextItems()), (std::vector<double>{4, 304}));
    EXPECT_EQ(mainWnd.lastChooseType, ChooseItemTypeNone);
    EXPECT_FALSE(items[1]->isObservingChoice());
    // 20 s was inside the deleted item, which ran from 15 s to 30 s.
    EXPECT_TRUE(track.getTextItemForAtTime(20).isNull()) << "the render side forgot it";
}

TEST_F(TextTrackLayoutTest, SaveAndReadBackThroughAProjectArchive)
{
    timelinetest::StoreScope store;
    // The second item covers 254..314, that is 25 s to 31 s, so the lookup at 26 s further down
    // must find it.
    const auto items = place({{4, 150}, {254, 60}});
    items[0]->textLineItem()->oTextItem()->setStrContent(QStringLiteral("Hello"));
    const QVariantMap templ = store.store().informationOfQuartzType(TemplateResources::Text, 3);
    items[1]->setTextTemplateDicInfo(templ);

    QVariantMap project;
    track.saveAllDateIntoDic(project);
    ASSERT_TRUE(project.contains(QStringLiteral("TextAryTextViewItems")));
    const QVariantMap stored = throughArchive(project);

    // Declared before the controller that points to it, and separate from the fixture's window, so
    // the reading track shares nothing with the one that saved.
    fakes::FakeMainWnd otherWnd;
    TextLineViewController other;
    other.setDelegate(&otherWnd);
    other.readAllDateFromDic(stored);
    const auto& read = other.model().aryTextItems();
    ASSERT_EQ(read.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i]->frame(), items[i]->frame());
        EXPECT_FLOAT_EQ(read[i]->startTime_(), items[i]->startTime_());
        EXPECT_FLOAT_EQ(read[i]->endTime_(), items[i]->endTime_());
        // A delegate is the address of a live controller, so the reader has to set it to itself
        // for every item it restores.
        EXPECT_EQ(read[i]->delegate(), &other);
        ASSERT_TRUE(other.viewForTextItem(read[i].get()));
        EXPECT_NEAR(read[i]->textLineItem()->rendertDuration(), items[i]->textLineItem()->rendertDuration(), 1e-4);
    }
    EXPECT_EQ(read[0]->strText_(), QStringLiteral("Hello"));
    EXPECT_EQ(read[1]->textLineItem()->templateName(), templ.value("QuartzName").toString());
    EXPECT_EQ(other.getTextItemForAtTime(26).textLineItem, read[1]->textLineItem()) << "readable by the overlay";

    // A project without the key, or with something else under it, gives an empty track.
    other.readAllDateFromDic({});
    EXPECT_TRUE(other.model().aryTextItems().empty());
    timelinetest::LogLines log;
    other.readAllDateFromDic({{QStringLiteral("TextAryTextViewItems"), QStringLiteral("junk")}});
    EXPECT_TRUE(other.model().aryTextItems().empty());
    EXPECT_TRUE(other.getTextItemForAtTime(1).isNull());
    EXPECT_TRUE(log.contains(QStringLiteral("\"TextAryTextViewItems\" is not a list; the text track stays empty")));
    // A record of another class in the list is left out; the others stay.
    QVariantMap mixed = stored;
    QVariantList list = mixed.value(QStringLiteral("TextAryTextViewItems")).toList();
    // Put between the two good records, so that stopping at the wrong one would lose the item
    // behind it and change the count.
    list.insert(1, archiveObjectValue(std::make_shared<TextLineItem>()));
    mixed.insert(QStringLiteral("TextAryTextViewItems"), list);
    other.readAllDateFromDic(mixed);
    EXPECT_EQ(other.model().aryTextItems().size(), 2u);
    EXPECT_TRUE(log.contains(QStringLiteral("1 stored values are not text items and were left out")));
}

TEST_F(TextTrackLayoutTest, ATrackViewThatOutlivesItsControllerCallsNothingBack)
{
    timelinetest::StoreScope store;
    View window(makeRect(0, 0, 1200, 200));
    QPointer<TextLineBackView> back;
    // Held outside the block, so the model survives the controller and its cleared delegate can be
    // checked.
    std::shared_ptr<TextItemModel> item;
    {
        TextLineViewController doomed;
        doomed.setDelegate(&mainWnd);
        doomed.view()->setParent(&window); // placed in a window: the window owns it
        back = doomed.textLineBackView();
        doomed.addTextItemInPoint(100, {});
        item = doomed.model().aryTextItems().front();
    }
    ASSERT_TRUE(back);
    EXPECT_EQ(back->delegate(), nullptr);
    EXPECT_EQ(item->delegate(), nullptr);
    item->chooseTheItem(); // reports to nobody
    // A valid text template at a point inside the track, so the missing controller is what makes
    // the drop fail and not the data.
    const QVariantMap text = store.store().informationOfQuartzType(TemplateResources::Text, 0);
    FakeDraggingInfo drop;
    drop.pasteboard.setData(kQuartzPreviewDragType, QuartzPreviewDrag::dragDataOfInformation(text));
    drop.location = makePoint(300, 20);
    EXPECT_FALSE(back->performDragOperation(drop));
}

TEST_F(TextTrackLayoutTest, HostileNumbersInAStoredItemAreClampedOrRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        QVariantMap numbers;
        float start, end;
        double x, width;
    };
    // Non-finite numbers become 0, infinity included: it is not taken as "very large" and clamped
    // to the maximum. Finite values are clamped to their range; 1e300 is finite as a double but
    // would overflow a float. An end before its start is raised to the start, so 9..2 becomes
    // 9..9.
    const Case cases[] = {
        {"not finite",
         {{"TextItemStartTime", nan}, {"TextItemEndTime", inf}, {"FrameX", -inf}, {"FrameWidth", nan}},
         0,
         0,
         0,
         0},
        {"negative",
         {{"TextItemStartTime", -5.0}, {"TextItemEndTime", -1.0}, {"FrameX", -100.0}, {"FrameWidth", -3.0}},
         0,
         0,
         0,
         0},
        {"huge",
         {{"TextItemStartTime", 1e30}, {"TextItemEndTime", 1e38}, {"FrameX", 1e300}, {"FrameWidth", 1e300}},
         float(TextItemModel::kMaxSeconds),
         float(TextItemModel::kMaxSeconds),
         TextItemModel::kMaxPixels,
         TextItemModel::kMaxPixels},
        {"end before start",
         {{"TextItemStartTime", 9.0}, {"TextItemEndTime", 2.0}, {"FrameX", 40.0}, {"FrameWidth", 30.0}},
         9,
         9,
         40,
         30},
        {"missing", {}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto forged = std::make_shared<ForgedTextItem>();
        forged->numbers = c.numbers;
        // The forged record takes the same way through the archive as a saved project, so the
        // item's real decoding does the clamping.
        const QVariantMap stored = throughArchive({{"TextAryTextViewItems", QVariantList{archiveObjectValue(forged)}}});
        track.readAllDateFromDic(stored);
        const auto& items = track.model().aryTextItems();
        // One item in each round also shows that reading dropped the item of the case before.
        ASSERT_EQ(items.size(), 1u);
        EXPECT_FLOAT_EQ(items[0]->startTime_(), c.start);
        EXPECT_FLOAT_EQ(items[0]->endTime_(), c.end);
        EXPECT_DOUBLE_EQ(items[0]->frame().origin.x, c.x);
        EXPECT_DOUBLE_EQ(items[0]->frame().size.width, c.width);
        EXPECT_EQ(items[0]->strText_(), QStringLiteral("Add Text Here")) << "no caption stored";
        // The track stays usable: a layout pass and a lookup do not trip over it.
        track.refreshTextItemPoint();
        // With the huge case both the place and the width sit at the maximum, and their sum must
        // still be a finite length.
        EXPECT_TRUE(std::isfinite(track.getTextLinePixelLength()));
        EXPECT_TRUE(track.getTextItemForAtTime(1).isNull()) << "an item without a caption draws nothing";
    }
}
