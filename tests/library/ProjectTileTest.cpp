// The project tile: its texts, the rounded preview cut to its box, the looks it draws, and what
// clicks, keys, the delete button and the name field ask of the browser.
#include "LibraryTestSupport.h"

#include "library/ProjectDeleteView.h"
#include "library/ProjectInfoView.h"
#include "library/ProjectInfoViewController.h"
#include "library/ProjectTextField.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace librarytest;

namespace {

// Puts one tile on screen with a browser that writes down each request, then sends it real Qt
// mouse and key events. The tile passes what the user does to its delegate, and the tests compare
// the recorded calls in order, clearing the log between steps. Looks are checked by reading pixels
// from the drawn view or the masked preview. The header is shared with the tile, so a name
// accepted in the field can be read back from it.
class RecordingBrowser : public ProjectInfoViewControllerDelegate {
public:
    fakes::CallLog log;
    // Set to false, the browser refuses the next names.
    bool acceptNames = true;
    void chooseProjectInfoFrom(ProjectInfoViewController*) override { log.record("choose"); }
    void openPorjectInfoFrom(ProjectInfoViewController*) override { log.record("open"); }
    void deleteProjectInfoFrom(ProjectInfoViewController*) override { log.record("delete"); }
    void becomeDeletableFrom(ProjectInfoViewController*) override { log.record("deletable"); }
    bool shouldSetProjectName(const QString& name, ProjectInfoViewController*) override
    {
        // Recorded before the answer, so a refused name leaves a "should" entry with no "renamed"
        // after it.
        log.record("should(" + name + ")");
        return acceptNames;
    }
    void didUpdateProjectName(const QString& name) override { log.record("renamed(" + name + ")"); }
};

// Turns a point measured from the bottom edge into Qt's, measured from the top: in a view 100
// high, 10 from the bottom becomes y = 90.
QPoint qtPoint(QWidget* w, double x, double yFromBottom)
{
    return QPoint(int(x), int(w->height() - yFromBottom));
}

class ProjectTileTest : public testing::Test {
protected:
    void SetUp() override
    {
        header->setStrProjectName("Holiday");
        tile.setODelegate(&browser);
        // Ends the set-up if the tile's interface did not load, before its parts are used.
        ASSERT_TRUE(tile.loadError().isEmpty()) << tile.loadError().toStdString();
        tile.updateInterfaceWith(header);
        tile.view()->show();
    }
    ProjectInfoItemPtr header = std::make_shared<ProjectInfoItem>();
    RecordingBrowser browser;
    // Declared last and so destroyed first, while the browser it points to still exists.
    ProjectInfoViewController tile;
};

TEST_F(ProjectTileTest, TextsShowLengthSizeAndDate)
{
    struct Case {
        qint64 seconds;
        // 125 s is 2 min 5 s. 360000 s is 100 hours, which shows that hours neither wrap after a
        // day nor stop at two digits.
        const char* text;
    } lengths[] = {{0, "00:00:00"}, {125, "00:02:05"}, {10800, "03:00:00"}, {360000, "100:00:00"}, {3599, "00:59:59"}};
    for (const Case& c : lengths) {
        header->setIProjectLength(c.seconds);
        tile.updateInterfaceWith(header);
        EXPECT_EQ(tile.tldInfoLength()->text(), c.text) << c.seconds;
    }
    EXPECT_EQ(tile.tldInfoSize()->text(), "1280x720");
    // Fractions are dropped, not rounded: 1920.9 must show as 1920.
    header->setSzProjectResolution(makeSize(1920.9, 1080.2));
    header->setStrProjectName(QString());
    tile.updateInterfaceWith(header);
    EXPECT_EQ(tile.tldInfoSize()->text(), "1920x1080");
    EXPECT_EQ(tile.tldInfoDate()->text(), header->strProjectCreationDate());
    EXPECT_EQ(tile.edtInfoName()->text(), "");
    EXPECT_FALSE(tile.vProjectInfoView()->imgTypeImage().isNull());
}

TEST_F(ProjectTileTest, PreviewFillsItsBoxCutEquallyAndRounded)
{
    const QSize box(int(tile.vPreviewBackView()->bounds().size.width),
                    int(tile.vPreviewBackView()->bounds().size.height));
    // Wide: a red band at the far left and right that the cut removes; tall: the same at top and bottom.
    QImage wide(400, 100, QImage::Format_RGB32);
    // The red bands take 40 of 400 pixels at each end, leaving a green middle of 320 by 100. A box
    // less stretched than 3.2 to 1 shows green alone if both ends are cut equally; a cut off
    // centre would let red in.
    wide.fill(Qt::green);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 40; ++x)
            wide.setPixel(x, y, qRgb(255, 0, 0)), wide.setPixel(399 - x, y, qRgb(255, 0, 0));
    QImage tall = wide.transformed(QTransform().rotate(90));
    for (const QImage& picture : {wide, tall}) {
        tile.updatePreviewImage(picture);
        const QImage masked = tile.vProjectInfoView()->imgMaskedImage();
        ASSERT_EQ(masked.size(), box);
        // Probes just inside the middle of each edge, where leftover red would show and the
        // rounded corners don't reach.
        for (QPoint p : {QPoint(2, box.height() / 2), QPoint(box.width() - 3, box.height() / 2),
                         QPoint(box.width() / 2, 2), QPoint(box.width() / 2, box.height() - 3)})
            EXPECT_EQ(QColor(masked.pixel(p)).rgb(), QColor(Qt::green).rgb()) << p.x() << "," << p.y();
        EXPECT_EQ(qAlpha(masked.pixel(0, 0)), 0) << "corners are rounded off";
    }
    // A null picture must clear the preview, not leave the last one standing.
    tile.updatePreviewImage(QImage());
    EXPECT_TRUE(tile.vProjectInfoView()->imgMaskedImage().isNull());
}

TEST_F(ProjectTileTest, DrawsChosenOverAppliedAndGreyFrameOtherwise)
{
    ProjectInfoView* v = tile.vProjectInfoView();
    // Draws the view afresh on each call and reads a pixel near the left edge at half height,
    // where the background shows.
    auto middleLeft = [&] { return QColor(v->snapshot().pixel(8, v->height() / 2)); };
    const QColor none = middleLeft();
    tile.getApplied();
    EXPECT_EQ(middleLeft(), QColor(20, 40, 85));
    tile.getChoosen();
    // The tile is still applied here, so this colour proves that the chosen look wins.
    EXPECT_EQ(middleLeft(), QColor(60, 80, 125));
    tile.loseChoosen();
    tile.loseApplied();
    // Once both states are gone the first look must return exactly.
    EXPECT_EQ(middleLeft(), none);
    // The cached backgrounds follow the size they are asked for.
    EXPECT_EQ(ProjectInfoView::choosenBackground(makeSize(40, 20), 6).size(), QSize(40, 20));
    EXPECT_EQ(ProjectInfoView::choosenBackground(makeSize(50, 20), 6).size(), QSize(50, 20));
}

TEST_F(ProjectTileTest, ClicksAndKeysReachTheBrowser)
{
    ProjectInfoView* v = tile.vProjectInfoView();
    QTest::mouseClick(v, Qt::LeftButton, {}, qtPoint(v, 30, 10));
    EXPECT_EQ(browser.log.calls(), QStringList{"choose"});
    EXPECT_TRUE(tile.isChoosen());
    QTest::mouseDClick(v, Qt::LeftButton, {}, qtPoint(v, 30, 10));
    // The double click's own presses may be recorded first, so just the last request is checked.
    EXPECT_TRUE(browser.log.calls().endsWith("open"));

    browser.log.clear();
    v->makeFirstResponder();
    QTest::keyClick(v, Qt::Key_Return);
    QTest::keyClick(v, Qt::Key_Backspace);
    // A key without a meaning for the tile must ask nothing of the browser.
    QTest::keyClick(v, Qt::Key_A);
    EXPECT_EQ(browser.log.calls(), (QStringList{"open", "delete"}));

    browser.log.clear();
    QTest::mouseClick(tile.vDeleteBackView(), Qt::LeftButton, {}, QPoint(8, 8));
    // The button sits on the tile, yet a click on it must not choose the tile as well.
    EXPECT_EQ(browser.log.calls(), QStringList{"delete"});
}

TEST_F(ProjectTileTest, NameFieldChoosesFirstThenEditsAndKeepsItsKeys)
{
    ProjectTextField* field = tile.edtInfoName();
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(browser.log.calls(), QStringList{"choose"});
    EXPECT_TRUE(tile.isChoosen());
    field->setFocus();
    // With the cursor at the end Backspace takes the "y" and Delete finds nothing to remove, so
    // "Holiday" becomes "Holida" and then "Holida!".
    field->setCursorPosition(field->text().size());
    browser.log.clear();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, "!");
    EXPECT_EQ(field->text(), "Holida!");
    QTest::keyClick(field, Qt::Key_Return);
    // No "delete" here: the Backspace that deletes a project when the tile has the keys stays
    // inside the field.
    EXPECT_EQ(browser.log.calls(), (QStringList{"should(Holida!)", "renamed(Holida!)"}));
    EXPECT_EQ(header->strProjectName(), "Holida!");

    // An edit that never changed the text, or a refused name, changes nothing.
    browser.log.clear();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(browser.log.calls().isEmpty());
    browser.acceptNames = false;
    QTest::keyClicks(field, "?");
    QTest::keyClick(field, Qt::Key_Return);
    // The browser is asked once and says no, so no rename follows and the header keeps its name.
    EXPECT_EQ(browser.log.calls(), QStringList{"should(Holida!?)"});
    EXPECT_EQ(header->strProjectName(), "Holida!");
}

TEST_F(ProjectTileTest, DeleteButtonLightsUnderThePointer)
{
    ProjectDeleteView* button = tile.vDeleteBackView();
    // Starts on the tile outside the button, so that the next move counts as entering it.
    QTest::mouseMove(tile.vProjectInfoView(), QPoint(30, 40));
    QTest::mouseMove(button, QPoint(8, 8));
    EXPECT_TRUE(button->bIsMouseEntered());
    EXPECT_EQ(browser.log.calls(), QStringList{"deletable"});
    // The light can be put out from outside while the pointer stays where it is.
    tile.loseDeletable();
    EXPECT_FALSE(button->bIsMouseEntered());
}

} // namespace
