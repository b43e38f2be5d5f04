#pragma once
// Plain value types of the picture layer's coordinate space: pixels, origin at the bottom left, y up.
#include <QRectF>
#include <QSizeF>
#include <limits>

struct CIPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const CIPoint&, const CIPoint&) = default;
};

struct CISize {
    double width = 0;
    double height = 0;
    friend bool operator==(const CISize&, const CISize&) = default;
};

// A rectangle of doubles. The infinite rectangle (a solid colour's extent) is a distinct value:
// its origin is -infinity and its size +infinity; operations special-case it rather than doing
// arithmetic on infinities.
struct CIRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    CIRect() = default;
    constexpr CIRect(double x_, double y_, double w, double h) : x(x_), y(y_), width(w), height(h) {}
    constexpr CIRect(CIPoint origin, CISize size) : x(origin.x), y(origin.y), width(size.width), height(size.height) {}

    static constexpr CIRect infinite()
    {
        constexpr double inf = std::numeric_limits<double>::infinity();
        return {-inf, -inf, inf, inf};
    }

    bool isInfinite() const;
    // True for a rectangle without area (width or height <= 0, or not a number). The infinite one is not empty.
    bool isEmpty() const;

    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return isInfinite() ? width : x + width; }
    double maxY() const { return isInfinite() ? height : y + height; }
    CIPoint origin() const { return {x, y}; }
    CISize size() const { return {width, height}; }

    // Intersection; an empty result is the zero rectangle (0, 0, 0, 0).
    CIRect intersected(const CIRect& other) const;
    // Smallest rectangle holding both; an empty operand is ignored.
    CIRect united(const CIRect& other) const;
    CIRect translated(double dx, double dy) const;
    // Smallest rectangle with integer edges holding this one.
    CIRect integral() const;
    bool contains(CIPoint p) const;

    // The same numbers as a QRectF (no change of axis: y stays up).
    QRectF toQRectF() const { return QRectF(x, y, width, height); }
    static CIRect fromQRectF(const QRectF& r) { return {r.x(), r.y(), r.width(), r.height()}; }

    friend bool operator==(const CIRect&, const CIRect&) = default;
};
