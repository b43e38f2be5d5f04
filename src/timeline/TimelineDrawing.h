#pragma once
// Colours and shapes the photo-track views share.
#include "foundation/Geometry.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <functional>

class QPainter;

namespace TimelineDrawing {

// The chosen frame, amber; the drop-offered frame, red.
inline QColor chosenColor()
{
    return QColor(251, 207, 15);
}
inline QColor acceptColor()
{
    return QColor::fromRgbF(0.8f, 0, 0);
}
inline QColor grey(double level)
{
    return QColor::fromRgbF(float(level), float(level), float(level));
}

QPainterPath roundedRect(const Rect& rect, double radius);

// A drag picture of the size: what draw paints with a bottom-left painter, laid whole at 70 %
// opacity over transparency. Null for a size below 1 x 1.
QImage dragPicture(const Size& size, const std::function<void(QPainter&)>& draw);

// The film-strip edge of clip tiles: "VideoBack.png" from the resources, else one drawn here.
QImage videoBackImage();

} // namespace TimelineDrawing
