// Draws the inspector with each stack into PNG files a person can look at: under the test's
// temporary folder, and also into $STUDIO_SCREENSHOT_DIR when it is set.
#include "EditorsTestSupport.h"
#include "support/TestSupport.h"

#include "foundation/FontSubstitutions.h"
#include "appkit/Theme.h"
#include "model/items/PhotoLineItemImage.h"
#include "model/items/PhotoLineItemText.h"
#include "model/items/PhotoLineItemVideo.h"
#include "model/items/SlideLineItem.h"
#include "model/items/TextLineItem.h"
#include "render/RenderController.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QPalette>
#include <QStyle>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The mean lightness of the picture, 0..255.
double meanLightness(const QImage& image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += image.pixelColor(x, y).lightness();
    // The division is done in double, so the mean keeps its fraction. An image with no pixels
    // gives 0 / 0, which is NaN; no comparison with NaN holds, so the caller's check for a mean
    // below 90 fails on an empty picture instead of passing.
    return sum / double(image.width() * image.height());
}

} // namespace

TEST(InspectorScreenshot, EveryStackIsDarkAndWhole)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    // The style sheet and palette belong to the whole application. They are kept here and put back
    // at the end, or later tests in the same process would run in the dark theme.
    const QString oldSheet = app->styleSheet();
    const QPalette oldPalette = app->palette();
    applyDarkTheme(*app);
    app->setStyleSheet(darkThemeStyleSheet());

    {
        // Destruction runs in the reverse of this order: the inspector goes first, then the
        // gallery it points to, then the store the gallery points to.
        RenderController store; // the shipped templates
        QuartzPreviewController gallery;
        gallery.setORenderController(&store);
        ItemEditViewController inspector;
        inspector.setVCtrlQuartzPreviewController(&gallery);
        View* v = inspector.view();
        v->setFrame(makeRect(0, 0, 316, 720)); // the tallest stack, 706 points, whole
        v->show();
        inspector.updateDisplaySize(makeSize(1280, 720));

        auto segment = std::make_shared<SlideLineItem>();
        segment->oSlideshowBGItem()->setEnumColorType(2);
        // Nothing starts while this table is built; the loop runs each start when its turn comes
        // and closes that edit before the next one.
        const std::vector<std::pair<QString, std::function<void()>>> stacks = {
            {"inspector-1-photo.png", [&] { inspector.startEdittingPhotoLineItem(editorstest::makePhoto()); }},
            {"inspector-2-clip.png", [&] { inspector.startEdittingPhotoLineItem(editorstest::makeClip()); }},
            {"inspector-3-text-slide.png", [&] { inspector.startEdittingPhotoLineItem(editorstest::makeTextSlide()); }},
            {"inspector-4-slideshow.png", [&] { inspector.startEdittingSlideLineItem(segment); }},
            {"inspector-5-slideshow-photo.png",
             [&] { inspector.startEdittingSlideshowPhoto(editorstest::makePhoto()); }},
            {"inspector-6-text-item.png",
             [&] { inspector.startEdittingTextLineItem(std::make_shared<TextLineItem>()); }},
        };
        QTemporaryDir temp;
        for (const auto& [name, start] : stacks) {
            start();
            // Events still queued by the start are handled before the picture is taken, so the
            // snapshot shows the settled stack.
            QApplication::processEvents();
            const QImage shot = v->snapshot();
            EXPECT_TRUE(testsupport::saveScreenshot(shot, name, temp.path()));
            EXPECT_LT(meanLightness(shot), 90) << name.toStdString() << " is dark";
            // Nothing cut: every panel of the stack lies whole inside the document.
            const double docHeight = inspector.vBackgroundView()->frame().size.height;
            // A header's parent is its panel, and the panel's frame is in document coordinates
            // with y growing upward. A negative y would be cut at the bottom, and a top edge above
            // the document's height would be cut at the top.
            for (TopTitleView* header : inspector.currentTopTitleViewsOfType(inspector.enumEditType())) {
                const Rect f = qobject_cast<View*>(header->parentWidget())->frame();
                EXPECT_GE(f.origin.y, 0) << name.toStdString();
                EXPECT_LE(f.origin.y + f.size.height, docHeight) << name.toStdString();
            }
            EXPECT_LE(docHeight, v->frame().size.height) << name.toStdString() << " needs no scrolling";
            inspector.endEditting();
        }
    }
    // The headers' face exists on this system under the records' name.
    FontSubstitutions::install();
    // QFontInfo reports the face actually matched, not the one asked for, so this tells whether
    // the substitution took effect.
    QFont lucida(QStringLiteral("Lucida Grande"));
    EXPECT_EQ(QFontInfo(lucida).family(), FontSubstitutions::sansFamily());

    app->setStyleSheet(oldSheet);
    app->setPalette(oldPalette);
}
