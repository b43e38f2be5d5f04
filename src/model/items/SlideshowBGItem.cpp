/*
 * Turns the stored background settings into a picture for a requested size. The background type
 * chooses between a drawn colour or gradient and a picture file; an unknown type or unusable input
 * gives a null image instead of an error. The two paths treat the size differently: the drawn one
 * produces that many pixels, while the file one uses only its proportions. Settings are copied
 * under the record mutex before any drawing or file reading begins.
 */
#include "model/items/SlideshowBGItem.h"

#include "foundation/KeyedUnarchiver.h"
#include "model/ModelLog.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <cmath>

SlideshowBGItem::SlideshowBGItem()
    : m_clSingleColor(QColor::fromRgbF(0, 0, 0)), m_clGradientColorFrom(QColor::fromRgbF(1, 1, 0)),
      m_clGradientColorTo(QColor::fromRgbF(0, 1, 0))
{
}

// Types are taken as stored without a range check; backgroundImageOfSize() gives no picture for a
// background type other than 0 or 1.
SlideshowBGItem::SlideshowBGItem(KeyedUnarchiver& coder)
{
    m_enumBackgroundType = coder.decodeInt(QStringLiteral("SBG_BackgroundType"));
    m_enumColorType = coder.decodeInt(QStringLiteral("SBG_ColorType"));
    m_clSingleColor = coder.decodeColor(QStringLiteral("SBG_SingleColor"));
    m_clGradientColorFrom = coder.decodeColor(QStringLiteral("SBG_GradientColorFrom"));
    m_clGradientColorTo = coder.decodeColor(QStringLiteral("SBG_GradientColorTo"));
    m_strImagePath = coder.decodeString(QStringLiteral("SBG_ImagePath"));
}

CIImage SlideshowBGItem::backgroundImageOfSize(const Size& size) const
{
    switch (enumBackgroundType()) {
    case 0:
        return colorImageOfSize(size);
    case 1:
        return pathImageOfSize(size);
    default:
        return {};
    }
}

CIImage SlideshowBGItem::colorImageOfSize(const Size& size) const
{
    int colorType;
    QColor from, to;
    {
        std::lock_guard<std::mutex> lock(recordMutex());
        colorType = m_enumColorType;
        // One colour is drawn as a gradient with equal ends, so both cases share the painting code
        // below. Copying type and colours under one lock keeps them from mixing two edits.
        from = colorType == 1 ? m_clSingleColor : m_clGradientColorFrom;
        to = colorType == 1 ? m_clSingleColor : m_clGradientColorTo;
    }
    if (colorType == 0)
        return {};
    // The negated comparisons also reject NaN, and infinity needs its own test because it passes
    // them. This must come before qRound(), which cannot give a meaningful int for such values. A
    // side of 0.9 is refused even though it would round to 1.
    if (!(size.width >= 1) || !(size.height >= 1) || !std::isfinite(size.width) || !std::isfinite(size.height))
        return {};
    const int w = qRound(size.width);
    const int h = qRound(size.height);

    QImage bitmap(w, h, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::transparent);
    // Bitmap rows run top-down: 270 degrees puts the start colour at the top row.
    QLinearGradient gradient = colorType == 2 ? QLinearGradient(0, 0, 0, h) : QLinearGradient(0, 0, w, 0);
    // A colour missing from a foreign archive draws as clear rather than Qt's invalid black.
    gradient.setColorAt(0, from.isValid() ? from : QColor(Qt::transparent));
    gradient.setColorAt(1, to.isValid() ? to : QColor(Qt::transparent));
    {
        // The inner block ends the painter before the bitmap is handed on.
        QPainter painter(&bitmap);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(0, 0, w, h), gradient);
    }
    return CIImage::imageWithQImage(bitmap);
}

CIImage SlideshowBGItem::pathImageOfSize(const Size& size) const
{
    const QString path = strImagePath();
    if (path.isEmpty())
        return {};
    const CIImage file = CIImage::imageWithContentsOfFile(path);
    if (file.isNull()) {
        qCWarning(lcModel).noquote() << QStringLiteral("Error With Image Path:%1").arg(path);
        return {};
    }
    // A zero height makes the ratio infinite or NaN, and a zero width makes it 0; the test below
    // refuses them all.
    const double t = size.width / size.height;
    if (!std::isfinite(t) || !(t > 0))
        return {};
    const CIRect extent = file.extent();
    const double W = extent.width;
    const double H = extent.height;
    const double r = W / H;
    // With equal proportions there is nothing to cut, and the file's image is returned with its
    // extent unchanged.
    if (r == t)
        return file;
    // A relatively wider file loses width, otherwise it loses height. A 4000 x 3000 file for 1920
    // x 1080 keeps 4000 x 2250; for a square it keeps 3000 x 3000.
    const double cutW = r > t ? H * t : W;
    const double cutH = r > t ? H : W / t;
    if (!(cutW >= 1) || !(cutH >= 1))
        return {};
    // Moves the centred part to the origin before cropping there. In the 4000 x 2250 case the
    // shift is (2250 - 3000) / 2 = -375 vertically. Subtracting the extent's origin handles images
    // that do not start at (0, 0).
    return file.imageByTranslating((cutW - W) / 2 - extent.x, (cutH - H) / 2 - extent.y)
        .imageByCroppingToRect(CIRect(0, 0, cutW, cutH));
}

void SlideshowBGItem::encodeWithCoder(KeyedArchiver& coder)
{
    // One lock over all the fields keeps a concurrent edit from archiving an old type with a new
    // colour.
    std::lock_guard<std::mutex> lock(recordMutex());
    coder.encodeInt(QStringLiteral("SBG_BackgroundType"), m_enumBackgroundType);
    coder.encodeInt(QStringLiteral("SBG_ColorType"), m_enumColorType);
    coder.encodeColor(QStringLiteral("SBG_SingleColor"), m_clSingleColor);
    coder.encodeColor(QStringLiteral("SBG_GradientColorFrom"), m_clGradientColorFrom);
    coder.encodeColor(QStringLiteral("SBG_GradientColorTo"), m_clGradientColorTo);
    coder.encodeString(QStringLiteral("SBG_ImagePath"), m_strImagePath);
}
