// A picture of the media browser over a few photos, written as a PNG for a person to look at
// (into $STUDIO_SCREENSHOT_DIR, or "screenshots" beside the test program).
#include "appkit/ImageBrowserThumbnails.h"
#include "support/TestSupport.h"
#include "wendle/Wendle.h"
#include "wendle/WendleViewController.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(WendleScreenshotTest, MediaBrowserTab)
{
    QTemporaryDir home; // a home of its own: other tests run side by side
    const QByteArray previousHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    // HOME and the test mode are set before the Pictures folder is looked up, because that folder
    // is emptied right after and must not be the user's own.
    QStandardPaths::setTestModeEnabled(true);
    const QString pictures = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation).first();
    QDir(pictures).removeRecursively();
    QDir().mkpath(QDir(pictures).filePath("Holiday"));
    for (int i = 0; i < 7; ++i) {
        // Photos 2 and 5 are upright, 800 by 1000, and the others 800 by 600, so the picture shows
        // both shapes in the grid.
        QImage image(800, i % 3 == 2 ? 1000 : 600, QImage::Format_RGB32);
        QPainter p(&image);
        p.fillRect(image.rect(), QColor::fromHsv(i * 50, 150, 220));
        // The ellipse is a third of the colour circle away from its background; the modulo keeps
        // the hue below 360, as with 300 + 120 = 420, which becomes 60.
        p.setBrush(QColor::fromHsv((i * 50 + 120) % 360, 200, 120));
        p.drawEllipse(image.rect().adjusted(150, 120, -150, -120));
        p.end();
        ASSERT_TRUE(image.save(QDir(pictures).filePath(QString("IMG_%1.jpg").arg(1000 + i)), "JPEG"));
    }
    Wendle::enableFucntionOfPhoto_iPhoto(true, true, true, false, false, false, true, true);

    WendleViewController c;
    c.view()->resize(300, 520);
    c.view()->show();
    c.initialyExpandMainItem(0, 0, 0.4);
    // Listing runs on after the call above. Seven counts the photos alone, without the Holiday
    // sub-folder.
    ASSERT_TRUE(testsupport::waitFor([&] { return !c.isListing() && c.items().size() == 7; }, 5000));
    c.browserView()->setSelectionIndexes({1});
    // This picture is thrown away: painting is what asks for the thumbnails. Without it the
    // pending count would be 0 at once and the saved picture would lack them.
    c.view()->grab();
    ASSERT_TRUE(testsupport::waitFor([&] { return c.browserView()->thumbnails()->pendingCount() == 0; }, 5000));
    // The condition is never true, so this is a plain pause of 50 ms before the final picture, and
    // its result does not matter.
    testsupport::waitFor([] { return false; }, 50);

    const QString folder = qEnvironmentVariableIsSet("STUDIO_SCREENSHOT_DIR")
                               ? qEnvironmentVariable("STUDIO_SCREENSHOT_DIR")
                               : QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(folder);
    EXPECT_TRUE(c.view()->grab().toImage().save(QDir(folder).filePath("MediaBrowserTab.png"), "PNG"));
    QDir(pictures).removeRecursively();
    QStandardPaths::setTestModeEnabled(false);
    qputenv("HOME", previousHome);
}

} // namespace
