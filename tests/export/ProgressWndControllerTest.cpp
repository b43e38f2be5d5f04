/*
 * Drives the export progress window through its public calls and reads back its labels, bar and
 * clock. Most checks call the window directly and need no event loop; one runs the modal loop with
 * real timers to see the clock tick and Cancel end the session. Each test builds its own window,
 * and startExport() has to come before the clock is read, since it resets the time and starts the
 * ticking.
 */
#include "appkit/ModalSession.h"
#include "foundation/RunLoopTimer.h"
#include "export/windows/ProgressWndController.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <cmath>
#include <gtest/gtest.h>

// The label drops the fraction, so 0.257 reads 25%, and is then held to 1 through 98. The bar has
// its own limits, 0.001 to 1.0, so 0.995 shows 98% beside a nearly full bar. NaN lands on the
// lower limit like a negative value.
TEST(ProgressWndController, ThePercentageIsHeldBetween1And98)
{
    ProgressWndController progress;
    ASSERT_TRUE(progress.loadError().isEmpty()) << progress.loadError().toStdString();
    const struct {
        float p;
        const char* label;
        double bar;
    } cases[] = {
        {0.0f, "1%", 0.001},    {-3.0f, "1%", 0.001}, {std::nanf(""), "1%", 0.001},
        {0.0005f, "1%", 0.001}, {0.5f, "50%", 0.5},   {0.257f, "25%", 0.257},
        {0.995f, "98%", 0.995}, {1.0f, "98%", 1.0},   {7.0f, "98%", 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.p);
        progress.showConverteredProgress(c.p);
        EXPECT_EQ(progress.progressLabel()->text(), QString::fromLatin1(c.label));
        EXPECT_NEAR(progress.progressValue(), c.bar, 0.0005);
    }
}

TEST(ProgressWndController, TheClockCountsMinutesAndSecondsFromEachStart)
{
    ProgressWndController progress;
    // Leaves a high percentage behind, so the 1% below can only come from the reset in
    // startExport().
    progress.showConverteredProgress(0.7f);
    progress.startExport();
    EXPECT_EQ(progress.progressLabel()->text(), QStringLiteral("1%"));
    EXPECT_EQ(progress.usedTimeLabel()->text(), QStringLiteral("00:00"));
    EXPECT_TRUE(progress.isClockRunning());
    // Each call stands for one tick of a second. Calling it by hand reaches the minute rollover
    // without waiting: 59 calls give 00:59, the next 01:00.
    for (int i = 0; i < 59; ++i)
        progress.flushUsedTime();
    EXPECT_EQ(progress.usedTimeLabel()->text(), QStringLiteral("00:59"));
    progress.flushUsedTime();
    EXPECT_EQ(progress.usedTimeLabel()->text(), QStringLiteral("01:00"));

    // A new export starts from zero.
    progress.startExport();
    EXPECT_EQ(progress.usedTime(), 0);
    EXPECT_EQ(progress.usedTimeLabel()->text(), QStringLiteral("00:00"));
    progress.cancelExport();
    EXPECT_FALSE(progress.isClockRunning());
}

TEST(ProgressWndController, TheClockTicksInsideTheModalLoopAndCancelEndsIt)
{
    ProgressWndController progress;
    progress.startExport();
    // The user presses Cancel once the clock showed a second.
    RunLoopTimer watch(0.05, true, [&](RunLoopTimer& t) {
        if (progress.usedTime() >= 1) {
            // Stopped before the click so that the watch cannot press Cancel a second time.
            t.invalidate();
            progress.cancelButton()->click();
        }
    });
    // Ends the modal loop after 5 s if Cancel fails to, so the test cannot hang.
    RunLoopTimer guard(5.0, false, [](RunLoopTimer&) { ModalSession::abortModal(); });
    EXPECT_EQ(progress.runModal(), ModalResponseStop);
    EXPECT_EQ(progress.usedTimeLabel()->text(), QStringLiteral("00:01"));
    EXPECT_FALSE(progress.isVisible());
    EXPECT_FALSE(progress.isClockRunning());
}

TEST(ProgressWndController, TheWindowHasAContentBorderAlongItsBottom)
{
    ProgressWndController progress;
    auto* border = progress.outlet<View>(QStringLiteral("contentBorder"));
    ASSERT_NE(border, nullptr);
    // The strip starts at the origin, is 30 high and spans the full width of the content view.
    EXPECT_EQ(border->frame(), makeRect(0, 0, progress.contentView()->frame().size.width, 30));
    EXPECT_EQ(progress.finishExportDo(), 0);
    progress.showExportState(QStringLiteral("Writing"));
    EXPECT_EQ(progress.outlet<QLabel>(QStringLiteral("lblComverterState_"))->text(), QStringLiteral("Writing"));
}
