// Renders the gallery panel with the shipped templates into PNG files a person can look at:
// under the test's temporary folder, and also into $STUDIO_SCREENSHOT_DIR when it is set.
#include "support/TestSupport.h"
#include "appkit/Theme.h"
#include "render/RenderController.h"
#include "render/gallery/QuartzPopUpButton.h"
#include "render/gallery/QuartzPreviewController.h"
#include "render/gallery/QuartzPreviewView.h"
#include "render/gallery/SinglePreviewController.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The share of pixels that are neither the panel's greys nor the cells' black: thumbnails.
double pictureShare(const QImage& image)
{
    qint64 coloured = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            coloured += c.hsvSaturation() > 40 || c.value() > 90;
        }
    return double(coloured) / double(image.width() * image.height());
}

} // namespace

TEST(QuartzGalleryScreenshot, GalleryPanelWithShippedThumbnails)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    // The look of the application, put back afterwards for the other tests.
    const QString oldSheet = app->styleSheet();
    const QString oldStyle = app->style()->name();
    const QPalette oldPalette = app->palette();
    applyDarkTheme(*app);
    app->setStyleSheet(darkThemeStyleSheet());

    RenderController store;
    ASSERT_GT(store.countOfQuartzsForType(0), 0);
    QuartzPreviewController gallery;
    gallery.setORenderController(&store);
    View* panel = gallery.view();
    panel->setFrameSize(makeSize(330, 420));
    panel->show();
    QCoreApplication::processEvents();

    // Each gallery in turn, side by side, with one motion cell caught in its hover preview.
    const int types[] = {0, 1, 3, 4};
    QImage sheet(4 * 330 + 3 * 6, 420, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(30, 30, 30));
    QPainter painter(&sheet);
    for (int i = 0; i < 4; ++i) {
        const int type = types[i];
        gallery.quartzSlideshowWithAnimation(false);
        if (type == 1)
            gallery.quartzMotionWithAnimation(false);
        else if (type == 3)
            gallery.quartzTransitionWithAnimation(false);
        else if (type == 4)
            gallery.quartzTextWithAnimation(false);
        const auto cells = gallery.previewsOfType(type);
        ASSERT_FALSE(cells.isEmpty()) << type;
        for (QuartzPreviewView* cell : cells)
            EXPECT_FALSE(cell->imgThumbnailImage().isNull()) << cell->strTitle().toStdString();
        if (type == 1) {
            QuartzPreviewView* hovered = cells.value(1);
            gallery.didEnterQuartzPreview(hovered);
            for (int tick = 0; tick < 45; ++tick) {
                hovered->tTimer()->fire();
                ASSERT_TRUE(testsupport::waitFor([hovered] { return hovered->bCanRender(); }));
            }
            EXPECT_FALSE(hovered->imgRenderingImage().isNull());
        }
        QCoreApplication::processEvents();
        const QImage shot = panel->snapshot();
        EXPECT_GT(pictureShare(shot), 0.15) << type; // thumbnails, not an empty panel
        painter.drawImage(i * (330 + 6), 0, shot);
        if (type == 1)
            gallery.didExitQuartzPreview(cells.value(1));
    }
    painter.end();
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    EXPECT_TRUE(testsupport::saveScreenshot(sheet, QStringLiteral("gallery-panel.png"), temp.path()));

    // A picker of motions as an edit panel shows it, and the same in its custom look.
    QImage pickers(2 * 220 + 6, 140, QImage::Format_ARGB32_Premultiplied);
    pickers.fill(QColor(30, 30, 30));
    QPainter pickerPainter(&pickers);
    for (int i = 0; i < 2; ++i) {
        SinglePreviewController picker;
        picker.setOQuartzPreviewController(&gallery);
        View* v = picker.view();
        v->setAutoFillBackground(true);
        picker.setupWithQuartzType(1);
        picker.updateWithTitle(i == 0 ? QStringLiteral("PanLeft.qtz") : QStringLiteral("Custom.qtz"));
        v->show();
        QCoreApplication::processEvents();
        pickerPainter.drawImage(i * (220 + 6), 0, v->snapshot());
    }
    pickerPainter.end();
    EXPECT_TRUE(testsupport::saveScreenshot(pickers, QStringLiteral("template-picker.png"), temp.path()));

    app->setStyleSheet(oldSheet);
    QApplication::setStyle(QStyleFactory::create(oldStyle));
    QApplication::setPalette(oldPalette);
}
