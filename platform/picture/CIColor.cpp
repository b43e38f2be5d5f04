/*
 * Converts between QColor and four float components, bringing other colour models to RGB first.
 */
#include "picture/CIColor.h"

CIColor CIColor::fromQColor(const QColor& c)
{
    const QColor rgb = c.toRgb();
    return {float(rgb.redF()), float(rgb.greenF()), float(rgb.blueF()), float(rgb.alphaF())};
}

QColor CIColor::toQColor() const
{
    return QColor::fromRgbF(red, green, blue, alpha);
}
