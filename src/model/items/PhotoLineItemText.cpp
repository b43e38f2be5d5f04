/*
 * Draws the slide's text as a picture at a multiple of its font size: 10 for the source pictures,
 * 1 for the small ones and the thumbnail. The time and quarter-turn arguments have no effect. Both
 * constructors finish with updateTextThumb(), once the text record is in place; nothing here
 * redraws the thumbnail when that record changes later. The scroll presets act on the base class's
 * motion records.
 */
#include "model/items/PhotoLineItemText.h"

#include "foundation/KeyedUnarchiver.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace {
// Larger text pictures are refused rather than allocated.
constexpr double kMaxTextPictureSide = 16384;
} // namespace

PhotoLineItemText::PhotoLineItemText(const QString& text) : m_oTextItem(std::make_shared<TextItem>())
{
    m_oTextItem->setStrContent(text);
    m_oTextItem->setDFontSize(25);
    setEnumPhotoLineType(PhotoLineTypeText);
    oMotionItem()->setDMaxDuration(20);
    updateTextThumb();
}

PhotoLineItemText::PhotoLineItemText(KeyedUnarchiver& coder) : PhotoLineItem(coder)
{
    m_oTextItem = coder.decodeObject<TextItem>(QStringLiteral("TextItem"));
    if (!m_oTextItem)
        m_oTextItem = std::make_shared<TextItem>();
    updateTextThumb();
}

std::shared_ptr<PhotoLineItemText> PhotoLineItemText::itemWithText(const QString& text)
{
    return std::make_shared<PhotoLineItemText>(text);
}

QImage PhotoLineItemText::textImageOfResizeRatio(double k) const
{
    const auto text = oTextItem();
    const double size = k * text->dFontSize();
    // Written as a negation so that NaN is refused along with zero and negative sizes; a font
    // needs a positive point size. Size 25 at ratio 10 gives 250 points.
    if (!(size > 0) || !std::isfinite(size))
        return {};
    QFont font(text->strFontName());
    font.setPointSizeF(size);
    const QString content = text->strContent();
    // Measured with the flags used for drawing below; the two must match or the text may not fit
    // its picture. Without a word-wrap flag, long lines are not broken.
    const QRectF measured = QFontMetricsF(font).boundingRect(QRectF(), Qt::AlignLeft | Qt::AlignBottom, content);
    const double w = measured.width() + 1;
    const double h = measured.height() + 1;
    // A text can pass at one ratio and fail at another: about 1700 pixels wide at ratio 1 becomes
    // about 17000 at ratio 10, over the limit.
    if (!(w >= 1) || !(h >= 1) || w > kMaxTextPictureSide || h > kMaxTextPictureSide)
        return {};
    QImage picture(int(std::ceil(w)), int(std::ceil(h)), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    painter.setFont(font);
    // A record without a valid colour falls back to white, which shows on the black ground.
    painter.setPen(text->clFontColor().isValid() ? text->clFontColor() : QColor(Qt::white));
    painter.drawText(QRectF(0, 0, picture.width(), picture.height()), Qt::AlignLeft | Qt::AlignBottom, content);
    return picture;
}

QImage PhotoLineItemText::sourceImageAtTime(double) const
{
    return textImageOfResizeRatio(10);
}

QImage PhotoLineItemText::smallImageAtTime(double) const
{
    return textImageOfResizeRatio(1);
}

QImage PhotoLineItemText::smallFilterImageWith(int) const
{
    return smallImageAtTime(0);
}

QImage PhotoLineItemText::smallMotionImageAtTime(double t) const
{
    return smallImageAtTime(t);
}

QImage PhotoLineItemText::sourceMotionImageAtTime(double t) const
{
    return sourceImageAtTime(t);
}

void PhotoLineItemText::updateTextThumb()
{
    const QImage small = smallImageAtTime(0);
    setImgPhotoLineThumb(small.isNull() ? QImage() : thumbnailOfImage(small, ThumbnailFit::Fit));
}

void PhotoLineItemText::makeMotionUpToDown()
{
    // Timing and key frames lie in separate records, so both must get the same preset.
    oMotionItem()->makeMotionUpToDown();
    oMotionStatusItem()->makeMotionUpToDown();
}

void PhotoLineItemText::makeMotionDownToUp()
{
    oMotionItem()->makeMotionDownToUp();
    oMotionStatusItem()->makeMotionDownToUp();
}

QImage PhotoLineItemText::thumbnailsOfImage(const CIImage& picture) const
{
    // Fitting keeps a long line whole: 400 x 30 shrinks by 0.2 to 80 x 6, where covering would cut
    // off most of its width.
    return thumbnailOfImage(picture, ThumbnailFit::Fit);
}

void PhotoLineItemText::encodeWithCoder(KeyedArchiver& coder)
{
    PhotoLineItem::encodeWithCoder(coder);
    // Only the text record is stored, under the key the decoding constructor reads; the pictures
    // are drawn again from it.
    coder.encodeObject(QStringLiteral("TextItem"), oTextItem());
}
