// Renders the shell's small windows and views offscreen into PNGs with the application's dark
// theme: the preferences window, the import sheet, the theme-tab bar and the backgrounds.
#include "ExportWindowsTestSupport.h"

#include "app/BackgroundViews.h"
#include "app/ImportProgressWndController.h"
#include "app/PreferenceWndController.h"
#include "app/TemplateButtonBackView.h"
#include "foundation/UserDefaults.h"
#include "model/Globals.h"

#include <QLineEdit>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace exportwindows;

namespace {

class AppScreenshots : public ::testing::Test {
protected:
    // Neither blank nor one colour, and dark overall.
    static void expectDrawn(const QImage& image, int minColours = 12)
    {
        ASSERT_FALSE(image.isNull());
        QSet<QRgb> colours;
        double sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                colours.insert(image.pixel(x, y));
                sum += qGray(image.pixel(x, y));
            }
        EXPECT_GE(colours.size(), minColours);
        EXPECT_LT(sum / (image.width() * image.height()), 120);
    }

    ScopedDarkTheme theme;
    ScopedExportFolders folders;
    QTemporaryDir shots;
};

TEST_F(AppScreenshots, PreferencesWindow)
{
    UserDefaultsTestScope defaults;
    const bool saved = g_AutoCrop.load();
    g_AutoCrop = true;
    PreferenceWndController prefs;
    prefs.initAutoCropMode();
    const QImage image = saveScreenshot(prefs.window(), shots.path(), QStringLiteral("PreferencesWnd"));
    expectDrawn(image);
    // The title is drawn in the top band over the strip's gradient.
    EXPECT_EQ(image.size(), prefs.window()->size());
    prefs.window()->close();
    g_AutoCrop = saved;
}

TEST_F(AppScreenshots, ImportSheet)
{
    ImportProgressWndController sheet;
    sheet.startProgress(3);
    sheet.finishOneItemAdd();
    const QImage image = saveScreenshot(sheet.window(), shots.path(), QStringLiteral("ImportProgressWnd"));
    expectDrawn(image);
    // The sheet's own grey of 0.3 behind its controls.
    EXPECT_NEAR(qGray(image.pixel(image.width() - 4, image.height() - 4)), 77, 4);
    sheet.endProgress();
}

TEST_F(AppScreenshots, TemplateBarUpAndWithEachCellDown)
{
    QWidget strip;
    strip.setStyleSheet(QStringLiteral("background-color: rgb(60, 60, 60);"));
    strip.resize(5 * 176, 46);
    std::vector<TemplateButtonBackView*> bars;
    for (int i = 0; i < 5; ++i) {
        auto* bar = new TemplateButtonBackView(makeRect(0, 0, 160, 30), &strip);
        bar->move(8 + i * 176, 8);
        bars.push_back(bar);
    }
    strip.show();
    for (int i = 1; i < 5; ++i)
        clickAt(bars[i], (i - 1) * 40 + 20, 15);
    const QImage image = saveScreenshot(&strip, shots.path(), QStringLiteral("TemplateButtonBackView"));
    expectDrawn(image);
}

TEST_F(AppScreenshots, Backgrounds)
{
    // A miniature of the main window's panels, as its layout places them.
    View window(makeRect(0, 0, 900, 560));
    auto* media = new MediaSourceBackView(makeRect(0, 300, 260, 260), &window);
    auto* play = new PlayAreaBackView(makeRect(260, 300, 640, 260), &window);
    auto* control = new MidControlBackView(makeRect(0, 260, 900, 40), &window);
    auto* timeline = new TimeLineBackView(makeRect(0, 24, 900, 236), &window);
    auto* left = new TimeLeftSortBackView(makeRect(0, 24, 60, 236), &window);
    auto* bottom = new BottomBackView(makeRect(0, 0, 900, 24), &window);
    auto* bar = new TemplateButtonBackView(makeRect(720, 265, 160, 30), &window);
    (void)media, (void)play, (void)control, (void)timeline, (void)bottom, (void)bar;
    left->raise();
    window.show();
    const QImage image = saveScreenshot(&window, shots.path(), QStringLiteral("MainWndBackgrounds"));
    expectDrawn(image);
}

} // namespace
