// The theme-tab bar: which cell a click hits, which messages go out, and how it draws.
#include "ExportWindowsTestSupport.h"

#include "app/MainWndArtwork.h"
#include "app/TemplateButtonBackView.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using exportwindows::clickAt;

namespace {

struct RecordingDelegate : TemplateButtonBackDelegate {
    void slideQuartzShow(bool show) override { sent.push_back({1, show}); }
    void motionQuartzShow(bool show) override { sent.push_back({2, show}); }
    void transQuartzShow(bool show) override { sent.push_back({3, show}); }
    void textQuartzShow(bool show) override { sent.push_back({4, show}); }
    std::vector<std::pair<int, bool>> sent;
};

using Flags = std::array<bool, 4>;
Flags flagsOf(const TemplateButtonBackView& bar)
{
    return {bar.isSlideDown(), bar.isMotionDown(), bar.isTransDown(), bar.isTextDown()};
}

TEST(TemplateButtonBackView, ClicksToggleOneCellAndTellTheDelegate)
{
    const struct {
        const char* what;
        std::vector<double> clicks; // x of each click, y 10
        Flags after;
        std::vector<std::pair<int, bool>> sent;
    } cases[] = {
        {"an up cell goes down", {20}, {true, false, false, false}, {{1, true}}},
        {"another cell: the first comes up silently", {20, 60}, {false, true, false, false}, {{1, true}, {2, true}}},
        {"the down cell comes up", {100, 100}, {false, false, false, false}, {{3, true}, {3, false}}},
        {"x 40 is the second cell", {40}, {false, true, false, false}, {{2, true}}},
        {"x 159 is the fourth", {159}, {false, false, false, true}, {{4, true}}},
        {"past 160 nothing is hit", {20, 170}, {true, false, false, false}, {{1, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Wider than its cells, as a layout may make it.
        TemplateButtonBackView bar(makeRect(0, 0, 200, 26));
        RecordingDelegate delegate;
        bar.setDelegate(&delegate);
        bar.show();
        for (double x : c.clicks)
            clickAt(&bar, x, 10);
        EXPECT_EQ(flagsOf(bar), c.after);
        EXPECT_EQ(delegate.sent, c.sent);
    }
}

TEST(TemplateButtonBackView, WithoutADelegateTheFlagsStillChange)
{
    TemplateButtonBackView bar(makeRect(0, 0, 160, 26));
    bar.show();
    clickAt(&bar, 130, 5);
    EXPECT_EQ(flagsOf(bar), (Flags{false, false, false, true}));
}

TEST(TemplateButtonBackView, CellsCarryTheirToolTips)
{
    TemplateButtonBackView bar(makeRect(0, 0, 160, 26));
    QStringList tips;
    for (View* cell : bar.subviews()) {
        tips << cell->toolTip();
        EXPECT_EQ(cell->frame().size.width, 40);
    }
    EXPECT_EQ(tips, (QStringList{"Slideshow Themes", "Motion Themes", "Transition", "Text Themes"}));
}

// The drawing at a few probe points: the pressed cell dark, its neighbours in the bar's grey,
// the separators and the icon in the cell's middle.
TEST(TemplateButtonBackView, DrawsThePressedCellAndTheIcons)
{
    TemplateButtonBackView bar(makeRect(0, 0, 160, 30));
    bar.show();
    clickAt(&bar, 150, 10); // the fourth cell down
    const QImage shot = bar.snapshot();
    auto grey = [&](int x, int yFromBottom) { return qGray(shot.pixel(x, shot.height() - 1 - yFromBottom)); };
    EXPECT_NEAR(grey(125, 3), 28, 3); // 0.11: the pressed cell
    EXPECT_NEAR(grey(115, 3), 51, 3); // 0.2: x 110-120 keeps the bar's colour
    EXPECT_NEAR(grey(60, 3), 51, 3);  // an up cell
    EXPECT_NEAR(grey(80, 15), 15, 3); // the separator at 80.5
    // An icon covers the middle of each cell; the up and down pictures differ.
    for (int cell = 0; cell < 4; ++cell) {
        bool inked = false;
        for (int x = cell * 40 + 8; x < cell * 40 + 32; ++x)
            for (int y = 5; y < 25; ++y)
                inked |= std::abs(grey(x, y) - (cell == 3 ? 28 : 51)) > 40;
        EXPECT_TRUE(inked) << cell;
    }
    EXPECT_NE(MainWndArtwork::imageNamed("TextImage1.png"), MainWndArtwork::imageNamed("TextImage2.png"));
}

} // namespace
