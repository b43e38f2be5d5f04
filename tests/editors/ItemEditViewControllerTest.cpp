/*
 * Drives one inspector through its start and end calls and checks the stack of panels it lays out,
 * how header clicks fold and unfold them, and what reaches the edited record and the delegate. The
 * fixture reads the live panel frames and turns their upward y into distances from the document's
 * top, so tests compare plain titles, heights and tops. An edit is closed with endEditting before
 * another one starts on the same inspector, because that call writes the panels' values and tells
 * the delegate. The last test builds the shared support object in an inner scope instead, to see
 * what outlives it.
 */
#include "EditorsTestSupport.h"

#include "appkit/ScrollView.h"
#include "editors/FilterViewController.h"
#include "editors/MaskViewController.h"
#include "editors/NormalTextViewController.h"
#include "editors/PhotoMotionViewController.h"
#include "editors/SlideshowViewController.h"
#include "editors/TopTitleView.h"
#include "editors/TransitionViewController.h"
#include "model/items/PhotoLineItemImage.h"
#include "model/items/PhotoLineItemText.h"
#include "model/items/PhotoLineItemVideo.h"
#include "editors/NormalDisplayView.h"
#include "model/items/SlideLineItem.h"
#include "model/items/TextLineItem.h"
#include "support/TestSupport.h"

#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace editorstest;

namespace {

// The inspector, its recording delegate and show() come from InspectorFixture, which does not
// depend on the test framework. That is why the lifetime test at the end can create one as a local
// object.
class ItemEditViewControllerTest : public ::testing::Test, protected InspectorFixture {
protected:
    struct Section {
        QString title;
        double height;
        double top; // distance of the panel's top edge from the document's top
    };
    // The shown panels, top to bottom.
    std::vector<Section> sections()
    {
        std::vector<Section> out;
        // The document's height is needed to turn frames around. In a 646-point document, a panel
        // 176 points tall at y 470 gets top 646 - (470 + 176) = 0.
        const double docHeight = inspector.vBackgroundView()->frame().size.height;
        // The order is the one the inspector returns and nothing is sorted here, so a wrong order
        // shows up in the titles and in the tops.
        for (TopTitleView* header : inspector.currentTopTitleViewsOfType(inspector.enumEditType())) {
            auto* panel = qobject_cast<View*>(header->parentWidget());
            const Rect f = panel->frame();
            out.push_back({header->strTitle(), f.size.height, docHeight - (f.origin.y + f.size.height)});
        }
        return out;
    }
    QStringList titles()
    {
        QStringList out;
        for (const Section& s : sections())
            out << s.title;
        return out;
    }
    // Ten points down is the middle of a folded panel, which is 20 points tall and shows just its
    // header, so the same point hits the header in both states.
    static void click(TopTitleView* header) { QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(40, 10)); }
};

} // namespace

TEST_F(ItemEditViewControllerTest, EachKindShowsItsStackFromTheTop)
{
    show();
    struct Case {
        std::function<void()> start;
        int type;
        QStringList titles;
    };
    const Case cases[] = {
        {[&] { inspector.startEdittingPhotoLineItem(makePhoto()); }, 1, {"Motion:", "Transition:", "Filter:", "Mask:"}},
        {[&] { inspector.startEdittingPhotoLineItem(makeClip()); }, 2, {"Motion:", "Transition:", "Filter:", "Mask:"}},
        {[&] { inspector.startEdittingPhotoLineItem(makeTextSlide()); },
         3,
         {"Text:", "Motion:", "Transition:", "Mask:"}},
        {[&] { inspector.startEdittingSlideLineItem(std::make_shared<SlideLineItem>()); },
         4,
         {"Slideshow:", "Transition:", "Background:"}},
        {[&] { inspector.startEdittingSlideshowPhoto(makePhoto()); }, 5, {"Filter:"}},
        {[&] { inspector.startEdittingTextLineItem(std::make_shared<TextLineItem>()); }, 6, {"Text:", "Template:"}},
    };
    // The cases share one inspector and run in sequence, so each also checks that nothing of the
    // previous stack is left behind. The trace adds the type to the failures that follow it.
    for (const Case& c : cases) {
        c.start();
        SCOPED_TRACE(c.type);
        EXPECT_EQ(inspector.enumEditType(), c.type);
        EXPECT_FALSE(inspector.view()->isHidden());
        EXPECT_EQ(titles(), c.titles);
        // The running sum is where the next panel has to begin. For a photo the heights 176, 176,
        // 144 and 150 put the tops at 0, 176, 352 and 496; a gap or an overlap breaks the equality
        // at the first wrong panel.
        double top = 0;
        int shown = 0;
        for (const Section& s : sections()) {
            EXPECT_EQ(s.top, top) << s.title.toStdString() << ": no gap above";
            top += s.height;
        }
        // This walks every header the inspector owns, not just those of the current type. A panel
        // outside the stack has to report a height of zero, so the number of positive heights must
        // equal the number of titles.
        for (TopTitleView* header : inspector.mtAryTopTitleViews())
            shown += header->currentBackViewHeight() > 0;
        EXPECT_EQ(shown, c.titles.size()) << "the other panels are hidden";
        inspector.endEditting();
    }

    // The heights fixed for the text-track stack.
    inspector.startEdittingTextLineItem(std::make_shared<TextLineItem>());
    const auto text = sections();
    ASSERT_EQ(text.size(), 2u);
    EXPECT_EQ(text[0].height, 219);
    EXPECT_EQ(text[1].height, 176);
}

TEST_F(ItemEditViewControllerTest, ExpandedPhotoStackIs646PointsAndScrolls)
{
    // The view is kept at 300 points so that the stack of 176 + 176 + 144 + 150 = 646 points
    // cannot fit and the document has to be taller than what is visible.
    show(316, 300);
    inspector.startEdittingPhotoLineItem(makePhoto());
    EXPECT_EQ(inspector.vBackgroundView()->frame().size.height, 646);
    const auto s = sections();
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].height, 176);
    EXPECT_EQ(s[1].height, 176);
    EXPECT_EQ(s[2].height, 144);
    EXPECT_EQ(s[3].height, 150);
    EXPECT_LT(inspector.slvDisplayView()->documentVisibleRect().size.height, 646);
}

TEST_F(ItemEditViewControllerTest, CollapsedStackKeepsFourHeadersAtTheTopOfATallerDocument)
{
    show(316, 500);
    inspector.startEdittingPhotoLineItem(makePhoto());
    for (TopTitleView* header : inspector.currentTopTitleViewsOfType(1)) {
        click(header); // collapsing lays out at once
        EXPECT_FALSE(header->bIsExpansion());
    }
    // Folding creates no animation, so the frames can be read straight after the clicks without
    // waiting.
    EXPECT_EQ(inspector.oViewsAnimations(), nullptr);
    // The four folded panels need just 4 x 20 = 80 points, but the document does not become
    // shorter than the 500-point view. As y grows upward, the first panel must then sit at y 480;
    // one left at the bottom would not have top 0.
    EXPECT_EQ(inspector.vBackgroundView()->frame().size.height, 500);
    const auto s = sections();
    ASSERT_EQ(s.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s[i].height, 20);
        EXPECT_EQ(s[i].top, 20 * i);
    }
    // Folding hides the body; the headers stay visible.
    EXPECT_TRUE(inspector.vCtrlFilterViewController()->vBackgroundView()->isHidden());
    EXPECT_FALSE(inspector.vCtrlFilterViewController()->vTopTitleView()->isHidden());

    // The choice holds for the next item and the next stack.
    inspector.endEditting();
    // This stack holds the filter panel alone, and its header was folded while the photo was
    // edited. Its 20 points, instead of the 144 of the open panel, show that the fold belongs to
    // the panel and not to the item.
    inspector.startEdittingSlideshowPhoto(makePhoto());
    ASSERT_EQ(sections().size(), 1u);
    EXPECT_EQ(sections()[0].height, 20);
}

TEST_F(ItemEditViewControllerTest, ExpandingAnimatesAndFreezesTheHeadersUntilItEnds)
{
    // At 800 points the whole 646-point stack is in view, so no scrolling mixes with the clicks.
    show(316, 800);
    inspector.startEdittingPhotoLineItem(makePhoto());
    TopTitleView* motion = inspector.vCtrlPhotoMotionViewController()->vTopTitleView();
    TopTitleView* filter = inspector.vCtrlFilterViewController()->vTopTitleView();
    click(motion); // collapse: at once
    // The first panel is down to its 20-point header, so the second one starts at 20. The layout
    // is read with no wait in between, which holds for folding but not for unfolding.
    ASSERT_EQ(sections()[1].top, 20);
    EXPECT_TRUE(inspector.vCtrlPhotoMotionViewController()->vBackgroundView()->isHidden());
    EXPECT_FALSE(inspector.vCtrlFilterViewController()->vBackgroundView()->isHidden()) << "other bodies stay";

    click(motion); // expand: animated
    ASSERT_NE(inspector.oViewsAnimations(), nullptr);
    EXPECT_DOUBLE_EQ(inspector.oViewsAnimations()->duration(), 0.3);
    // All four panels take part although just one unfolds, because the ones below it have to move
    // down.
    EXPECT_EQ(inspector.oViewsAnimations()->entries().size(), 4u);
    // Headers are disabled while the panels move. A second fold in that time would start a new
    // layout from frames that are still changing.
    EXPECT_FALSE(filter->bEnable());
    click(filter);
    EXPECT_TRUE(filter->bIsExpansion()) << "a click during the animation does nothing";

    // The inspector drops its animation object when it ends, so a null pointer is the sign that
    // the final frames are set and the headers answer again.
    ASSERT_TRUE(testsupport::waitFor([&] { return inspector.oViewsAnimations() == nullptr; }));
    EXPECT_TRUE(filter->bEnable());
    EXPECT_EQ(sections()[1].top, 176);
    click(filter);
    EXPECT_FALSE(filter->bIsExpansion());
}

TEST_F(ItemEditViewControllerTest, ResizingRelaysOutWithoutAnimation)
{
    show(316, 300);
    inspector.startEdittingSlideLineItem(std::make_shared<SlideLineItem>());
    // The view grows from 300 to 900 points with an edit open. The document follows to 900, and
    // the panels keep their distance from the top: the first two fill 352 points, so the third
    // starts there.
    inspector.view()->setFrame(makeRect(0, 0, 316, 900));
    QApplication::processEvents();
    EXPECT_EQ(inspector.oViewsAnimations(), nullptr);
    EXPECT_EQ(inspector.vBackgroundView()->frame().size.height, 900);
    const auto s = sections();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].top, 0);
    EXPECT_EQ(s[2].top, 352);
}

TEST_F(ItemEditViewControllerTest, EndEdittingWritesTopToBottomThenTellsTheDelegateAndHides)
{
    show();
    auto photo = makePhoto();
    // The mask field takes output pixels while the record keeps a ratio, so the output size has to
    // be known: 640 of 1280 is stored as 0.5.
    inspector.updateDisplaySize(makeSize(1280, 720));
    inspector.startEdittingPhotoLineItem(photo);
    // The two values go into controls of different panels and are looked for in the record after
    // endEditting, so every panel of the stack has to be asked to write, not just the last one
    // used.
    inspector.vCtrlTransitionViewController()->sldDuration()->setDoubleValue(4.5);
    inspector.vCtrlMaskViewController()->edtMaskX()->setStringValue(QStringLiteral("640"));
    inspector.endEditting();
    EXPECT_DOUBLE_EQ(photo->oTransitionItem()->dDuration(), 4.5);
    EXPECT_DOUBLE_EQ(photo->oMaskItem()->dX(), 0.5);
    // The whole log is compared, so the end must be reported exactly once and the control changes
    // above must have reported nothing.
    EXPECT_EQ(delegate.log.calls(), QStringList{"itemEditViewControllerWillEndEditting"});
    EXPECT_TRUE(inspector.view()->isHidden());
    EXPECT_FALSE(inspector.vCtrlTransitionViewController()->isEditing());

    // Type 0 only tells the delegate; custom-motion and preview requests then reach no record.
    delegate.log.clear();
    inspector.displayWithType(0);
    inspector.endEditting();
    inspector.becomeCustomMotion();
    inspector.previewMotionInMotionCrop();
    EXPECT_EQ(delegate.log.calls(), QStringList{"itemEditViewControllerWillEndEditting"});
    // The photo was released by the first endEditting. A motion name turned into the custom one
    // here would mean that the inspector still held the old record.
    EXPECT_NE(photo->oMotionItem()->strMotionName(), QStringLiteral("Custom.qtz"));
}

TEST_F(ItemEditViewControllerTest, TextSlideInsideASegmentOnlyShowsTheInspector)
{
    show();
    // Leaves type 6 behind on purpose. Starting a slideshow photo would normally set type 5, so
    // finding 6 afterwards shows that the text slide made the inspector visible without choosing a
    // stack or starting a panel.
    inspector.startEdittingTextLineItem(std::make_shared<TextLineItem>());
    inspector.endEditting();
    inspector.startEdittingSlideshowPhoto(makeTextSlide());
    EXPECT_FALSE(inspector.view()->isHidden());
    EXPECT_EQ(inspector.enumEditType(), 6);
    EXPECT_FALSE(inspector.vCtrlFilterViewController()->isEditing());
}

TEST_F(ItemEditViewControllerTest, PanelsMessagesReachTheDelegateUnchanged)
{
    show();
    auto photo = makePhoto();
    // The name is read before the edit so that the end of the test can show the record untouched:
    // the panels report a pick, and applying it is left to the delegate.
    const QString motionName = photo->oMotionItem()->strMotionName();
    inspector.startEdittingPhotoLineItem(photo);
    inspector.vCtrlPhotoMotionViewController()->previewItemDidChangedToNewTitle(QStringLiteral("PanLeft.qtz"));
    inspector.vCtrlTransitionViewController()->previewItemDidChangedToNewTitle(QStringLiteral("Fade.qtz"));
    inspector.vCtrlFilterViewController()->resetArguments();
    // The log keeps the order of the calls, so this checks the names passed on and also that each
    // message arrives once, in the order it was sent.
    EXPECT_EQ(delegate.log.calls(),
              (QStringList{"updatePhotoMotionName(PanLeft.qtz)", "updateTransitionName(Fade.qtz)", "filterDidChange"}));
    // The panel that picked changes nothing itself.
    EXPECT_EQ(photo->oMotionItem()->strMotionName(), motionName);
}

TEST(ItemEditViewControllerLifetimeTest, AnInspectorGoingAwayTakesItsPanelsOutOfAWindowThatStays)
{
    // The window is declared outside the inner block and so outlives the inspector, as a real
    // window can.
    View window(makeRect(0, 0, 400, 700));
    // A QPointer turns null when its object is destroyed, so both can be tested after the block
    // without touching freed memory.
    QPointer<View> inspectorView;
    QPointer<TextField> field;
    {
        // Leaving the block destroys the inspector in the middle of an edit, with text in a field
        // and no endEditting. That order is the point of the test.
        InspectorFixture f;
        window.addSubview(f.inspector.view());
        inspectorView = f.inspector.view();
        f.inspector.startEdittingPhotoLineItem(makePhoto());
        field = f.inspector.vCtrlTransitionViewController()->edtDuration();
        typeInto(field, QStringLiteral("4"), false);
    }
    EXPECT_TRUE(inspectorView) << "the window keeps the view it was given";
    EXPECT_FALSE(field) << "no control is left to call a panel that went away";
}
