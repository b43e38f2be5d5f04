/*
 * Rectangle arithmetic on origin and size. The operations test for the infinite rectangle before
 * computing with edges, because -infinity plus infinity is not a number.
 */
#include "picture/CIGeometry.h"

#include <algorithm>
#include <cmath>

bool CIRect::isInfinite() const
{
    return std::isinf(width) || std::isinf(height);
}

bool CIRect::isEmpty() const
{
    if (isInfinite())
        return false;
    // Negated comparisons, so that a NaN size counts as empty.
    return !(width > 0) || !(height > 0);
}

CIRect CIRect::intersected(const CIRect& o) const
{
    if (isInfinite())
        return o.isEmpty() ? CIRect() : o;
    if (o.isInfinite())
        return isEmpty() ? CIRect() : *this;
    const double x0 = std::max(x, o.x);
    const double y0 = std::max(y, o.y);
    const double x1 = std::min(maxX(), o.maxX());
    const double y1 = std::min(maxY(), o.maxY());
    // Rectangles that merely touch share no area: (0, 0, 10, 10) and (10, 0, 5, 5) give x0 = x1 =
    // 10, hence the zero rectangle.
    if (!(x1 > x0) || !(y1 > y0))
        return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

CIRect CIRect::united(const CIRect& o) const
{
    if (isInfinite() || o.isInfinite())
        return infinite();
    if (o.isEmpty())
        return *this;
    if (isEmpty())
        return o;
    const double x0 = std::min(x, o.x);
    const double y0 = std::min(y, o.y);
    return {x0, y0, std::max(maxX(), o.maxX()) - x0, std::max(maxY(), o.maxY()) - y0};
}

CIRect CIRect::translated(double dx, double dy) const
{
    if (isInfinite())
        return *this;
    return {x + dx, y + dy, width, height};
}

CIRect CIRect::integral() const
{
    if (isInfinite() || isEmpty())
        return *this;
    // Edges are rounded, not the size: x 0.5 with width 2 spans 0.5 to 2.5 and becomes 0 to 3, so
    // width 3.
    const double x0 = std::floor(x), y0 = std::floor(y);
    return {x0, y0, std::ceil(maxX()) - x0, std::ceil(maxY()) - y0};
}

bool CIRect::contains(CIPoint p) const
{
    if (isInfinite())
        return true;
    // Half-open, so a point on the edge between two adjacent rectangles belongs to just one.
    return p.x >= x && p.x < maxX() && p.y >= y && p.y < maxY();
}
