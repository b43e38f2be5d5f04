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

// The picture of a track's chosen items being dragged: w x h (w held to 8192), drawn by
// drawItems into a painter with a bottom-left origin and y up, the whole at 70 % over
// transparency. Null when w or h is under 1 or not a number.
QImage dragPicture(double width, double height, const std::function<void(QPainter&)>& drawItems);

// The film-strip edge of clip tiles: "VideoBack.png" from the resources, else one drawn here.
QImage videoBackImage();

} // namespace TimelineDrawing
