/*
 * Sets a TextRenderController up with text items and checks the inputs it hands to its
 * TextRenderer and the pictures it returns. setupWith() gives the size, text and move-in and
 * move-out points; snapshotImageAtTime() then gives the time as a share of the item's duration.
 * Cases without a usable item, template or size must end in an empty picture.
 */
#include "FrameRenderFixtures.h"

#include "model/items/TemplateItem.h"
#include "model/items/TextItem.h"
#include "model/items/TextLineItem.h"
#include "render/TextRenderController.h"
#include "render/TextRenderer.h"

#include <gtest/gtest.h>
#include <limits>

using namespace rendertest;

namespace {

std::shared_ptr<TextLineItem> textItem(double duration, double moveIn = 1, double moveOut = 1)
{
    auto item = TextLineItem::itemWithText(QStringLiteral("Hello"));
    item->oTemplateItem()->setStrTemplateName(kText);
    item->oTemplateItem()->setDDuration(duration);
    item->oTemplateItem()->setDMoveInDuration(moveIn);
    item->oTemplateItem()->setDMoveOutDuration(moveOut);
    item->oTextItem()->setDFontSize(40);
    item->oTextItem()->setClFontColor(Qt::white);
    return item;
}

class TextRenderControllerTest : public ::testing::Test {
protected:
    // Draws first, because the input read afterwards belongs to the last picture drawn. An empty
    // picture is reported with its time but does not stop the test.
    double timeAt(double seconds)
    {
        EXPECT_FALSE(controller.snapshotImageAtTime(seconds).isNull()) << seconds;
        return controller.oTextRenderer()->valueForInputKey(QStringLiteral("Time")).toDouble();
    }

    TemplateTree tree;
    TextRenderController controller{&tree.store()};
};

TEST_F(TextRenderControllerTest, PortsAndTimeFromTheItem)
{
    controller.setupWith(textItem(4), makeSize(320, 180), 0);
    ASSERT_TRUE(controller.oTextRenderer());
    TextRenderer& r = *controller.oTextRenderer();
    EXPECT_EQ(r.size(), QSize(320, 180));
    EXPECT_EQ(r.valueForInputKey(QStringLiteral("Content")).toString(), QStringLiteral("Hello"));
    // Both moves take 1 s of 4 s: moving in ends at 1 / 4 = 0.25 and moving out begins at (4 - 1)
    // / 4 = 0.75.
    EXPECT_DOUBLE_EQ(r.valueForInputKey(QStringLiteral("MoveIn")).toDouble(), 0.25);
    EXPECT_DOUBLE_EQ(r.valueForInputKey(QStringLiteral("MoveOut")).toDouble(), 0.75);
    EXPECT_DOUBLE_EQ(timeAt(1), 0.25);
    EXPECT_DOUBLE_EQ(timeAt(3), 0.75);

    const CIImage shot = controller.snapshotImageAtTime(2);
    EXPECT_EQ(shot.extent(), CIRect(0, 0, 320, 180));
    // The same time gives the same picture without drawing it again.
    EXPECT_TRUE(controller.snapshotImageAtTime(2) == shot);
    EXPECT_FALSE(controller.snapshotImageAtTime(2.5) == shot);
}

TEST_F(TextRenderControllerTest, ItemOfNoLengthStaysAtItsStart)
{
    // None of these durations can serve as a divisor for a share of the item, so the time stays 0
    // even 2 s in.
    for (double duration : {0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        controller.setupWith(textItem(duration), makeSize(320, 180), 0);
        EXPECT_DOUBLE_EQ(timeAt(2), 0) << duration;
    }
}

TEST_F(TextRenderControllerTest, NothingWithoutItemOrTemplate)
{
    EXPECT_TRUE(controller.snapshotImageAtTime(1).isNull());
    auto unknown = textItem(4);
    unknown->oTemplateItem()->setStrTemplateName(QStringLiteral("Missing.qtz"));
    controller.setupWith(unknown, makeSize(320, 180), 0);
    EXPECT_FALSE(controller.oTextRenderer());
    EXPECT_TRUE(controller.snapshotImageAtTime(1).isNull());
    // The template is a known one here, so the width of 0 alone accounts for the empty picture.
    controller.setupWith(textItem(4), makeSize(0, 180), 0);
    EXPECT_TRUE(controller.snapshotImageAtTime(1).isNull());
}

} // namespace
