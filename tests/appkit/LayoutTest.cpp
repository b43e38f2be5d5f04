/*
 * Loads test layouts from the data directory through view and window controllers and checks what
 * these hand out: outlets, frames turned from top-left to bottom-left coordinates, and the result
 * codes of modal loops and sheets. A view controller loads its layout when its view is first asked
 * for. Custom view classes must be registered and the resource path added before that, which the
 * fixture does.
 */
#include "TestViews.h"

#include "support/TestSupport.h"
#include "foundation/Bundle.h"
#include "appkit/LayoutLoader.h"
#include "appkit/ModalSession.h"
#include "foundation/RunLoopTimer.h"
#include "appkit/ViewController.h"
#include "appkit/ViewRegistry.h"
#include "appkit/WindowController.h"

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ViewRegistry::registerView<TestDotView>(QStringLiteral("TestDotView"));
        Bundle::addResourceSearchPath(testsupport::dataPath(QString()));
    }
    // The search path is shared by the whole process, so it is taken out again to keep these
    // layouts away from later tests.
    void TearDown() override { Bundle::removeResourceSearchPath(testsupport::dataPath(QString())); }
};

class PanelController : public ViewController {
public:
    PanelController() : ViewController(QStringLiteral("TestPanel")) {}
    TestDotView* dot = nullptr;
    QPushButton* ok = nullptr;
    int loads = 0;

protected:
    void awakeFromNib() override
    {
        dot = outlet<TestDotView>(QStringLiteral("dotView"));
        ok = outlet<QPushButton>(QStringLiteral("okButton"));
    }
    void viewDidLoad() override { ++loads; }
};

class TestWndController : public WindowController {
public:
    TestWndController() : WindowController(QStringLiteral("TestWnd")) {}
    bool didLoad = false;

protected:
    // Looks up an outlet inside the hook, so didLoad also proves that the outlets are ready when
    // windowDidLoad runs.
    void windowDidLoad() override { didLoad = outlet<QLabel>(QStringLiteral("titleLabel")) != nullptr; }
};

} // namespace

TEST_F(LayoutTest, ViewControllerLoadsCustomViewsAndOutlets)
{
    PanelController c;
    EXPECT_FALSE(c.isViewLoaded());
    View* view = c.view();
    ASSERT_TRUE(c.loadError().isEmpty()) << c.loadError().toStdString();
    // Only the first call loads. A second load would build new widgets and leave dot and ok
    // pointing at the old ones.
    EXPECT_EQ(c.view(), view);
    EXPECT_EQ(c.loads, 1);

    ASSERT_NE(c.dot, nullptr);
    ASSERT_NE(c.ok, nullptr);
    EXPECT_EQ(c.ok->text(), QStringLiteral("OK"));
    EXPECT_EQ(view->frame().size, makeSize(300, 200));
    // Designer's top-left (10, 20, 100x50) in a 200-high panel is bottom-left (10, 130).
    EXPECT_EQ(c.dot->frame(), makeRect(10, 130, 100, 50));
    EXPECT_EQ(c.dot->superview(), view);

    // Plain containers load as Views too.
    auto* box = c.outlet<View>(QStringLiteral("plainBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->frame(), makeRect(150, 60, 60, 40));

    // Every custom view woke, the inner one before the one holding it.
    auto* inner = c.outlet<TestDotView>(QStringLiteral("innerDot"));
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(c.dot->awake);
    EXPECT_TRUE(inner->awake);
    EXPECT_LT(inner->awakeOrder, c.dot->awakeOrder);
    // Converted against the 50-high dot that holds it, not against the panel: a top of 5 and a
    // height of 10 give 50 - 5 - 10 = 35.
    EXPECT_EQ(inner->frame(), makeRect(5, 35, 20, 10));
}

TEST_F(LayoutTest, MissingLayoutGivesAnEmptyViewAndAnError)
{
    ViewController c(QStringLiteral("NoSuchLayout"));
    ASSERT_NE(c.view(), nullptr);
    EXPECT_FALSE(c.loadError().isEmpty());
    EXPECT_EQ(c.outlet<QPushButton>(QStringLiteral("okButton")), nullptr);

    QString error;
    // The loader itself returns null on failure; the empty view above comes from the controller,
    // which still has a view to give when its layout is missing.
    EXPECT_EQ(LayoutLoader::load(QStringLiteral("/nonexistent/x.ui"), nullptr, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(LayoutTest, WindowControllerLoadsMainWindowAndItsContentView)
{
    TestWndController c;
    QWidget* w = c.window();
    ASSERT_NE(qobject_cast<QMainWindow*>(w), nullptr);
    EXPECT_TRUE(c.didLoad);
    View* content = c.contentView();
    ASSERT_NE(content, nullptr);
    // The track's lower edge lies 300 below the top of the content view: with content 500 high,
    // its y is 200.
    auto* track = c.outlet<TestDotView>(QStringLiteral("trackView"));
    ASSERT_NE(track, nullptr);
    c.showWindow();
    EXPECT_TRUE(c.isVisible());
    // Sits along the bottom of the content view whatever its height.
    EXPECT_DOUBLE_EQ(track->frame().origin.y, content->frame().size.height - 300);
    c.close();
    EXPECT_FALSE(c.isVisible());
}

TEST_F(LayoutTest, RunModalEndsWithTheCodeGivenToStopModal)
{
    TestWndController c;
    int ticks = 0;
    // A repeating timer keeps firing inside the modal loop and ends it.
    RunLoopTimer timer(0.01, true, [&](RunLoopTimer& t) {
        if (++ticks == 3) {
            // Stops the repeats first, so ticks stays at 3 however long the modal loop takes to
            // end.
            t.invalidate();
            ModalSession::stopModal(7);
        }
    });
    EXPECT_EQ(c.runModal(), 7);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(ModalSession::isRunning());
    EXPECT_TRUE(c.window()->isVisible()); // stopping does not close the window
}

TEST_F(LayoutTest, ClosingTheModalWindowAbortsTheLoop)
{
    TestWndController c;
    performAfterDelay(&c, 0.01, [&] { c.close(); });
    EXPECT_EQ(c.runModal(), ModalResponseAbort);

    // Closing and stopping in one action keeps the stop code.
    performAfterDelay(&c, 0.01, [&] {
        c.close();
        ModalSession::stopModal(ModalResponseStop);
    });
    EXPECT_EQ(c.runModal(), ModalResponseStop);
}

TEST_F(LayoutTest, SheetEndsWithItsCode)
{
    TestWndController parent;
    WindowController sheet(QStringLiteral("TestPanel"));
    parent.showWindow();
    int code = 0;
    // beginSheet does not wait for an answer: the callback gets its code from endSheet, and has
    // run by the time endSheet returns.
    parent.beginSheet(&sheet, [&](int c) { code = c; });
    EXPECT_TRUE(sheet.window()->isVisible());
    EXPECT_EQ(ModalSession::attachedSheet(parent.window()), sheet.window());
    parent.endSheet(&sheet, -1001);
    EXPECT_EQ(code, -1001);
    EXPECT_FALSE(sheet.window()->isVisible());
    // Qt deletes child widgets along with their parent, so a sheet that has ended is detached and
    // no longer shares the parent window's lifetime.
    EXPECT_EQ(sheet.window()->parentWidget(), nullptr);
    EXPECT_EQ(ModalSession::attachedSheet(parent.window()), nullptr);
}
