#pragma once
// Colours are QColor throughout; these helpers take the components as the drawing code
// names them: red, green, blue and alpha from 0 to 1.
#include <QColor>
#include <algorithm>

inline QColor colorWithRGBA(double r, double g, double b, double a = 1.0)
{
    auto c = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return QColor::fromRgbF(float(c(r)), float(c(g)), float(c(b)), float(c(a)));
}
inline QColor colorWithWhite(double white, double a = 1.0)
{
    return colorWithRGBA(white, white, white, a);
}
inline QColor colorWithRGBA255(int r, int g, int b, double a = 1.0)
{
    return colorWithRGBA(r / 255.0, g / 255.0, b / 255.0, a);
}

// The platform's named colours.
inline QColor redColor()
{
    return colorWithRGBA(1, 0, 0);
}
inline QColor blackColor()
{
    return colorWithRGBA(0, 0, 0);
}
inline QColor whiteColor()
{
    return colorWithRGBA(1, 1, 1);
}
inline QColor clearColor()
{
    return colorWithRGBA(0, 0, 0, 0);
}
inline QColor grayColor()
{
    return colorWithWhite(0.5);
}
inline QColor darkGrayColor()
{
    return colorWithWhite(1.0 / 3.0);
}
inline QColor lightGrayColor()
{
    return colorWithWhite(2.0 / 3.0);
}
inline QColor yellowColor()
{
    return colorWithRGBA(1, 1, 0);
}
inline QColor blueColor()
{
    return colorWithRGBA(0, 0, 1);
}
inline QColor greenColor()
{
    return colorWithRGBA(0, 1, 0);
}
