/*
 * Shared helpers that turn inline JSON into a composition, draw one frame at time zero and sample
 * it by fractions of its size.
 */
#include "ComposerTestUtil.h"

#include <gtest/gtest.h>

std::shared_ptr<const QCComposition> compositionFrom(const QByteArray& json, const QString& folder)
{
    QString error;
    auto c = QCComposition::compositionWithData(json, folder, &error);
    EXPECT_TRUE(c) << error.toStdString();
    return c;
}

QImage renderNow(QCRenderer& r)
{
    r.renderAtTime(0);
    return r.snapshotImage();
}

QImage solidPicture(QSize size, QColor color)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(color);
    return img;
}

QColor probe(const QImage& img, double fx, double fy)
{
    // The clamp keeps fraction 1.0 inside: 1.0 of 100 columns gives 100, read at 99.
    const int x = std::clamp(int(fx * img.width()), 0, img.width() - 1);
    const int y = std::clamp(int((1.0 - fy) * img.height()), 0, img.height() - 1);
    return img.pixelColor(x, y);
}
