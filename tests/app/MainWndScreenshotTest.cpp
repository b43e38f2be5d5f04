// The main window drawn offscreen into PNGs: empty, with a 12-entry project, with the inspector
// open and with a gallery shown. A person looks at them; the checks catch a blank or cut window.
#include "MainWndTestSupport.h"

#include "app/QuartzGallerySwitcher.h"
#include "editors/ItemEditViewController.h"
#include "timeline/PhotoLineModel.h"
#include "timeline/PhotoLineViewController.h"
#include "timeline/TextLineModel.h"
#include "timeline/TextLineViewController.h"
#include "timeline/MusicLineModel.h"
#include "timeline/MusicLineViewController.h"
#include "appkit/OpenPanel.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mainwndtest;

namespace {

// Each test brings the window into one state, takes a picture with shoot and counts colours in
// fixed rectangles. The limits are strict lower bounds of 4 or more, so a rectangle filled with
// one flat colour counts 1 and fails.
class MainWndScreenshots : public ::testing::Test {
protected:
    QImage shoot(const QString& name)
    {
        // Pending layout, painting and timers get 150 ms to run before the window is grabbed.
        fixture.spin(150);
        return exportwindows::saveScreenshot(fixture.wnd().window(), shots.path(), name);
    }
    // Distinct colours in a rectangle of the picture (top-left coordinates).
    static int colours(const QImage& image, const QRect& rect)
    {
        QSet<QRgb> set;
        // QRect's bottom and right are inclusive, hence the <=. Every second pixel is read both
        // ways: a 1350 x 25 strip gives 675 x 13 samples. The rectangle must lie inside the
        // picture.
        for (int y = rect.top(); y <= rect.bottom(); y += 2)
            for (int x = rect.left(); x <= rect.right(); x += 2)
                set.insert(image.pixel(x, y));
        return int(set.size());
    }
    void withTwelveEntries()
    {
        fixture.launch();
        ASSERT_TRUE(fixture.importThroughPanel(fixture.writePhotos(12), 12));
        // A caption a second in, and that frame on the preview.
        fixture.wnd().playVideoOnPixel(fixture.wnd().getScalePixelForTime(1));
        // The caption is added while the playhead is at 1 s; moving on to 2 s first would put it
        // elsewhere.
        fixture.wnd().addText();
        fixture.wnd().playVideoOnPixel(fixture.wnd().getScalePixelForTime(2));
        FilePanelScript panels;
        // The answer is scripted before importAudioItem asks for a file. The item reaches the
        // model later, hence the wait below.
        panels.scriptPaths({fixture.writeTone(QStringLiteral("song.wav"), 20)});
        fixture.wnd().importAudioItem();
        ASSERT_TRUE(testsupport::waitFor(
            [&] { return fixture.wnd().musicLineViewController()->model().aryMusicItems().size() == 1; }, 10000));
    }

    MainWndFixture fixture;
    QTemporaryDir shots;
};

TEST_F(MainWndScreenshots, EmptyWindow)
{
    fixture.launch();
    const QImage image = shoot(QStringLiteral("MainWndEmpty"));
    EXPECT_EQ(image.size(), QSize(1350, 770));
    // The title strip, the media panel's headers and the control bar are drawn.
    EXPECT_GT(colours(image, QRect(0, 0, 1350, 25)), 4);
    EXPECT_GT(colours(image, QRect(0, 25, 316, 45)), 8);
    // 316 + 1034 = 1350, so this strip runs from the media panel's edge to the window's right
    // edge.
    EXPECT_GT(colours(image, QRect(316, 475, 1034, 40)), 16);
}

TEST_F(MainWndScreenshots, TwelveEntries)
{
    withTwelveEntries();
    const QImage image = shoot(QStringLiteral("MainWndTwelveEntries"));
    // The photo track's tiles and the preview's picture.
    EXPECT_GT(colours(image, QRect(380, 560, 900, 90)), 24);
    const Rect preview = fixture.wnd().playShowView()->frame();
    EXPECT_GT(preview.size.width, 400);
}

TEST_F(MainWndScreenshots, InspectorOpen)
{
    withTwelveEntries();
    MainWndController& wnd = fixture.wnd();
    PhotoLineViewController& track = *wnd.photoLineViewController();
    track.chooseTemplate(track.model().aryTemplateItems().at(2), false);
    // The track's selection has to reach the window before editItem, which edits what the window
    // holds as chosen. Type 1 is a photo entry, 3 a caption and 4 an audio item in these tests.
    ASSERT_TRUE(testsupport::waitFor([&] { return wnd.chooseItemType_() == 1; }, 2000));
    wnd.editItem();
    ASSERT_TRUE(wnd.isEditing());
    const QImage image = shoot(QStringLiteral("MainWndInspector"));
    EXPECT_TRUE(wnd.vCtrlItemEditViewController()->view()->isVisible());
    EXPECT_GT(colours(image, QRect(0, 30, 316, 400)), 16);
}

TEST_F(MainWndScreenshots, TextAndAudioEditors)
{
    withTwelveEntries();
    MainWndController& wnd = fixture.wnd();
    TextLineViewController& texts = *wnd.textLineViewController();
    texts.chooseTextItem(texts.model().aryTextItems().front());
    ASSERT_TRUE(testsupport::waitFor([&] { return wnd.chooseItemType_() == 3; }, 2000));
    wnd.editItem();
    ASSERT_TRUE(wnd.isEditing());
    QImage image = shoot(QStringLiteral("MainWndTextEditor"));
    EXPECT_GT(colours(image, QRect(400, 40, 900, 400)), 24);

    MusicLineViewController& music = *wnd.musicLineViewController();
    music.model().chooseMusicItem(music.model().aryMusicItems().front());
    // The audio item is chosen in the model, so the window is told its type by hand. editItem is
    // not called again: the editor left open by the caption has to switch over while isEditing
    // stays true.
    wnd.chooseItemType(4);
    ASSERT_TRUE(testsupport::waitFor([&] { return wnd.chooseItemType_() == 4; }, 2000));
    ASSERT_TRUE(wnd.isEditing());
    image = shoot(QStringLiteral("MainWndAudioEditor"));
    EXPECT_GT(colours(image, QRect(0, 30, 316, 300)), 16);
}

TEST_F(MainWndScreenshots, GalleryShown)
{
    withTwelveEntries();
    MainWndController& wnd = fixture.wnd();
    // A click on the bar's transition cell.
    exportwindows::clickAt(wnd.templateButtonBackView(), 100, 14);
    // The cells are 40 wide, so x 100 falls in the third, from 80 to 120.
    EXPECT_TRUE(wnd.templateButtonBackView()->isTransDown());
    EXPECT_EQ(wnd.gallerySwitcher()->enumQuartzPreviewType(), 2);
    // A picture taken during the slide would show the gallery partly outside the window.
    ASSERT_TRUE(testsupport::waitFor([&] { return !wnd.gallerySwitcher()->viewsAnimation(); }, 2000));
    fixture.spin(600);
    const QImage image = shoot(QStringLiteral("MainWndGallery"));
    // The gallery is 330 wide at the right edge, so the sample starts at x 1020.
    EXPECT_GT(colours(image, QRect(1350 - 330, 520, 330, 240)), 24);
}

TEST_F(MainWndScreenshots, EachGalleryKind)
{
    fixture.launch();
    MainWndController& wnd = fixture.wnd();
    // These x values hit the first, second and fourth cells; GalleryShown covers the third.
    const struct {
        double x;
        const char* name;
    } cells[] = {{20, "MainWndGallerySlideshows"}, {60, "MainWndGalleryMotions"}, {140, "MainWndGalleryTexts"}};
    // The gallery stays in between clicks. From the second cell on, the holder has no slide to
    // wait for, and the 400 ms spin covers the change of content.
    for (const auto& cell : cells) {
        exportwindows::clickAt(wnd.templateButtonBackView(), cell.x, 14);
        ASSERT_TRUE(testsupport::waitFor([&] { return !wnd.gallerySwitcher()->viewsAnimation(); }, 2000));
        fixture.spin(400);
        const QImage image = shoot(QString::fromLatin1(cell.name));
        EXPECT_GT(colours(image, QRect(1350 - 330, 520, 330, 240)), 24) << cell.name;
    }
}

} // namespace
