// The text track's views headless: presses in the edge zones resize down to 20 px, a move
// pushed 20 px past a neighbour turns into a re-ordering drag and its drop re-orders, choice
// through clicks, the context menu, template drops on the track and on an item, and drawing.
#include "TextTrackTestSupport.h"

#include "appkit/DragSession.h"
#include "appkit/FakeDraggingInfo.h"
#include "foundation/KeyedUnarchiver.h"
#include "model/items/TextLineItem.h"
#include "render/RenderController.h"
#include "render/TemplateResources.h"
#include "render/gallery/QuartzPreviewDrag.h"
#include "timeline/ChooseTimeLineItem.h"
#include "timeline/TextItemView.h"
#include "timeline/TextLineBackView.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

using namespace texttest;

namespace {

// A press on an item, drags measured from it in window terms (the item moves under the
// pointer while it is dragged), and the release.
class Gesture {
public:
    // The press point is kept in window coordinates because the view's own coordinates shift as
    // soon as the drag moves it. The view must already be inside its window, and must live as long
    // as the gesture.
    Gesture(TextItemView* view, double x, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
        : m_view(view), m_window(view->window())
    {
        const QPointF at = view->toQt(makePoint(x, 16));
        m_pressInWindow = view->mapTo(m_window, at);
        QTest::mousePress(view, Qt::LeftButton, modifiers, at.toPoint());
    }
    // dx is the whole distance from the press, not from the previous step, so dragBy(50) followed
    // by dragBy(100) ends at 100. If the item has already moved 50 px by then, the local point is
    // only 50 px right of the press.
    void dragBy(double dx)
    {
        const QPointF local = m_view->mapFrom(m_window, m_pressInWindow + QPointF(dx, 0));
        QMouseEvent move(QEvent::MouseMove, local, m_view->mapToGlobal(local), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(m_view, &move);
        m_last = local;
    }
    // Uses the point of the last drag, so call dragBy first: m_last starts at (0, 0), and a
    // release without a drag would be sent there.
    void release() { QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, m_last.toPoint()); }

private:
    TextItemView* m_view;
    QWidget* m_window;
    QPointF m_pressInWindow;
    QPointF m_last;
};

using TextTrackViewsTest = TextTrackTest;

// The location is in the track's coordinates, at half its 40 px height. fromThisProcess tells the
// track's own drags from those of other programs.
FakeDraggingInfo dragOf(const QString& type, const QByteArray& data, double x, bool fromThisProcess = true)
{
    FakeDraggingInfo info;
    info.pasteboard.setData(type, data);
    info.location = makePoint(x, 20);
    info.fromThisProcess = fromThisProcess;
    return info;
}

} // namespace

TEST_F(TextTrackViewsTest, PressesInTheSevenPixelEdgesResizeDownToTwentyPixels)
{
    // Neighbours at 4..54 and 500..650 around an item at 200..350.
    struct Case {
        const char* name;
        double pressX, dx;
        Rect expected; // after the layout pass that follows the release
    };
    // The item's edges are 200 and 350. Shrinking from the left keeps 350 and stops at 20 px wide,
    // so x = 330. Growing to the left stops at 54, which leaves 350 - 54 = 296. Growing to the
    // right stops at 500, a width of 300. The zones are x < 7 and x >= 150 - 7 = 143, so 7 and 142
    // move the item instead.
    const Case cases[] = {
        {"left edge, shrunk", 3, 500, makeRect(330, 4, 20, 32)},
        {"right edge, shrunk", 146, -500, makeRect(200, 4, 20, 32)},
        {"left edge, stopped by the item before", 0, -300, makeRect(54, 4, 296, 32)},
        {"right edge, stopped by the item after", 149, 300, makeRect(200, 4, 300, 32)},
        {"left edge zone ends at 7", 6, -10, makeRect(190, 4, 160, 32)},
        {"a press at 7 moves", 7, 10, makeRect(210, 4, 150, 32)},
        {"a press left of width - 7 moves", 142, -10, makeRect(190, 4, 150, 32)},
        {"right edge zone starts at width - 7", 143, 10, makeRect(200, 4, 160, 32)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        track.clearAllData();
        const auto items = place({{4, 50}, {200, 150}, {500, 150}});
        const auto& item = items[1];
        Gesture gesture(track.viewForTextItem(item.get()), c.pressX);
        // Two steps, because the item changes under the pointer after the first. Code that added
        // the second distance to the first would end 1.5 times too far in the cases that no limit
        // stops.
        gesture.dragBy(c.dx / 2);
        gesture.dragBy(c.dx);
        gesture.release();
        EXPECT_EQ(item->frame(), c.expected);
        EXPECT_EQ(track.viewForTextItem(item.get())->frame(), c.expected) << "the view follows";
        EXPECT_NEAR(item->textLineItem()->rendertDuration(), c.expected.size.width / 10, 1e-4);
    }
}

TEST_F(TextTrackViewsTest, AMovePushedTwentyPixelsPastANeighbourStartsTheReorderingDrag)
{
    // The two items touch at 154, so the pressed one cannot move at all towards the other and the
    // full dx counts as push against the neighbour. 20 is the first distance that starts a drag.
    struct Case {
        const char* name;
        int moved; // index of the item pressed
        double dx;
        bool drags;
    };
    const Case cases[] = {
        {"19 px left of the item before", 1, -19, false},
        {"20 px left of the item before", 1, -20, true},
        {"19 px right of the item after", 0, 19, false},
        {"20 px right of the item after", 0, 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        track.clearAllData();
        const auto items = place({{4, 150}, {154, 150}});
        // Collects the drag requests so that the test can inspect them. A new one in each round
        // starts the count at zero.
        DragRecorder drags;
        Gesture gesture(track.viewForTextItem(items[std::size_t(c.moved)].get()), 75);
        gesture.dragBy(c.dx);
        gesture.release();
        EXPECT_EQ(xs(items), (std::vector<double>{4, 154})) << "held at the neighbour";
        ASSERT_EQ(drags.requests().size(), c.drags ? 1u : 0u);
        if (!c.drags)
            continue;
        const DragRequest& drag = drags.requests().front();
        EXPECT_EQ(drag.type, QStringLiteral("DragViewTextItemPasteboard"));
        // As wide as the item but as high as the track, 40 px and not the item's 32.
        EXPECT_EQ(drag.image.size(), QSize(150, 40));
        const QVariantMap info = KeyedUnarchiver::unarchiveObjectWithData(drag.data).toMap();
        // The item was held in place while the pointer went on, so from the press at 75 it is at
        // 55 after -20 and at 95 after +20.
        EXPECT_DOUBLE_EQ(info.value("MouseDownXValue").toDouble(), 75 + c.dx) << "the pointer inside the picture";
    }
}

TEST_F(TextTrackViewsTest, DroppingTheReorderingDragMovesTheChosenItemsThere)
{
    const auto items = place({{4, 150}, {154, 150}, {304, 150}});
    DragRecorder drags;
    // Choose the last two, then drag them left past the first.
    QTest::mouseClick(track.viewForTextItem(items[1].get()), Qt::LeftButton, Qt::NoModifier, QPoint(75, 16));
    QTest::mouseClick(track.viewForTextItem(items[2].get()), Qt::LeftButton, Qt::ShiftModifier, QPoint(75, 16));
    // A plain press on an item that is already chosen must leave the choice alone, or the drag
    // would carry this item only.
    Gesture gesture(track.viewForTextItem(items[2].get()), 75);
    gesture.dragBy(-40);
    gesture.release();
    ASSERT_EQ(drags.requests().size(), 1u);
    const DragRequest& drag = drags.requests().front();
    EXPECT_EQ(drag.image.size(), QSize(300, 40)) << "both chosen items";
    // The picture starts at the first chosen item, so the pressed one begins 150 px into it. The
    // pointer adds 75 - 40 = 35 within that item, 185 in all.
    EXPECT_DOUBLE_EQ(KeyedUnarchiver::unarchiveObjectWithData(drag.data).toMap().value("MouseDownXValue").toDouble(),
                     150 + 35);

    TextLineBackView* back = track.textLineBackView();
    // Another program cannot re-order the track.
    FakeDraggingInfo foreign = dragOf(drag.type, drag.data, 190, false);
    EXPECT_EQ(back->draggingEntered(foreign), DragOperationNone);
    EXPECT_FALSE(back->performDragOperation(foreign));

    FakeDraggingInfo own = dragOf(drag.type, drag.data, 190);
    EXPECT_EQ(back->draggingEntered(own), DragOperationCopy);
    EXPECT_EQ(back->draggingUpdated(own), DragOperationCopy);
    EXPECT_FALSE(back->insertLineDrawView()->isHidden());
    // The group's left edge will be where the pointer is less its offset in the picture, 190 - 185
    // = 5, and the marker is drawn 1 px left of that.
    EXPECT_DOUBLE_EQ(back->insertLineDrawView()->frame().origin.x, 190 - 185 - 1);
    EXPECT_TRUE(back->performDragOperation(own));
    EXPECT_TRUE(back->insertLineDrawView()->isHidden());
    const auto& now = track.model().aryTextItems();
    // The left edge at 5 lies before the middle of the first item (79), so the group goes in
    // front. It covers 5..305 and pushes that item to 305. items is a copy from before the drop
    // and still names them in the old order.
    EXPECT_EQ(now, (std::vector<std::shared_ptr<TextItemModel>>{items[1], items[2], items[0]}));
    EXPECT_EQ(xs(now), (std::vector<double>{5, 155, 305})) << "the group keeps together";
}

TEST_F(TextTrackViewsTest, ClicksChooseOneTextItemAsTypeThreeAndARunAsNone)
{
    const auto items = place({{4, 150}, {154, 150}, {304, 150}});
    QTest::mouseClick(track.viewForTextItem(items[0].get()), Qt::LeftButton, Qt::NoModifier, QPoint(75, 16));
    EXPECT_EQ(mainWnd.lastChooseType, ChooseItemTypeText);
    EXPECT_EQ(track.chooseTextItemData(), items[0]->textLineItem());
    // The item runs from 0 s to 15 s.
    EXPECT_FLOAT_EQ(track.getChooseTextItemMiddleTime(), 7.5f);

    QTest::mouseClick(track.viewForTextItem(items[2].get()), Qt::LeftButton, Qt::ShiftModifier, QPoint(75, 16));
    EXPECT_EQ(mainWnd.lastChooseType, ChooseItemTypeNone);
    // The middle item was never clicked: Shift chooses the whole run between the two clicks.
    EXPECT_TRUE(items[0]->isChoose_() && items[1]->isChoose_() && items[2]->isChoose_());
    EXPECT_EQ(track.chooseTextItemData(), nullptr);
    // With several items chosen there is no single caption or middle, so the answers are null and
    // 0.
    EXPECT_FLOAT_EQ(track.getChooseTextItemMiddleTime(), 0);

    // Cmd (the Control key here) takes two off again: one left, type 3.
    QTest::mouseClick(track.viewForTextItem(items[0].get()), Qt::LeftButton, Qt::ControlModifier, QPoint(75, 16));
    QTest::mouseClick(track.viewForTextItem(items[1].get()), Qt::LeftButton, Qt::ControlModifier, QPoint(75, 16));
    EXPECT_EQ(mainWnd.lastChooseType, ChooseItemTypeText);
    EXPECT_EQ(track.chooseTextItemData(), items[2]->textLineItem());

    // A choice elsewhere on the timeline takes this track's away.
    TimelineChoice::postChoiceDidChange();
    EXPECT_FALSE(items[2]->isChoose_());
    EXPECT_EQ(mainWnd.lastChooseType, ChooseItemTypeNone);
}

TEST_F(TextTrackViewsTest, ContextMenuOffersEditOrFinishEditAndDelete)
{
    const auto items = place({{4, 150}});
    TextItemView* view = track.viewForTextItem(items[0].get());
    QMenu* menu = view->menuForEvent({});
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), QStringLiteral("Text Item Menu"));
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Edit"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Delete Selection Item"));
    // Triggering the actions shows that each is wired to the main window and not just labelled.
    menu->actions()[0]->trigger();
    menu->actions()[1]->trigger();
    EXPECT_TRUE(mainWnd.log.calls().contains("editISelectItem"));
    EXPECT_TRUE(mainWnd.log.calls().contains("deleteSelectItem"));

    mainWnd.editing = true;
    // The menu is requested again because the first label depends on the editing state at the time
    // of the call.
    EXPECT_EQ(view->menuForEvent({})->actions()[0]->text(), QStringLiteral("Finish Edit"));
}

TEST_F(TextTrackViewsTest, TextTemplatesDropOnTheTrackAsNewItemsAndOnAnItemAsItsTemplate)
{
    timelinetest::StoreScope store;
    const QVariantMap text = store.store().informationOfQuartzType(TemplateResources::Text, 2);
    const QVariantMap motion = store.store().informationOfQuartzType(TemplateResources::Motion, 0);
    ASSERT_FALSE(text.isEmpty());
    ASSERT_FALSE(motion.isEmpty());
    // Both kinds of template travel under the same drag type, so the track has to look into the
    // data to tell them apart.
    const QByteArray textData = QuartzPreviewDrag::dragDataOfInformation(text);
    const QByteArray motionData = QuartzPreviewDrag::dragDataOfInformation(motion);
    TextLineBackView* back = track.textLineBackView();

    // A motion template is refused: no marker, no item.
    FakeDraggingInfo wrong = dragOf(kQuartzPreviewDragType, motionData, 600);
    EXPECT_EQ(back->draggingEntered(wrong), DragOperationNone);
    // Moving on after a refused entry must be refused as well, otherwise the marker would appear
    // for a drop that cannot happen.
    EXPECT_EQ(back->draggingUpdated(wrong), DragOperationNone);
    EXPECT_TRUE(back->insertLineDrawView()->isHidden());
    EXPECT_FALSE(back->performDragOperation(wrong));
    EXPECT_TRUE(track.model().aryTextItems().empty());

    // Data any program could offer, naming no template of the store: refused too.
    FakeDraggingInfo forged = dragOf(kQuartzPreviewDragType, QByteArray("not an archive"), 600);
    EXPECT_EQ(back->draggingEntered(forged), DragOperationNone);

    // A text template on an empty part of the track adds an item there.
    FakeDraggingInfo drop = dragOf(kQuartzPreviewDragType, textData, 600);
    EXPECT_EQ(back->draggingEntered(drop), DragOperationCopy);
    EXPECT_EQ(back->draggingUpdated(drop), DragOperationCopy);
    EXPECT_FALSE(back->insertLineDrawView()->isHidden());
    // A template drag has no picture offset to subtract, so the marker is just 1 px left of the
    // pointer: 600 - 1.
    EXPECT_DOUBLE_EQ(back->insertLineDrawView()->frame().origin.x, 599);
    EXPECT_TRUE(back->performDragOperation(drop));
    EXPECT_TRUE(back->insertLineDrawView()->isHidden());
    const auto& items = track.model().aryTextItems();
    ASSERT_EQ(items.size(), 1u);
    // The left edge goes to the drop point and the width is the usual 150 px, which makes 15 s on
    // this axis.
    EXPECT_EQ(items[0]->frame(), makeRect(600, 4, 150, 32));
    EXPECT_EQ(items[0]->textLineItem()->templateName(), text.value("QuartzName").toString());

    // On an item: that item takes the template and keeps its text, times and duration.
    const auto item = items[0];
    item->textLineItem()->oTextItem()->setStrContent(QStringLiteral("Keep me"));
    const QVariantMap other = store.store().informationOfQuartzType(TemplateResources::Text, 0);
    // A value other than the 1 expected after the drop, so the check can tell that the new
    // template brought its own duration.
    item->textLineItem()->oTemplateItem()->setDMoveInDuration(3);
    const float start = item->startTime_(), end = item->endTime_();
    TextItemView* view = track.viewForTextItem(item.get());
    // 650 lies within the item's span of 600..750.
    FakeDraggingInfo onItem = dragOf(kQuartzPreviewDragType, QuartzPreviewDrag::dragDataOfInformation(other), 650);
    FakeDraggingInfo motionOnItem = dragOf(kQuartzPreviewDragType, motionData, 650);
    EXPECT_EQ(view->draggingEntered(motionOnItem), DragOperationNone);
    EXPECT_FALSE(item->isAccept_());
    EXPECT_FALSE(view->performDragOperation(motionOnItem));
    EXPECT_EQ(view->draggingEntered(onItem), DragOperationCopy);
    // The accept flag is set while a usable template hovers over the item and has to be cleared by
    // the drop, or the item would stay marked.
    EXPECT_TRUE(item->isAccept_());
    // Adding the item has already reported changes, so the log is emptied to count the one made by
    // this drop.
    mainWnd.log.clear();
    EXPECT_TRUE(view->performDragOperation(onItem));
    EXPECT_FALSE(item->isAccept_());
    EXPECT_EQ(item->textLineItem()->templateName(), other.value("QuartzName").toString());
    EXPECT_DOUBLE_EQ(item->textLineItem()->oTemplateItem()->dMoveInDuration(), 1);
    EXPECT_EQ(item->strText_(), QStringLiteral("Keep me"));
    EXPECT_FLOAT_EQ(item->startTime_(), start);
    EXPECT_FLOAT_EQ(item->endTime_(), end);
    EXPECT_NEAR(item->textLineItem()->rendertDuration(), 15, 1e-4);
    EXPECT_EQ(mainWnd.log.count("changeTheProject"), 1);
    EXPECT_EQ(track.model().aryTextItems().size(), 1u);
}

TEST_F(TextTrackViewsTest, AnItemDrawsItsGreenBoxAndTheAmberFrameWhenChosen)
{
    const auto items = place({{4, 150}});
    TextItemView* view = track.viewForTextItem(items[0].get());
    // Takes a new snapshot at each call, so a colour read after a change shows the new state.
    // Image rows count from the top: 6 from the bottom of a 32 px item is row 25.
    const auto colourAt = [&](int x, int yFromBottom) {
        const QImage shot = view->snapshot();
        return shot.pixelColor(x, shot.height() - 1 - yFromBottom);
    };
    // Asks only that green leads red and blue by a margin, because a gradient has no single colour
    // to compare with.
    const auto isGreen = [](const QColor& c) { return c.green() > c.red() + 50 && c.green() > c.blue() + 30; };
    EXPECT_TRUE(isGreen(colourAt(140, 6))) << "the green gradient";
    EXPECT_FALSE(isGreen(colourAt(0, 0))) << "outside the rounded corner";
    const QColor edge = colourAt(75, 1);
    // Adds up the distance from the amber's red and green; more than 100 is far outside the
    // tolerance of 30 used for the chosen frame below.
    EXPECT_GT(std::abs(edge.red() - 251) + std::abs(edge.green() - 207), 100) << "not chosen: no amber";

    items[0]->chooseTheItem();
    const QColor chosen = colourAt(75, 1);
    EXPECT_NEAR(chosen.red(), 251, 30);
    EXPECT_NEAR(chosen.green(), 207, 30);
    EXPECT_NEAR(chosen.blue(), 15, 40);

    // The whole track for a person to look at ($STUDIO_SCREENSHOT_DIR).
    place({{200, 150}, {400, 60}});
    EXPECT_TRUE(
        testsupport::saveScreenshot(track.view()->snapshot(), QStringLiteral("text-track.png"), folders.tempPath()));

    // Too small to draw: nothing, and no crash.
    const Rect f = items[0]->frame();
    // Set straight on the model without a layout pass; the view has to take the new width from the
    // item itself.
    items[0]->setFrame(makeRect(f.origin.x, f.origin.y, 2, f.size.height));
    // Column 1 is the last one of a 2 px wide picture, and row 16 is half its height.
    EXPECT_FALSE(isGreen(view->snapshot().pixelColor(1, 16)));
}
