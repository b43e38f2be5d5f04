/*
 * Drives the inspector's text, slideshow, background and template panels with simulated user input
 * and checks when each value reaches the item being edited. A test starts an edit, works the
 * panel's controls, then compares what the control shows with what the item holds. Text, font
 * size, font colour and the picture path are expected in the item at once, while slide durations
 * and the background's colour type arrive only when the edit ends, so the order of input, check
 * and endEditting matters. The shared fixture supplies the inspector and a delegate whose log
 * records update calls in order.
 */
#include "EditorsTestSupport.h"

#include "appkit/ColorWell.h"
#include "appkit/OpenPanel.h"
#include "appkit/PopUpButton.h"
#include "appkit/RadioMatrix.h"
#include "editors/NormalDisplayView.h"
#include "editors/NormalTextViewController.h"
#include "editors/PhotoTextViewController.h"
#include "editors/SlideshowBGViewController.h"
#include "editors/SlideshowViewController.h"
#include "editors/TemplateViewController.h"
#include "model/items/PhotoLineItemText.h"
#include "model/items/SlideLineItem.h"
#include "model/items/TextLineItem.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace editorstest;

namespace {

class TextPanelsTest : public ::testing::Test, protected InspectorFixture {
protected:
    // No edit is started here, so a test can prepare its item before the panel loads it.
    void SetUp() override { show(); }
    NormalTextViewController& normal() { return *inspector.vCtrlNormalTextViewController(); }
    PhotoTextViewController& slideText() { return *inspector.vCtrlPhotoTextViewController(); }
};

} // namespace

TEST_F(TextPanelsTest, EmptiedTextShowsThePlaceholderInFieldAndRecordAtOnce)
{
    auto item = std::make_shared<TextLineItem>();
    inspector.startEdittingTextLineItem(item);
    // The window's own focus widget is read because it is known even while the window is not the
    // active one.
    EXPECT_EQ(normal().edtContent()->window()->focusWidget(), normal().edtContent()) << "typing goes into the text";
    // The last argument leaves the text unconfirmed, so the placeholder has to come from the
    // change itself and not from a later commit.
    typeInto(normal().edtContent(), QString(), false);
    EXPECT_EQ(normal().edtContent()->stringValue(), QStringLiteral("Add Text Here"));
    EXPECT_EQ(item->oTextItem()->strContent(), QStringLiteral("Add Text Here"));
    // One entry only: starting the edit reports nothing, and putting the placeholder into the
    // field does not count as a second change.
    EXPECT_EQ(delegate.log.calls(), QStringList{"updateNormalTextItem"});
    // These are two separate key events. The H has to replace the whole placeholder and the i has
    // to be added after it.
    QTest::keyClicks(normal().edtContent(), QStringLiteral("Hi"));
    EXPECT_EQ(item->oTextItem()->strContent(), QStringLiteral("Hi")) << "typing replaces the placeholder";
    inspector.endEditting();

    auto slide = makeTextSlide();
    // Read before the edit starts, so the comparison at the end would also catch a size written
    // while the panel loads.
    const double size = slide->oTextItem()->dFontSize();
    inspector.startEdittingPhotoLineItem(slide);
    // Drops the entries of the first half, so the two calls expected at the end are the emptied
    // text and the colour.
    delegate.log.clear();
    typeInto(slideText().edtContent(), QString(), false);
    EXPECT_EQ(slide->oTextItem()->strContent(), QStringLiteral("Text Here"));
    slideText().clwlFontColor()->chooseByUser(Qt::red);
    EXPECT_EQ(slide->oTextItem()->clFontColor(), QColor(Qt::red));
    EXPECT_DOUBLE_EQ(slide->oTextItem()->dFontSize(), size) << "a text slide's size is not the panel's";
    EXPECT_EQ(delegate.log.calls(), (QStringList{"updatePhotoTextItem", "updatePhotoTextItem"}));
}

TEST_F(TextPanelsTest, EveryKeystrokeAndSizeChangeWritesTheRecord)
{
    auto item = std::make_shared<TextLineItem>();
    inspector.startEdittingTextLineItem(item);
    typeInto(normal().edtContent(), QStringLiteral("Hi"), false);
    EXPECT_EQ(item->oTextItem()->strContent(), QStringLiteral("Hi"));
    // Two letters make two updates; replacing the old content adds none of its own.
    EXPECT_EQ(delegate.log.count("updateNormalTextItem"), 2);
    normal().sldFontSize()->moveByUser(90);
    // Checked with the edit still open, so the slider itself must have written the 90.
    EXPECT_DOUBLE_EQ(item->oTextItem()->dFontSize(), 90);
}

TEST_F(TextPanelsTest, FontMenuStoresTheFamilyNotTheShownTitle)
{
    auto item = std::make_shared<TextLineItem>();
    item->oTextItem()->setStrFontName(QStringLiteral("No Such Face"));
    inspector.startEdittingTextLineItem(item);
    PopUpButton* fonts = normal().ppBtnFontName();
    // Taken after the edit has started, because the unknown name has been appended by then and the
    // count includes it.
    const int last = fonts->numberOfItems() - 1;
    EXPECT_EQ(fonts->indexOfSelectedItem(), last) << "an unknown name is appended and chosen";
    EXPECT_EQ(fonts->itemTitleAtIndex(last), QStringLiteral("No Such Face"));

    // Opening the menu styles every entry at 11 points and may retitle it with a display name.
    fonts->showPopup();
    for (int i = 0; i < fonts->numberOfItems(); ++i)
        EXPECT_DOUBLE_EQ(fonts->styledTitleFont(i).pointSizeF(), 11) << i;
    fonts->hidePopup();
    EXPECT_FALSE(fonts->hasStyledTitle(fonts->indexOfSelectedItem())) << "the chosen entry is plain";

    // Called although the selection has not changed, to force a write from a menu whose titles
    // were restyled. This write and the one in endEditting must both give the family name back.
    normal().fontNameChange();
    EXPECT_EQ(item->oTextItem()->strFontName(), QStringLiteral("No Such Face"));
    inspector.endEditting();
    EXPECT_EQ(item->oTextItem()->strFontName(), QStringLiteral("No Such Face"));
}

TEST_F(TextPanelsTest, TheDefaultFaceAndTheLastEntryArePlain)
{
    auto item = std::make_shared<TextLineItem>(); // "Lucida Grande"
    inspector.startEdittingTextLineItem(item);
    PopUpButton* fonts = normal().ppBtnFontName();
    fonts->showPopup();
    fonts->hidePopup();
    normal().makeMenuItemValid();
    const int lucida = fonts->indexOfSelectedItem();
    // An index of -1 means that nothing is selected, so the test stops here before using it to
    // look up an entry.
    ASSERT_GE(lucida, 0);
    EXPECT_FALSE(fonts->hasStyledTitle(lucida));
    EXPECT_FALSE(fonts->hasStyledTitle(fonts->numberOfItems() - 1));
    EXPECT_EQ(item->oTextItem()->strFontName(), QStringLiteral("Lucida Grande"));
}

namespace {

// The edit on segment is already open when a test body starts. A test that needs to change the
// segment first has to end that edit and start it again, or the panel keeps the values it loaded
// earlier.
class SlideshowPanelsTest : public ::testing::Test, protected InspectorFixture {
protected:
    void SetUp() override
    {
        show();
        inspector.startEdittingSlideLineItem(segment);
    }
    SlideshowViewController& slideshow() { return *inspector.vCtrlSlideshowViewController(); }
    SlideshowBGViewController& background() { return *inspector.vCtrlSlideshowBGViewController(); }
    // Created with the fixture object, before SetUp hands it to the inspector.
    std::shared_ptr<SlideLineItem> segment = std::make_shared<SlideLineItem>();
};

} // namespace

TEST_F(SlideshowPanelsTest, DurationIsClampedToTheMaximumAndStoredAtTheEnd)
{
    // The typed 40 is cut to the maximum of 20 in the field straight away, while the segment keeps
    // its initial 5 until endEditting stores the 20.
    typeInto(slideshow().edtDuration(), QStringLiteral("40"));
    EXPECT_EQ(slideshow().edtDuration()->stringValue(), QStringLiteral("20.0S"));
    EXPECT_DOUBLE_EQ(segment->oSlideshowItem()->dDuration(), 5);
    inspector.endEditting();
    EXPECT_DOUBLE_EQ(segment->oSlideshowItem()->dDuration(), 20);

    // A slider move then another segment: the first keeps the moved value.
    auto other = std::make_shared<SlideLineItem>();
    inspector.startEdittingSlideLineItem(segment);
    slideshow().sldDuration()->moveByUser(7.5);
    inspector.endEditting();
    inspector.startEdittingSlideLineItem(other);
    EXPECT_DOUBLE_EQ(segment->oSlideshowItem()->dDuration(), 7.5);
    // The second segment still has its initial 5, so this shows that the panel reloads from the
    // new item and does not carry the 7.5 over.
    EXPECT_EQ(slideshow().edtDuration()->stringValue(), QStringLiteral("5.0S"));
}

// Colour mode shows the outer colour settings, but entry 0 of the pop-up stands for no colour, so
// both inner views stay hidden. isHidden reads a view's own flag, which keeps the checks
// independent of whether its parents are on screen.
TEST_F(SlideshowPanelsTest, NewBackgroundOpensInColourModeWithNoColour)
{
    EXPECT_EQ(background().mtxDisplayMode()->selectedRow(), 0);
    EXPECT_EQ(background().ppBtnColorMode()->indexOfSelectedItem(), 0);
    EXPECT_FALSE(background().vColorSettingView()->isHidden());
    EXPECT_TRUE(background().vImageSettingView()->isHidden());
    EXPECT_TRUE(background().vSingleColorView()->isHidden());
    EXPECT_TRUE(background().vGradientColorView()->isHidden());
}

TEST_F(SlideshowPanelsTest, PicturePathIsStoredAtOnceModeAndColoursAtTheEnd)
{
    FilePanelScript files;
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("background.png"));
    // Width and height differ so that swapped dimensions would show up in the size check below.
    QImage red(64, 32, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(picture));
    // The answer has to be in place before chooseImage opens the panel, as no user is there to
    // pick a file.
    files.scriptPaths({picture});
    background().mtxDisplayMode()->clickRow(1);
    background().chooseImage();
    // The path may arrive after chooseImage has returned, so the test polls for it.
    ASSERT_TRUE(testsupport::waitFor([&] { return !segment->oSlideshowBGItem()->strImagePath().isEmpty(); }));
    EXPECT_EQ(segment->oSlideshowBGItem()->strImagePath(), picture);
    // Stops the test before the first request is indexed if none was recorded.
    ASSERT_EQ(files.requests().size(), 1u);
    EXPECT_EQ(files.requests()[0].options.prompt, QStringLiteral("Select"));
    EXPECT_FALSE(files.requests()[0].options.allowsMultipleSelection);
    EXPECT_EQ(background().vImageDisplayView()->imgDisplayImage().size(), QSize(64, 32));

    // Back to colour, a gradient, and a single-colour change that the gradient preview ignores.
    background().mtxDisplayMode()->clickRow(0);
    background().ppBtnColorMode()->pickByUser(2);
    // The pop-up index is used directly as the gradient direction: entry 2 gives direction 2.
    EXPECT_EQ(background().vColorDisplayView()->enumGradientDirection(), 2);
    const QColor previewFrom = background().vColorDisplayView()->clColorFrom();
    background().clwlSingleColor()->chooseByUser(Qt::blue);
    EXPECT_EQ(background().vColorDisplayView()->clColorFrom(), previewFrom);
    EXPECT_EQ(segment->oSlideshowBGItem()->enumColorType(), 0) << "not before the end";

    inspector.endEditting();
    const SlideshowBGItem& bg = *segment->oSlideshowBGItem();
    EXPECT_EQ(bg.enumBackgroundType(), 0);
    EXPECT_EQ(bg.enumColorType(), 2);
    // The single colour is stored even though a gradient is in force, so the end of an edit writes
    // both settings and not just the active one.
    EXPECT_EQ(bg.clSingleColor(), QColor(Qt::blue));
    EXPECT_EQ(bg.strImagePath(), picture) << "the path stays";

    // Clearing stores no path at once.
    inspector.startEdittingSlideLineItem(segment);
    background().clearImage();
    EXPECT_TRUE(segment->oSlideshowBGItem()->strImagePath().isEmpty());
}

// Opening a picture background leaves the colour pop-up as it was. The 3 picked for the first
// segment is therefore still selected when the second edit ends, and it is stored as that
// segment's colour type.
TEST_F(SlideshowPanelsTest, APictureBackgroundKeepsThePopUpIndexItHad)
{
    background().ppBtnColorMode()->pickByUser(3);
    inspector.endEditting();
    auto pictureSegment = std::make_shared<SlideLineItem>();
    pictureSegment->oSlideshowBGItem()->setEnumBackgroundType(1);
    pictureSegment->oSlideshowBGItem()->setStrImagePath(QStringLiteral("/nonexistent/background.png"));
    inspector.startEdittingSlideLineItem(pictureSegment);
    EXPECT_EQ(background().mtxDisplayMode()->selectedRow(), 1);
    EXPECT_TRUE(background().vImageDisplayView()->imgDisplayImage().isNull()) << "an unreadable file shows nothing";
    inspector.endEditting();
    EXPECT_EQ(pictureSegment->oSlideshowBGItem()->enumColorType(), 3);
    // A picture that fails to load must not cost the item its path.
    EXPECT_EQ(pictureSegment->oSlideshowBGItem()->strImagePath(), QStringLiteral("/nonexistent/background.png"));
}

TEST(TemplatePanelTest, TimesAreClampedToTheSlidersAndANewTemplateShowsOneSecondEach)
{
    // A plain TEST has no SetUp, so the fixture is a local object and has to be shown by hand.
    InspectorFixture f;
    f.show();
    auto item = std::make_shared<TextLineItem>();
    f.inspector.startEdittingTextLineItem(item);
    TemplateViewController& panel = *f.inspector.vCtrlTemplateViewController();
    EXPECT_EQ(panel.edtMoveInDuration()->stringValue(), QStringLiteral("1.0S"));
    // One value lies above and one below the range of 0.5 to 5, so both ends are covered: 9
    // becomes 5.0S and 0 becomes 0.5S.
    typeInto(panel.edtMoveInDuration(), QStringLiteral("9"));
    typeInto(panel.edtMoveOutDuration(), QStringLiteral("0"));
    EXPECT_EQ(panel.edtMoveInDuration()->stringValue(), QStringLiteral("5.0S"));
    EXPECT_EQ(panel.edtMoveOutDuration()->stringValue(), QStringLiteral("0.5S"));
    f.inspector.endEdittingTemplate();
    EXPECT_DOUBLE_EQ(item->oTemplateItem()->dMoveInDuration(), 5);
    EXPECT_DOUBLE_EQ(item->oTemplateItem()->dMoveOutDuration(), 0.5);

    // What the main window does with a picked template: end, apply, start again.
    item->updateTheInfoDic({{"QuartzType", "QuartzType_Text"}, {"QuartzName", "Text2.qtz"}});
    // The earlier edit had to end before the new template was applied, since ending writes the
    // panel's times and would put 5 and 0.5 into the new template. The restart then loads its own
    // times of one second.
    f.inspector.startEdittingTemplate(item);
    EXPECT_EQ(panel.edtMoveInDuration()->stringValue(), QStringLiteral("1.0S"));
    EXPECT_EQ(panel.edtMoveOutDuration()->stringValue(), QStringLiteral("1.0S"));
    EXPECT_DOUBLE_EQ(TemplateViewController::getAllowedDuration(7), 5);
}

TEST_F(SlideshowPanelsTest, NothingSelectedIsNeverWrittenAsAValue)
{
    // SetUp left an edit open with colour type 0. It has to end before the type is set to 1,
    // because ending it later would write the 0 back.
    inspector.endEditting();
    segment->oSlideshowBGItem()->setEnumColorType(1);
    inspector.startEdittingSlideLineItem(segment);
    // An index of -1 clears the selection. Ending the edit must then skip the write and leave the
    // 1 alone, not store -1.
    background().ppBtnColorMode()->setCurrentIndex(-1);
    inspector.endEditting();
    EXPECT_EQ(segment->oSlideshowBGItem()->enumColorType(), 1);

    auto item = std::make_shared<TextLineItem>();
    inspector.startEdittingTextLineItem(item);
    // The same rule for a name: with no entry selected there is no family to store, so the item
    // keeps the one it had.
    inspector.vCtrlNormalTextViewController()->ppBtnFontName()->setCurrentIndex(-1);
    inspector.endEditting();
    EXPECT_EQ(item->oTextItem()->strFontName(), QStringLiteral("Lucida Grande"));
}
