#pragma once
// A DVD menu: a procedurally drawn background, an optional music, a duration and
// the frames of its title items, in which the titles' thumbnails play.
#include "foundation/Geometry.h"
#include "halvern/DVDMenuMusic.h"
#include "halvern/HalvernTitle.h"
#include "picture/CIImage.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace halvern {
struct MenuStyle;
}

struct DVDMenuTitleItem {
    Rect frame;                         // menu coordinates, bottom-left origin
    std::shared_ptr<HalvernTitle> jump; // the title the item leads to; none when unused
    int type = 1;                       // 1: a title thumbnail
};

class DVDMenu {
public:
    // A built-in design in one aspect (0: 4:3, 1: 16:9).
    DVDMenu(const halvern::MenuStyle& style, int aspectType);

    int aspectType() const { return aspectType_; }
    QString name() const;
    QString category() const;
    double duration() const; // seconds
    Size menuSize() const { return menuSize_; }

    // A small still of the menu for choosing it.
    QImage menuThumbnailImage() const;
    // The menu's music; none for a silent menu or when it cannot be written.
    std::shared_ptr<const DVDMenuMusic> music() const;

    // The menu's picture at time t (ticks), extent `menuSize`, with the titles' thumbnails.
    CIImage imageAtTime(int64_t t) const;
    // The same as a bitmap of `menuSize`.
    QImage pictureAtTime(int64_t t) const;
    // The design's background alone, extent `menuSize`.
    CIImage backgroundImage() const;
    // Draws the picture at t stretched over the whole context (premultiplied ARGB32).
    void drawImageAtTime(int64_t t, QImage& context) const;

    const std::vector<DVDMenuTitleItem>& titleItems() const { return items_; }
    // The first titles go to the items in order; items beyond the titles lead nowhere.
    void setTitles(const std::vector<std::shared_ptr<HalvernTitle>>& titles);
    // The frames of the items that lead to a title, in item order, in the pixels of a
    // picture of the given size (top-left origin, even edges as subpictures need).
    std::vector<QRect> buttonFrames(const QSize& videoSize) const;

    QColor highlightColor() const;
    QColor selectColor() const;

    // An independent menu of the same design, without titles.
    std::shared_ptr<DVDMenu> copy() const;

private:
    void drawPicture(QPainter& painter, int64_t t) const;
    void drawFrame(QPainter& painter, const DVDMenuTitleItem& item) const;
    // The item's thumbnail at t and its label; nothing for an item that leads nowhere.
    void drawThumbnail(QPainter& painter, const DVDMenuTitleItem& item, int64_t t) const;
    const QImage& background() const;
    // The background and the item frames at a picture size.
    QImage stillLayer(const QSize& size) const;

    const halvern::MenuStyle* style_;
    int aspectType_;
    Size menuSize_;
    std::vector<DVDMenuTitleItem> items_;
    mutable std::once_flag backgroundOnce_;
    mutable QImage background_;
    mutable std::mutex stillMutex_;
    mutable QImage stillLayer_;
    mutable int stillLayerTitles_ = -1;
    int titlesVersion_ = 0;
};
