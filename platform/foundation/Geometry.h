#pragma once
// Geometry value types with a bottom-left origin and y going up, in doubles.
// Every frame, point and extent of the application is kept in this form; the
// conversion to Qt's top-left origin happens only through the helpers at the end.
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <algorithm>
#include <cmath>

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;
    friend bool operator==(const Rect&, const Rect&) = default;
};

inline constexpr Point makePoint(double x, double y)
{
    return {x, y};
}
inline constexpr Size makeSize(double w, double h)
{
    return {w, h};
}
inline constexpr Rect makeRect(double x, double y, double w, double h)
{
    return {{x, y}, {w, h}};
}

inline constexpr Point zeroPoint()
{
    return {};
}
inline constexpr Size zeroSize()
{
    return {};
}
inline constexpr Rect zeroRect()
{
    return {};
}

inline double minX(const Rect& r)
{
    return r.size.width < 0 ? r.origin.x + r.size.width : r.origin.x;
}
inline double minY(const Rect& r)
{
    return r.size.height < 0 ? r.origin.y + r.size.height : r.origin.y;
}
inline double maxX(const Rect& r)
{
    return r.size.width < 0 ? r.origin.x : r.origin.x + r.size.width;
}
inline double maxY(const Rect& r)
{
    return r.size.height < 0 ? r.origin.y : r.origin.y + r.size.height;
}
inline double midX(const Rect& r)
{
    return r.origin.x + r.size.width / 2;
}
inline double midY(const Rect& r)
{
    return r.origin.y + r.size.height / 2;
}
inline double width(const Rect& r)
{
    return r.size.width;
}
inline double height(const Rect& r)
{
    return r.size.height;
}

// A rectangle with a zero or negative width or height is empty.
inline bool isEmptyRect(const Rect& r)
{
    return !(r.size.width > 0) || !(r.size.height > 0);
}

// Equality within a tolerance, for values that went through arithmetic.
inline bool pointsClose(const Point& a, const Point& b, double eps = 1e-9)
{
    return std::abs(a.x - b.x) <= eps && std::abs(a.y - b.y) <= eps;
}
inline bool rectsClose(const Rect& a, const Rect& b, double eps = 1e-9)
{
    return pointsClose(a.origin, b.origin, eps) && std::abs(a.size.width - b.size.width) <= eps
           && std::abs(a.size.height - b.size.height) <= eps;
}

// Half-open: the left and bottom edges are inside, the right and top edges are not.
inline bool pointInRect(const Point& p, const Rect& r)
{
    return !isEmptyRect(r) && p.x >= minX(r) && p.x < maxX(r) && p.y >= minY(r) && p.y < maxY(r);
}

// True when b lies wholly inside a.
inline bool containsRect(const Rect& a, const Rect& b)
{
    return !isEmptyRect(a) && !isEmptyRect(b) && minX(b) >= minX(a) && maxX(b) <= maxX(a) && minY(b) >= minY(a)
           && maxY(b) <= maxY(a);
}

inline bool intersectsRect(const Rect& a, const Rect& b)
{
    return !isEmptyRect(a) && !isEmptyRect(b) && minX(a) < maxX(b) && minX(b) < maxX(a) && minY(a) < maxY(b)
           && minY(b) < maxY(a);
}

// The overlap of two rectangles; the zero rectangle when they do not overlap.
inline Rect intersectionRect(const Rect& a, const Rect& b)
{
    if (!intersectsRect(a, b))
        return zeroRect();
    const double x0 = std::max(minX(a), minX(b));
    const double y0 = std::max(minY(a), minY(b));
    const double x1 = std::min(maxX(a), maxX(b));
    const double y1 = std::min(maxY(a), maxY(b));
    return makeRect(x0, y0, x1 - x0, y1 - y0);
}

// The smallest rectangle holding both; an empty rectangle does not count.
inline Rect unionRect(const Rect& a, const Rect& b)
{
    if (isEmptyRect(a))
        return isEmptyRect(b) ? zeroRect() : b;
    if (isEmptyRect(b))
        return a;
    const double x0 = std::min(minX(a), minX(b));
    const double y0 = std::min(minY(a), minY(b));
    const double x1 = std::max(maxX(a), maxX(b));
    const double y1 = std::max(maxY(a), maxY(b));
    return makeRect(x0, y0, x1 - x0, y1 - y0);
}

// Moves every edge inwards by dx (left and right) and dy (bottom and top); negative grows.
inline Rect insetRect(const Rect& r, double dx, double dy)
{
    return makeRect(r.origin.x + dx, r.origin.y + dy, r.size.width - 2 * dx, r.size.height - 2 * dy);
}

inline Rect offsetRect(const Rect& r, double dx, double dy)
{
    return makeRect(r.origin.x + dx, r.origin.y + dy, r.size.width, r.size.height);
}

// Rounds the edges outwards to whole numbers.
inline Rect integralRect(const Rect& r)
{
    if (isEmptyRect(r))
        return zeroRect();
    const double x0 = std::floor(minX(r)), y0 = std::floor(minY(r));
    const double x1 = std::ceil(maxX(r)), y1 = std::ceil(maxY(r));
    return makeRect(x0, y0, x1 - x0, y1 - y0);
}

// The platform's string forms: "{x, y}", "{w, h}", "{{x, y}, {w, h}}". Parsing is lenient about
// spaces and reads missing or malformed numbers as 0, as the original platform does.
QString stringFromPoint(const Point& p);
QString stringFromSize(const Size& s);
QString stringFromRect(const Rect& r);
Point pointFromString(const QString& s);
Size sizeFromString(const QString& s);
Rect rectFromString(const QString& s);

// Conversions to Qt's top-left coordinates inside a parent of the given height.
inline QPointF toQPointF(const Point& p, double parentHeight)
{
    return {p.x, parentHeight - p.y};
}
inline Point fromQPointF(const QPointF& p, double parentHeight)
{
    return {p.x(), parentHeight - p.y()};
}
inline QRectF toQRectF(const Rect& r, double parentHeight)
{
    return {minX(r), parentHeight - maxY(r), std::abs(r.size.width), std::abs(r.size.height)};
}
inline Rect fromQRectF(const QRectF& r, double parentHeight)
{
    return makeRect(r.x(), parentHeight - r.y() - r.height(), r.width(), r.height());
}
inline QSizeF toQSizeF(const Size& s)
{
    return {s.width, s.height};
}
inline Size fromQSizeF(const QSizeF& s)
{
    return {s.width(), s.height()};
}
