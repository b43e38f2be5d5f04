/*
 * Checks a collapsible panel header through clicks, and the image, gradient and body views through
 * the pixels they draw. The header is judged by its state, its change signal and the layout
 * requests its delegate receives. The display views are set up, rendered to a snapshot and sampled
 * at points counted from the bottom left.
 */
#include "editors/NormalDisplayView.h"
#include "editors/TopTitleView.h"
#include "foundation/Color.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class LayoutRequests : public TopTitleViewDelegate {
public:
    std::vector<bool> requests;
    void flushDisplayFrameWithAnimation(bool animate) override { requests.push_back(animate); }
};

void click(TopTitleView& header)
{
    QTest::mouseClick(&header, Qt::LeftButton, {}, QPoint(30, 10));
}

// The colour at a point given bottom-left, y up, as the views draw.
QColor pixelAt(View& view, int x, int yUp)
{
    const QImage image = view.snapshot();
    return image.pixelColor(x, image.height() - 1 - yUp);
}

} // namespace

TEST(TopTitleViewTest, ClicksToggleTheExpansionAndAskForALayout)
{
    View panel(makeRect(0, 0, 300, 150));
    auto* header = new TopTitleView(&panel);
    header->setFrame(makeRect(0, 130, 300, 20));
    // The height reported while expanded; once collapsed, the header reports its own 20 points.
    header->setIBackViewHight(150);
    LayoutRequests delegate;
    header->setODelegate(&delegate);
    QSignalSpy observed(header, &TopTitleView::bIsExpansionChanged);
    panel.show();

    EXPECT_TRUE(header->bIsExpansion());
    EXPECT_EQ(header->currentBackViewHeight(), 150);
    click(*header);
    EXPECT_FALSE(header->bIsExpansion());
    EXPECT_EQ(header->currentBackViewHeight(), 20);
    click(*header);
    EXPECT_EQ(delegate.requests, (std::vector<bool>{false, true})) << "collapsing asks without animation";
    // Stops on a wrong count, because the next line indexes the first signal.
    ASSERT_EQ(observed.count(), 2);
    EXPECT_FALSE(observed[0][0].toBool());

    header->setBEnable(false);
    click(*header);
    EXPECT_TRUE(header->bIsExpansion());
    EXPECT_FALSE(header->bIsMouseDown());
    EXPECT_EQ(delegate.requests.size(), 2u) << "a disabled header asks for nothing";

    // The header is expanded here and would report 150 if the panel were visible.
    panel.setHidden(true);
    EXPECT_EQ(header->currentBackViewHeight(), 0) << "a hidden panel takes no room, whatever its state";
}

TEST(DisplayViewsTest, RatioImageIsFittedWholeOnBlack)
{
    struct Case {
        QSize image;
        Rect drawn;
    };
    // The image is scaled by the smaller ratio and centred: 200 x 100 is halved to 100 x 50, which
    // leaves 25 points above and below. The 10 x 10 image shows that small ones are enlarged.
    const Case cases[] = {
        {{200, 100}, makeRect(0, 25, 100, 50)}, // wide: bands above and below
        {{50, 100}, makeRect(25, 0, 50, 100)},  // tall: bands left and right
        {{10, 10}, makeRect(0, 0, 100, 100)},
    };
    RatioImageDisplayView view;
    view.setFrame(makeRect(0, 0, 100, 100));
    for (const Case& c : cases) {
        EXPECT_EQ(RatioImageDisplayView::imageRectInBounds(makeSize(c.image.width(), c.image.height()), view.bounds()),
                  c.drawn);
        QImage red(c.image, QImage::Format_RGB32);
        red.fill(Qt::red);
        view.setImgDisplayImage(red);
        EXPECT_EQ(pixelAt(view, 50, 50), QColor(Qt::red));
    }
    QImage wide(200, 100, QImage::Format_RGB32);
    wide.fill(Qt::red);
    view.setImgDisplayImage(wide);
    EXPECT_EQ(pixelAt(view, 50, 10), QColor(Qt::black));
    EXPECT_EQ(pixelAt(view, 50, 90), QColor(Qt::black));
}

TEST(DisplayViewsTest, GradientDirectionsAndBodyContent)
{
    struct Case {
        int direction;
        QPoint startEnd; // where the start colour sits, bottom-left coordinates
    };
    // The start colour sits left, right, top and bottom for 0 to 3, and 5 falls back to the left
    // like 0. The samples lie 2 or 3 points from the edge, so the checks allow for some blending.
    const Case cases[] = {{0, {2, 50}}, {1, {97, 50}}, {2, {50, 97}}, {3, {50, 2}}, {5, {2, 50}}};
    GradientDisplayView gradient;
    gradient.setFrame(makeRect(0, 0, 100, 100));
    gradient.setClColorFrom(Qt::red);
    gradient.setClColorTo(Qt::blue);
    for (const Case& c : cases) {
        gradient.setEnumGradientDirection(c.direction);
        const QColor start = pixelAt(gradient, c.startEnd.x(), c.startEnd.y());
        EXPECT_GT(start.red(), 200) << "direction " << c.direction;
        EXPECT_LT(start.blue(), 60) << "direction " << c.direction;
    }

    // The green backdrop shows whether the body has painted at all.
    View backdrop(makeRect(0, 0, 40, 40));
    backdrop.setAutoFillBackground(true);
    QPalette p = backdrop.palette();
    p.setColor(QPalette::Window, Qt::green);
    backdrop.setPalette(p);
    auto* body = new NormalDisplayView(&backdrop);
    body->setFrame(makeRect(0, 0, 40, 40));
    EXPECT_EQ(body->enumContentType(), 1);
    EXPECT_EQ(pixelAt(backdrop, 20, 20), QColor(Qt::green)) << "image mode with no image draws nothing";
    body->setEnumContentType(0);
    body->setClDisplayColor(colorWithRGBA(0.16, 0.16, 0.16));
    // name() compares 8-bit channels, so rounding of 0.16 in the rendered pixel does not matter.
    EXPECT_EQ(pixelAt(backdrop, 20, 20).name(), colorWithRGBA(0.16, 0.16, 0.16).name());
}
