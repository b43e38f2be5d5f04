/*
 * Checks the helpers that show a window and fit a view to its superview, by calling them and
 * reading visibility, parent and frame.
 */
#include "appkit/ViewFunctions.h"

#include "appkit/View.h"
#include "appkit/WindowController.h"

#include <QWidget>
#include <gtest/gtest.h>

TEST(ViewFunctionsTest, ShowWindowNibShowsTheWindow)
{
    QWidget window;
    ViewFunctions::showWindowNib(&window);
    EXPECT_TRUE(window.isVisible());
    // The cast selects the QWidget overload; a null window must simply be ignored.
    ViewFunctions::showWindowNib(static_cast<QWidget*>(nullptr));

    WindowController controller("NoSuchLayoutForThisTest");
    ViewFunctions::showWindowNib(&controller);
    EXPECT_TRUE(controller.isVisible());
    ViewFunctions::showWindowNib(&controller); // already visible: shown again, still visible
    EXPECT_TRUE(controller.isVisible());
    controller.close();
}

TEST(ViewFunctionsTest, SetFullSubviewFillsTheSuperview)
{
    View superview(makeRect(0, 0, 300, 200));
    auto* view = new View(makeRect(5, 5, 10, 10)); // owned by superview once added
    ViewFunctions::setFullSubview(view, &superview);
    EXPECT_EQ(view->superview(), &superview);
    // The starting frame of 5, 5, 10, 10 is dropped for the superview's whole area.
    EXPECT_EQ(view->frame(), makeRect(0, 0, 300, 200));
}
