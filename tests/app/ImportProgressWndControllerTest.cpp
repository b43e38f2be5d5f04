// The import sheet: its bar's values through an import and how it closes.
#include "app/ImportProgressWndController.h"
#include "appkit/ModalSession.h"

#include <QProgressBar>
#include <gtest/gtest.h>

namespace {

// Drives the import sheet directly, with no import behind it. startProgress puts the bar at a
// small start value, finishOneItemAdd moves it to the finished share of the count, and endProgress
// clears the started flag and detaches the sheet from its parent window. The tests also cover
// counts that give no usable share, and an end without a start.
TEST(ImportProgressWndController, BarRunsFromAStartStepToDoneOverCount)
{
    ImportProgressWndController sheet;
    EXPECT_FALSE(sheet.isStartProgress());
    sheet.startProgress(3);
    EXPECT_TRUE(sheet.isStartProgress());
    std::vector<double> seen{sheet.doubleValue()};
    for (int i = 0; i < 3; ++i) {
        sheet.finishOneItemAdd();
        seen.push_back(sheet.doubleValue());
    }
    const std::vector<double> expected{0.005, 1.0 / 3, 2.0 / 3, 1.0};
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_DOUBLE_EQ(seen[i], expected[i]) << i;
    // The widget keeps whole numbers beside the sheet's double, so a finished import must also
    // bring the visible bar to its end.
    EXPECT_EQ(sheet.progressBar()->value(), sheet.progressBar()->maximum());

    // The same sheet serves the next import from its start value.
    sheet.endProgress();
    sheet.startProgress(2);
    EXPECT_DOUBLE_EQ(sheet.doubleValue(), 0.005);
}

TEST(ImportProgressWndController, CountsWithoutAFractionLeaveTheBarAlone)
{
    const struct {
        const char* what;
        int count;
        int steps;
        double bar;
    } cases[] = {
        {"no files", 0, 1, 0.005},
        {"more steps than files", 2, 3, 1.0},
    };
    // A step with 0 files would be 1/0, so the bar keeps 0.005; a third step of 2 would be 1.5, so
    // it stays at 1.0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ImportProgressWndController sheet;
        sheet.startProgress(c.count);
        for (int i = 0; i < c.steps; ++i)
            sheet.finishOneItemAdd();
        EXPECT_DOUBLE_EQ(sheet.doubleValue(), c.bar);
    }
    // A step before any start divides by nothing either.
    ImportProgressWndController idle;
    idle.finishOneItemAdd();
    EXPECT_DOUBLE_EQ(idle.doubleValue(), 0.0);
}

TEST(ImportProgressWndController, EndClosesTheSheetOverTheMainWindowOnlyWhenStarted)
{
    QWidget mainWindow;
    mainWindow.resize(600, 400);
    mainWindow.show();
    ImportProgressWndController sheet;

    // Never started: nothing is closed.
    ModalSession::beginSheet(sheet.window(), &mainWindow);
    // The sheet is really attached here, so an end that ignored the started flag would show.
    sheet.endProgress();
    EXPECT_EQ(ModalSession::attachedSheet(&mainWindow), sheet.window());
    EXPECT_TRUE(sheet.window()->isVisible());

    sheet.startProgress(1);
    sheet.finishOneItemAdd();
    sheet.endProgress();
    EXPECT_FALSE(sheet.isStartProgress());
    EXPECT_EQ(ModalSession::attachedSheet(&mainWindow), nullptr);
    EXPECT_FALSE(sheet.window()->isVisible());
}

} // namespace
