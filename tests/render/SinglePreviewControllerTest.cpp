/*
 * Exercises the picker that offers the templates of one kind in a pop-up and shows the chosen one
 * in a single preview cell. The picker takes its templates by way of a gallery controller, which
 * in turn works on the fixture's store, so both links must be set before setupWithQuartzType()
 * fills the pop-up. After that updateWithTitle() moves the picker to a named template from the
 * program's side, while an activated pop-up entry stands for the user's choice. Only the second is
 * reported to the panel, whose log the tests compare.
 */
#include "QuartzGalleryFixture.h"

#include "support/fakes/FakeItemEditors.h"
#include "render/gallery/QuartzPopUpButton.h"
#include "render/gallery/QuartzPreviewController.h"
#include "render/gallery/QuartzPreviewView.h"
#include "render/gallery/SinglePreviewController.h"

#include <QIcon>
#include <gtest/gtest.h>

using gallerytest::GalleryTree;

namespace {

// The tree is declared first and so destroyed after the gallery and the picker, which are handed
// pointers to what was declared before them.
class SinglePreviewControllerTest : public ::testing::Test {
protected:
    GalleryTree tree;
    QuartzPreviewController gallery;
    SinglePreviewController picker;
    fakes::FakeTemplatePanel panel;

    void SetUp() override
    {
        gallery.setORenderController(&tree.store());
        picker.setODelegate(&panel);
        picker.setOQuartzPreviewController(&gallery);
        // view() is asked for before the load error, the pop-up and the cell are looked at. These
        // are assertions because the helpers below use both pointers unchecked.
        ASSERT_NE(picker.view(), nullptr);
        ASSERT_TRUE(picker.loadError().isEmpty()) << picker.loadError().toStdString();
        ASSERT_NE(picker.ppBtnQuartzItems(), nullptr);
        ASSERT_NE(picker.vQuartzPreviewView(), nullptr);
    }

    QuartzPopUpButton* popUp() { return picker.ppBtnQuartzItems(); }
    QuartzPreviewView* cell() { return picker.vQuartzPreviewView(); }
    // Reads the entries as they stand at the moment, so the result differs between the open and
    // the closed list.
    QStringList entryTitles()
    {
        QStringList titles;
        for (int i = 0; i < popUp()->count(); ++i)
            titles << popUp()->itemText(i);
        return titles;
    }
    // The user picks an entry of the pop-up.
    void pick(int index)
    {
        // Setting the index from code does not make a combo box emit activated(), which Qt keeps
        // for user actions, so the signal is sent by hand afterwards.
        popUp()->setCurrentIndex(index);
        emit popUp()->activated(index);
    }
};

} // namespace

TEST_F(SinglePreviewControllerTest, SetupListsTheKindAndShowsTheFirstTemplate)
{
    picker.setupWithQuartzType(1);
    EXPECT_EQ(entryTitles(), (QStringList{"ZoomIn", "PanLeft"}));
    EXPECT_EQ(popUp()->currentIndex(), 0);
    ASSERT_EQ(picker.mtAryQuartzItems().size(), 2u);

    // The cell keeps the full file name, while the pop-up entries go without the extension.
    EXPECT_EQ(cell()->strTitle(), QStringLiteral("ZoomIn.qtz"));
    EXPECT_EQ(cell()->enumQuartzType(), 1);
    EXPECT_EQ(cell()->dBestDuration(), 3.0);
    EXPECT_EQ(cell()->dTimeRatio(), 1.0);
    EXPECT_FALSE(cell()->bWithTitle());
    EXPECT_EQ(cell()->rctImageRect(), cell()->bounds()); // the whole cell is the picture
    EXPECT_TRUE(cell()->bCanPreview());
    EXPECT_FALSE(cell()->bCanBeDragged());
    EXPECT_EQ(cell()->oDelegate(), &gallery);
    EXPECT_FALSE(cell()->imgThumbnailImage().isNull());
    // Filling the picker selects an entry too, but that is no choice of the user and must not
    // reach the panel.
    EXPECT_TRUE(panel.log.calls().isEmpty());
}

TEST_F(SinglePreviewControllerTest, TimingMatchesTheGalleries)
{
    struct Case {
        int type;
        double bestDuration;
        double ratio;
    };
    // Each kind gets a new picker on the shared gallery controller, so no value can linger from
    // the kind before. Kind 1 is covered by the setup test.
    for (const Case c : {Case{0, 4.0, 2.0}, Case{3, 3.0, 1.0}, Case{4, 6.0, 1.0}}) {
        SinglePreviewController other;
        other.setOQuartzPreviewController(&gallery);
        other.setupWithQuartzType(c.type);
        EXPECT_EQ(other.vQuartzPreviewView()->dBestDuration(), c.bestDuration) << c.type;
        EXPECT_EQ(other.vQuartzPreviewView()->dTimeRatio(), c.ratio) << c.type;
    }
}

TEST_F(SinglePreviewControllerTest, CustomEntryRules)
{
    picker.setupWithQuartzType(1);
    // The name is passed twice on purpose: the second call must find the extra entry and not add
    // another.
    picker.updateWithTitle(QStringLiteral("Custom.qtz"));
    picker.updateWithTitle(QStringLiteral("Custom.qtz"));
    // One extra entry, selected; the cell shows the placeholder.
    EXPECT_EQ(entryTitles(), (QStringList{"ZoomIn", "PanLeft", "Custom"}));
    EXPECT_EQ(popUp()->currentIndex(), 2);
    EXPECT_TRUE(cell()->bCustomType());

    // Picking "Custom" itself changes nothing and reports nothing.
    pick(2);
    EXPECT_TRUE(panel.log.calls().isEmpty());
    EXPECT_TRUE(cell()->bCustomType());
    EXPECT_EQ(popUp()->count(), 3);

    // Picking a template reports its name with extension and drops the extra entry.
    pick(1);
    // The whole log is compared, so this also shows that neither the two updates nor the pick of
    // Custom added a line.
    EXPECT_EQ(panel.log.calls(), (QStringList{"previewItemDidChangedToNewTitle(PanLeft.qtz)"}));
    EXPECT_EQ(entryTitles(), (QStringList{"ZoomIn", "PanLeft"}));
    EXPECT_EQ(cell()->strTitle(), QStringLiteral("PanLeft.qtz"));
    EXPECT_TRUE(cell()->bCustomType()); // until the panel sets the picker up on the item again
    picker.updateWithTitle(QStringLiteral("PanLeft.qtz"));
    EXPECT_FALSE(cell()->bCustomType());
    EXPECT_EQ(popUp()->currentIndex(), 1);

    // A second round shows that the extra entry can come back after it was dropped, and that the
    // first template can be picked as well as the second.
    picker.updateWithTitle(QStringLiteral("Custom.qtz"));
    pick(0);
    EXPECT_EQ(panel.log.calls().last(), QStringLiteral("previewItemDidChangedToNewTitle(ZoomIn.qtz)"));
    EXPECT_EQ(popUp()->count(), 2);
}

TEST_F(SinglePreviewControllerTest, UnknownNameKeepsCellAndSelection)
{
    picker.setupWithQuartzType(1);
    picker.updateWithTitle(QStringLiteral("PanLeft.qtz"));
    picker.updateWithTitle(QStringLiteral("Custom.qtz"));
    // Custom has left the PanLeft template in the cell and index 2 selected. An unknown name
    // changes neither of them, it only takes the custom look away.
    picker.updateWithTitle(QStringLiteral("Nowhere.qtz"));
    EXPECT_EQ(cell()->strTitle(), QStringLiteral("PanLeft.qtz"));
    EXPECT_EQ(popUp()->currentIndex(), 2);
    EXPECT_FALSE(cell()->bCustomType());                  // only the look follows the name
    picker.updateWithTitle(QStringLiteral("zoomin.qtz")); // names match exactly
    EXPECT_EQ(cell()->strTitle(), QStringLiteral("PanLeft.qtz"));
}

TEST_F(SinglePreviewControllerTest, OpenListShowsThumbnailsAndIndentedTitles)
{
    picker.setupWithQuartzType(1);
    picker.updateWithTitle(QStringLiteral("Custom.qtz"));
    // Thumbnails and indented titles are kept for the two templates alone. The Custom entry has
    // neither, which the open list below shows again.
    ASSERT_EQ(picker.mtAryMenuItemThumbnails().size(), 2);
    for (const QImage& thumb : picker.mtAryMenuItemThumbnails())
        EXPECT_EQ(thumb.size(), QSize(68, 51));
    EXPECT_EQ(picker.mtAryMenuItemAtTitles(), (QStringList{"  ZoomIn", "  PanLeft"}));

    picker.view()->show();
    popUp()->showPopup();
    EXPECT_TRUE(popUp()->isMenuOpen());
    // Opening swaps in the indented titles, icons and font, and closing must undo all three.
    // Custom keeps its plain title and has no icon in either state.
    EXPECT_EQ(entryTitles(), (QStringList{"  ZoomIn", "  PanLeft", "Custom"}));
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(popUp()->itemIcon(i).isNull()) << i;
        const QFont font = popUp()->itemData(i, Qt::FontRole).value<QFont>();
        EXPECT_EQ(font.family(), QStringLiteral("Lucida Grande"));
        EXPECT_EQ(font.pixelSize(), 12);
    }
    EXPECT_EQ(popUp()->iconSize(), QSize(68, 51));
    EXPECT_TRUE(popUp()->itemIcon(2).isNull());

    popUp()->hidePopup();
    EXPECT_FALSE(popUp()->isMenuOpen());
    EXPECT_EQ(entryTitles(), (QStringList{"ZoomIn", "PanLeft", "Custom"}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(popUp()->itemIcon(i).isNull()) << i;
        // The font has to be removed from the entry altogether; a default font left in its place
        // would still be a valid value.
        EXPECT_FALSE(popUp()->itemData(i, Qt::FontRole).isValid()) << i;
    }
    // The selection survives the looks.
    EXPECT_EQ(popUp()->currentIndex(), 2);
}

TEST_F(SinglePreviewControllerTest, KindWithoutTemplatesGivesAnEmptyPicker)
{
    picker.setupWithQuartzType(2); // the fixture has no subtitles
    EXPECT_EQ(popUp()->count(), 0);
    EXPECT_TRUE(cell()->imgThumbnailImage().isNull());
    EXPECT_TRUE(cell()->strTitle().isEmpty());
    EXPECT_FALSE(cell()->bCanPreview());
    // With no entries, neither a name that matches nothing nor an activation with index -1 may
    // reach the panel.
    picker.updateWithTitle(QStringLiteral("Anything.qtz"));
    pick(-1);
    EXPECT_TRUE(panel.log.calls().isEmpty());
    // The Custom entry does not depend on there being templates: it becomes the only one.
    picker.updateWithTitle(QStringLiteral("Custom.qtz"));
    EXPECT_EQ(entryTitles(), QStringList{"Custom"});
}

TEST_F(SinglePreviewControllerTest, WithoutGalleryControllerSetupDoesNothing)
{
    // This picker never gets a gallery controller. The pop-up still exists, it just stays empty.
    SinglePreviewController lone;
    lone.view();
    lone.setupWithQuartzType(1);
    EXPECT_TRUE(lone.mtAryQuartzItems().empty());
    ASSERT_NE(lone.ppBtnQuartzItems(), nullptr);
    EXPECT_EQ(lone.ppBtnQuartzItems()->count(), 0);
}

TEST_F(SinglePreviewControllerTest, CellPreviewsThroughTheGalleryController)
{
    picker.setupWithQuartzType(3);
    // The call a hovering mouse would cause is made directly, with the cell itself as the
    // argument.
    cell()->didEnterQuartzPreview(cell());
    EXPECT_TRUE(cell()->isPreviewing());
    ASSERT_NE(gallery.oCurrentRender(), nullptr);
    EXPECT_EQ(gallery.oCurrentRender()->size(), QSize(100, 75));
    // A gallery hover stops the picker's cell too: one preview at a time.
    gallery.view();
    // Both cells are run by the same gallery controller, so starting a preview in the gallery ends
    // the one in the picker.
    gallery.didEnterQuartzPreview(gallery.previewsOfType(0).value(0));
    EXPECT_FALSE(cell()->isPreviewing());
}

TEST_F(SinglePreviewControllerTest, FrameHelpers)
{
    picker.setupWithQuartzType(1);
    // The cell keeps 4:3 and is centred in the space. A height of 75 allows a width of 100, which
    // leaves (200 - 100) / 2 = 50 on the left.
    picker.adjustPreviewViewFrame(makeRect(0, 0, 200, 75)); // wider than 4:3
    EXPECT_EQ(cell()->frame(), makeRect(50, 0, 100, 75));
    // Here the width is the limit: 80 wide gives 60 high, and the top is 10 + (200 - 60) / 2 = 80.
    picker.adjustPreviewViewFrame(makeRect(10, 10, 80, 200)); // taller
    EXPECT_EQ(cell()->frame(), makeRect(10, 80, 80, 60));
    picker.previewsEnableOrNot(false);
    EXPECT_FALSE(cell()->bCanPreview());
}
