/*
 * Converts a colour of another spec, such as HSV, through RGB.
 */
#include "model/ColorExtention.h"

namespace ColorExtention {

CIColor cicolor(const QColor& color)
{
    return CIColor::fromQColor(color.toRgb());
}

} // namespace ColorExtention
