// The painted panels at probe points, the track icons' squares and the control bar's click.
#include "ExportWindowsTestSupport.h"

#include "app/BackgroundViews.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The grey at (x, y) counted from the bottom-left, as the views' drawing names it.
int greyAt(const QImage& shot, int x, int yFromBottom)
{
    // Image rows count from the top: in a shot 100 high, 99 from the bottom is row 0.
    return qGray(shot.pixel(x, shot.height() - 1 - yFromBottom));
}

TEST(BackgroundViews, FillsAndHairlines)
{
    // Each probe builds its view only when the loop reaches it. Neighbouring points such as x 198
    // and 199 tell rules one pixel wide apart.
    const struct {
        const char* what;
        std::function<View*()> make;
        int x, y, grey;
    } probes[] = {
        {"media panel fill", [] { return new MediaSourceBackView(makeRect(0, 0, 200, 100)); }, 50, 50, 41},
        {"media panel inner rule", [] { return new MediaSourceBackView(makeRect(0, 0, 200, 100)); }, 198, 50, 66},
        {"media panel outer rule", [] { return new MediaSourceBackView(makeRect(0, 0, 200, 100)); }, 199, 50, 0},
        {"picture area fill", [] { return new PlayAreaBackView(makeRect(0, 0, 200, 100)); }, 50, 50, 51},
        {"picture area top rule", [] { return new PlayAreaBackView(makeRect(0, 0, 200, 100)); }, 50, 99, 0},
        {"timeline fill", [] { return new TimeLineBackView(makeRect(0, 0, 300, 260)); }, 10, 30, 38},
        {"timeline grey border", [] { return new TimeLineBackView(makeRect(0, 0, 300, 260)); }, 10, 54, 51},
        {"timeline black border", [] { return new TimeLineBackView(makeRect(0, 0, 300, 260)); }, 10, 135, 0},
        {"control bar bottom rule", [] { return new MidControlBackView(makeRect(0, 0, 200, 40)); }, 10, 0, 0},
        {"control bar lighter at the top", [] { return new MidControlBackView(makeRect(0, 0, 200, 40)); }, 10, 37, 78},
        {"bottom bar darker at the bottom", [] { return new BottomBackView(makeRect(0, 0, 200, 24)); }, 10, 0, 50},
        {"track column outer rule", [] { return new TimeLeftSortBackView(makeRect(0, 0, 60, 236)); }, 59, 100, 0},
    };
    for (const auto& p : probes) {
        SCOPED_TRACE(p.what);
        // The views have no parent, so the pointer has to delete them.
        std::unique_ptr<View> view(p.make());
        const QImage shot = view->snapshot();
        // Three grey levels of tolerance leave room for rounding and for the gradients.
        EXPECT_NEAR(greyAt(shot, p.x, p.y), p.grey, 3);
    }
}

TEST(BackgroundViews, TrackIconsAreCentredSquaresThatVanishInANarrowColumn)
{
    int count = 0;
    const TimeLeftSortBackView::TrackRow* rows = TimeLeftSortBackView::trackRows(&count);
    // Ends the test on another count, since rows[3] is read below.
    ASSERT_EQ(count, 4);
    EXPECT_STREQ(rows[0].image, "RecordAudioTrack.png");
    EXPECT_STREQ(rows[3].image, "VideoTrack.png");
    // Centred: a side of 38 in a column 60 wide leaves 11 on the left. At a width of 22 no side is
    // left.
    EXPECT_EQ(TimeLeftSortBackView::iconRectInRow(rows[3].rect, 60), makeRect(11, 166, 38, 38));
    EXPECT_EQ(TimeLeftSortBackView::iconRectInRow(rows[0].rect, 22).size.width, 0);

    // Drawn: ink inside the photo/video row's square; a 20-wide column shows only what is behind it
    // (the column has no fill of its own).
    TimeLeftSortBackView column(makeRect(0, 0, 60, 236));
    const QImage shot = column.snapshot();
    int inked = 0;
    // Covers exactly the 38 x 38 square expected above, x 11 to 48 and y 166 to 203. A pixel
    // counts as ink when it differs from the point (5, 5) outside the square.
    for (int x = 11; x < 49; ++x)
        for (int y = 166; y < 204; ++y)
            inked += greyAt(shot, x, y) != greyAt(shot, 5, 5);
    EXPECT_GT(inked, 40);
    // 20 is below the width of 22 at which the icon has already vanished.
    TimeLeftSortBackView narrow(makeRect(0, 0, 20, 236));
    const QImage thin = narrow.snapshot();
    for (int y = 20; y < 230; y += 5)
        EXPECT_EQ(greyAt(thin, 5, y), greyAt(thin, 5, 5)) << y;
}

TEST(BackgroundViews, AClickOnTheControlBarEndsEditingInTheWindow)
{
    View window(makeRect(0, 0, 300, 120));
    auto* bar = new MidControlBackView(makeRect(0, 0, 300, 40), &window);
    auto* field = new QLineEdit(&window);
    field->setGeometry(10, 10, 120, 24);
    window.show();
    window.activateWindow();
    // A widget has focus only while its window is active, so the checks on the field need this
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("12"));
    // Without this the check after the click could pass on a field that was never being edited.
    ASSERT_TRUE(field->hasFocus());
    // x = 200 lies to the right of the field, which ends at 130, so the click lands on the bar.
    exportwindows::clickAt(bar, 200, 20);
    EXPECT_FALSE(field->hasFocus());
    // The focus goes to the window itself, not to another control and not to nothing.
    EXPECT_EQ(QApplication::focusWidget(), &window);
}

} // namespace
