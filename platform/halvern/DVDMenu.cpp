/*
 * Draws a DVD menu from a style and reports where its buttons lie in the video. The constructor
 * scales the style's unit frames to the menu size, and setTitles links them to titles in order; an
 * item left without a title keeps a fainter frame but gives no button. Pictures are built in
 * layers: the background is painted once, stillLayer adds the frames and is kept for one size, and
 * the thumbnails are drawn anew for each time asked.
 */
#include "halvern/DVDMenu.h"

#include "halvern/HalvernTime.h"
#include "halvern/MenuMusicSynth.h"
#include "halvern/MenuStyles.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

namespace {
// Square-pixel design sizes; the encoder stretches them to the DVD's pixels.
constexpr double kMenuHeight = 480;
constexpr double kMenuWidth43 = 640;
constexpr double kMenuWidth169 = 854;

int evenDown(double v)
{
    return static_cast<int>(std::floor(v / 2)) * 2;
}
int evenUp(double v)
{
    return static_cast<int>(std::ceil(v / 2)) * 2;
}
} // namespace

// The menu keeps a pointer to the style, so the style must outlive it. An aspect other than 1
// becomes 0, the 640 x 480 form, where a unit x of 0.25 lands at 160.
DVDMenu::DVDMenu(const halvern::MenuStyle& style, int aspectType) : style_(&style), aspectType_(aspectType == 1 ? 1 : 0)
{
    menuSize_ = makeSize(aspectType_ == 1 ? kMenuWidth169 : kMenuWidth43, kMenuHeight);
    for (const QRectF& unit : style.unitItems) {
        const QRectF r(unit.x() * menuSize_.width, unit.y() * menuSize_.height, unit.width() * menuSize_.width,
                       unit.height() * menuSize_.height);
        items_.push_back({fromQRectF(r, menuSize_.height), nullptr, 1});
    }
}

QString DVDMenu::name() const
{
    return style_->name;
}
QString DVDMenu::category() const
{
    return style_->category;
}
double DVDMenu::duration() const
{
    return style_->duration;
}
QColor DVDMenu::highlightColor() const
{
    return style_->highlightColor;
}
QColor DVDMenu::selectColor() const
{
    return style_->frameColor;
}

std::shared_ptr<DVDMenu> DVDMenu::copy() const
{
    // Goes through the constructor, since the once_flag and mutex members cannot be copied; titles
    // and cached pictures are left behind.
    return std::make_shared<DVDMenu>(*style_, aspectType_);
}

std::shared_ptr<const DVDMenuMusic> DVDMenu::music() const
{
    if (style_->musicRecipe.isEmpty())
        return nullptr;
    const halvern::MusicRecipe recipe = halvern::musicRecipe(style_->musicRecipe);
    const QString path = halvern::musicFile(recipe);
    if (path.isEmpty())
        return nullptr;
    // trimStart stays 0, so the used range runs from the start of the file for the recipe's full
    // length.
    DVDMenuMusic::Movie movie;
    movie.path = path;
    movie.trimStop = halvern::secondsToTicks(recipe.seconds);
    movie.fadeIn = halvern::secondsToTicks(0.3);
    movie.fadeOut = halvern::secondsToTicks(0.8);
    return std::make_shared<DVDMenuMusic>(movie);
}

void DVDMenu::setTitles(const std::vector<std::shared_ptr<HalvernTitle>>& titles)
{
    std::lock_guard lock(stillMutex_);
    for (size_t i = 0; i < items_.size(); ++i)
        items_[i].jump = i < titles.size() ? titles[i] : nullptr;
    // stillLayer compares this number with the one its cached picture was made for, because a
    // frame's fill depends on whether its item has a title.
    ++titlesVersion_;
}

const QImage& DVDMenu::background() const
{
    // Drawn on first use and by one thread only, even when several ask at once; the returned
    // reference stays valid as long as the menu.
    std::call_once(backgroundOnce_, [this] {
        QImage image(static_cast<int>(menuSize_.width), static_cast<int>(menuSize_.height),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        if (style_->paintBackground)
            style_->paintBackground(painter, QSizeF(image.size()));
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 26, QFont::Bold));
        painter.setPen(style_->textColor);
        painter.drawText(QRectF(0, 12, image.width(), 60), Qt::AlignCenter, style_->name);
        background_ = std::move(image);
    });
    return background_;
}

void DVDMenu::drawPicture(QPainter& painter, int64_t t) const
{
    painter.drawImage(QPointF(0, 0), background());
    painter.setRenderHint(QPainter::Antialiasing);
    for (const DVDMenuTitleItem& item : items_) {
        // The frame comes first: a linked one is filled with opaque black and would hide a
        // thumbnail drawn before it.
        drawFrame(painter, item);
        drawThumbnail(painter, item, t);
    }
}

void DVDMenu::drawFrame(QPainter& painter, const DVDMenuTitleItem& item) const
{
    // The pen, 4 wide, is centred on the edge, so half of it falls inside the frame, where a
    // thumbnail then covers it.
    painter.setPen(QPen(style_->frameColor, 4));
    painter.setBrush(QColor(0, 0, 0, item.jump ? 255 : 90));
    painter.drawRect(toQRectF(item.frame, menuSize_.height));
}

void DVDMenu::drawThumbnail(QPainter& painter, const DVDMenuTitleItem& item, int64_t t) const
{
    if (!item.jump)
        return;
    const QRectF frame = toQRectF(item.frame, menuSize_.height);
    QImage thumb(frame.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    if (thumb.isNull())
        return;
    // A title that draws nothing, as in the base class, then shows as black instead of undefined
    // pixels.
    thumb.fill(Qt::black);
    item.jump->fillImageAtTime(t, thumb);
    painter.drawImage(frame.topLeft(), thumb);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
    const QString label = painter.fontMetrics().elidedText(item.jump->name(), Qt::ElideRight,
                                                           static_cast<int>(frame.width()));
    painter.setPen(style_->textColor);
    painter.drawText(QRectF(frame.left(), frame.bottom() + 4, frame.width(), 24), Qt::AlignCenter, label);
}

QImage DVDMenu::stillLayer(const QSize& size) const
{
    std::lock_guard lock(stillMutex_);
    // Only one size is kept, so callers alternating between two sizes cause a redraw each time.
    // The cached version starts at -1 and titlesVersion_ at 0, so the first call draws.
    if (stillLayer_.size() != size || stillLayerTitles_ != titlesVersion_) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.scale(size.width() / menuSize_.width, size.height() / menuSize_.height);
        painter.drawImage(QPointF(0, 0), background());
        painter.setRenderHint(QPainter::Antialiasing);
        for (const DVDMenuTitleItem& item : items_)
            drawFrame(painter, item);
        painter.end();
        stillLayer_ = std::move(image);
        stillLayerTitles_ = titlesVersion_;
    }
    return stillLayer_;
}

QImage DVDMenu::pictureAtTime(int64_t t) const
{
    QImage image(static_cast<int>(menuSize_.width), static_cast<int>(menuSize_.height),
                 QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    drawPicture(painter, t);
    return image;
}

CIImage DVDMenu::imageAtTime(int64_t t) const
{
    return CIImage::imageWithQImage(pictureAtTime(t));
}

CIImage DVDMenu::backgroundImage() const
{
    return CIImage::imageWithQImage(background());
}

void DVDMenu::drawImageAtTime(int64_t t, QImage& context) const
{
    if (context.isNull())
        return;
    QPainter painter(&context);
    // What does not move (the background and the item frames, which never overlap) is drawn
    // once for all frames of one size; only the thumbnails and their labels are drawn each time.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Done before the scaling, as the layer already has the context's size; Source mode replaces
    // whatever the context held.
    painter.drawImage(QPoint(0, 0), stillLayer(context.size()));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(context.width() / menuSize_.width, context.height() / menuSize_.height);
    for (const DVDMenuTitleItem& item : items_)
        drawThumbnail(painter, item, t);
}

QImage DVDMenu::menuThumbnailImage() const
{
    const QImage picture = pictureAtTime(0);
    return picture.scaled(160, aspectType_ == 1 ? 90 : 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

std::vector<QRect> DVDMenu::buttonFrames(const QSize& videoSize) const
{
    std::vector<QRect> frames;
    const double sx = videoSize.width() / menuSize_.width;
    const double sy = videoSize.height() / menuSize_.height;
    for (const DVDMenuTitleItem& item : items_) {
        if (!item.jump)
            continue;
        const QRectF r = toQRectF(item.frame, menuSize_.height);
        // Edges round outwards to even pixels and are clipped to the picture: at 720 wide, a 4:3
        // item from 101 to 301 scales to 113.6 and 338.6 and becomes 112 and 340.
        const int x0 = std::max(0, evenDown(r.left() * sx));
        const int y0 = std::max(0, evenDown(r.top() * sy));
        const int x1 = std::min(evenDown(videoSize.width()), evenUp(r.right() * sx));
        const int y1 = std::min(evenDown(videoSize.height()), evenUp(r.bottom() * sy));
        // QRect corners are inclusive, hence the minus 1. Items without a title add no entry, so
        // an index into the result counts linked items, not all items.
        frames.emplace_back(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
    }
    return frames;
}
