/*
 * Drives the export menu with synthetic mouse events and checks how its rows look and what they
 * ask of their delegate. A fake main window logs the calls, so tests compare whole sequences: the
 * export request first, closeExportMenu after it. Clicks go straight to a row widget, with y
 * counted from the bottom edge as in the row frames. One test swaps in a window that runs a nested
 * event loop, to show that closing waits until the request has returned.
 */
#include "ExportWindowsTestSupport.h"

#include "export/windows/ExportMenuViewController.h"
#include "export/windows/SingleExportItemView.h"
#include "support/fakes/FakeMainWnd.h"

#include <QMouseEvent>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

using exportwindows::clickAt;

namespace {

// A main window that opens a "settings window" (a nested loop) for the export, so the
// order shows whether the menu closes only after that loop ended.
class ModalMainWnd : public fakes::FakeMainWnd {
public:
    // The two entries bracket the loop, so a close that was merely queued would be logged between
    // them.
    void ExportMovie() override
    {
        log.record("ExportMovie begins");
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
        log.record("ExportMovie ends");
    }
};

} // namespace

TEST(ExportMenuViewController, FiveRowsBottomUpEachAskingForItsExportThenClosing)
{
    ExportMenuViewController menu;
    fakes::FakeMainWnd mainWnd;
    menu.setDelegate(&mainWnd);
    ASSERT_TRUE(menu.loadError().isEmpty()) << menu.loadError().toStdString();

    const QList<SingleExportItemView*> rows = menu.itemViews();
    ASSERT_EQ(rows.size(), 5);
    const struct {
        const char* title;
        const char* request;
    } expected[] = {
        {"YouTube...", "ExportYouTube"}, {"Facebook...", "ExportFacebook"}, {"Movie...", "ExportMovie"},
        {"iTunes...", "ExportiTunes"},   {"DVD...", "ExportBurnDVD"},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(expected[i].title);
        SingleExportItemView* row = rows[i];
        EXPECT_EQ(row->title(), QString::fromLatin1(expected[i].title));
        // Rows are 40 high above a margin of 2, so row 3 starts at 2 + 120 = 122 from the bottom.
        EXPECT_EQ(row->frame(), makeRect(0, 2 + 40 * i, 180, 40));
        EXPECT_EQ(row->superview(), menu.containerView());
        EXPECT_FALSE(row->image().isNull());
        EXPECT_EQ(row->imageRect(), makeRect(3, 6, 28, 28));

        // Each row starts with an empty log, so the exact comparison below also catches extra
        // calls.
        mainWnd.log.clear();
        clickAt(row, 90, 20);
        EXPECT_EQ(mainWnd.log.calls(),
                  (QStringList{QString::fromLatin1(expected[i].request), QStringLiteral("closeExportMenu")}));
    }
}

TEST(ExportMenuViewController, AClickOnTheContainerRowsPicksTheRowUnderThePointer)
{
    ExportMenuViewController menu;
    fakes::FakeMainWnd mainWnd;
    menu.setDelegate(&mainWnd);
    View* root = menu.view();
    // childAt finds visible children, so the menu has to be shown before the lookup.
    root->show();
    // y = 2 + 40 * 3 + 20 from the bottom is the middle of "iTunes...".
    QWidget* target = root->childAt(QPoint(90, int(root->height() - (2 + 40 * 3 + 20))));
    // The widget under the pointer must be the row itself, not a child covering it; the
    // static_cast below relies on this check.
    ASSERT_NE(qobject_cast<SingleExportItemView*>(target), nullptr);
    EXPECT_EQ(static_cast<SingleExportItemView*>(target)->title(), QStringLiteral("iTunes..."));
}

TEST(ExportMenuViewController, TheMenuClosesAfterTheExportWindowsLoopEnded)
{
    ExportMenuViewController menu;
    ModalMainWnd mainWnd;
    menu.setDelegate(&mainWnd);
    // Index 2 is "Movie...", the row whose request ModalMainWnd overrides.
    clickAt(menu.itemViews().at(2), 90, 20);
    EXPECT_EQ(mainWnd.log.calls(), (QStringList{"ExportMovie begins", "ExportMovie ends", "closeExportMenu"}));
}

TEST(ExportMenuViewController, UnknownTitlesAndMissingDelegatesOnlyClose)
{
    fakes::FakeMainWnd mainWnd;
    SingleExportItemView row(makeRect(0, 0, 180, 40));
    row.setDelegate(&mainWnd);
    // The title selects the request, so an unknown one asks for no export but still closes the
    // menu.
    row.setTitle(QStringLiteral("Vimeo..."));
    clickAt(&row, 90, 20);
    EXPECT_EQ(mainWnd.log.calls(), QStringList{QStringLiteral("closeExportMenu")});

    // A delegate that answers nothing, and none at all: the click is harmless.
    ExportMenuDelegate silent;
    // These clicks have no expectation of their own; they pass by returning without a crash.
    ExportMenuViewController menu;
    menu.setDelegate(&silent);
    clickAt(menu.itemViews().at(4), 90, 20);
    menu.setDelegate(nullptr);
    clickAt(menu.itemViews().at(4), 90, 20);
    SingleExportItemView orphan(makeRect(0, 0, 180, 40));
    orphan.setTitle(QStringLiteral("DVD..."));
    clickAt(&orphan, 90, 20);
}

TEST(ExportMenuViewController, ARowLightsUpWhileThePointerIsInside)
{
    ExportMenuViewController menu;
    View* root = menu.view();
    root->show();
    SingleExportItemView* row = menu.itemViews().at(1);
    // Taken before the pointer event, as the baseline for the highlighted picture.
    const QImage before = row->snapshot();

    QMouseEvent move(QEvent::MouseMove, QPointF(90, 20), row->mapToGlobal(QPointF(90, 20)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // Sent directly to the row, so the real pointer's position does not matter.
    QCoreApplication::sendEvent(row, &move);
    EXPECT_TRUE(row->isMouseEntered());
    const QImage lit = row->snapshot();
    EXPECT_NE(lit, before);
    // The highlight lies behind the row, right of the title.
    const QRgb back = lit.pixel(172, 20);
    // Blue has to exceed red by more than 40, which a neutral grey background cannot do.
    EXPECT_GT(qBlue(back), qRed(back) + 40);
    EXPECT_NE(before.pixel(172, 20), back);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(row, &leave);
    EXPECT_FALSE(row->isMouseEntered());
}
