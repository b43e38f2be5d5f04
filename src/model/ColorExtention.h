#pragma once
// Addition to the colour class: the picture layer's form of a colour.
#include "picture/CIColor.h"

#include <QColor>

namespace ColorExtention {

// The colour in RGB with the same red, green, blue and alpha.
CIColor cicolor(const QColor& color);

} // namespace ColorExtention
