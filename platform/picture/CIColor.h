#pragma once
// A colour of the picture layer: straight (not premultiplied) red, green, blue and alpha in 0..1.
#include <QColor>

struct CIColor {
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 1;

    CIColor() = default;
    constexpr CIColor(float r, float g, float b, float a = 1.0f) : red(r), green(g), blue(b), alpha(a) {}
    // The colour's RGB components as they stand (converted to RGB first if it is in another model).
    static CIColor fromQColor(const QColor& c);
    QColor toQColor() const;

    friend bool operator==(const CIColor&, const CIColor&) = default;
};
