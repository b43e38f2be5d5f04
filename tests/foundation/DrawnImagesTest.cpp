#include "foundation/DrawnImages.h"

#include <QColor>
#include <gtest/gtest.h>

namespace {

QImage filled(const QColor& color)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

} // namespace

// A picture no file ships is drawn once under its key and kept; each key is drawn apart, and a
// drawing may ask for another picture of the same set.
TEST(DrawnImages, DrawsEachKeyOnceAndMayNestDrawings)
{
    DrawnImages images;
    int draws = 0;
    auto red = [&] {
        ++draws;
        return filled(Qt::red);
    };
    const QString name = QStringLiteral("NotShipped-DrawnImagesTest.png");
    EXPECT_EQ(images.imageNamed(name, red).pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(images.imageNamed(name, red).pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(draws, 1);

    const QImage big = images.imageNamed(
        name, [&] { return filled(Qt::blue); }, name + QStringLiteral("@64"));
    EXPECT_EQ(big.pixelColor(0, 0), QColor(Qt::blue));
    const QImage nested = images.imageNamed(QStringLiteral("Nested-DrawnImagesTest.png"), [&] {
        QImage inner = images.imageNamed(name, red);
        inner.setPixelColor(0, 0, Qt::green);
        return inner;
    });
    EXPECT_EQ(nested.pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(draws, 1);
}
