/*
 * Packs a chain of moves, scalings and turns into six numbers that can be multiplied together,
 * applied to points or boxes, and undone. In a product the right-hand map acts first, so the order
 * of factors matters. inverted() divides by the determinant without a check, so ask isInvertible()
 * first.
 */
#pragma once
// A 2-D affine map in the picture's y-up space: x' = a x + c y + tx, y' = b x + d y + ty.
#include "picture/CIGeometry.h"

#include <QTransform>
#include <cmath>

namespace picture::detail {

struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
    static Affine scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine rotation(double radians)
    {
        // Positive angles turn counterclockwise with y up: a quarter turn takes (1, 0) to (0, 1).
        const double cs = std::cos(radians), sn = std::sin(radians);
        return {cs, sn, -sn, cs, 0, 0};
    }
    // Qt also computes x' as m11 x + m21 y + dx, so the fields match in this order without a
    // transpose; y is not flipped.
    static Affine fromQTransform(const QTransform& t) { return {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()}; }

    // (this * o)(p) = this(o(p)).
    Affine operator*(const Affine& o) const
    {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }

    CIPoint map(CIPoint p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    double determinant() const { return a * d - b * c; }
    // The limit is absolute: scaling both axes by 1e-7 gives 1e-14 and counts as not invertible.
    // NaN fails as well.
    bool isInvertible() const { return std::abs(determinant()) > 1e-12 && std::isfinite(determinant()); }
    Affine inverted() const
    {
        const double det = determinant();
        const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        // The offset must pass through the inverse too: x' = 2x + 6 becomes x = 0.5x' - 3.
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    bool isAxisAligned() const { return b == 0 && c == 0; }

    // Bounding box of the mapped rectangle; the infinite rectangle stays infinite.
    CIRect mapRect(const CIRect& r) const;
};

inline CIRect Affine::mapRect(const CIRect& r) const
{
    if (r.isInfinite())
        return r;
    if (r.isEmpty())
        return {};
    // A turn or a mirroring can make any corner the outermost, so all four are mapped; the size
    // stays non-negative even for negative scales.
    const CIPoint p[4] = {map({r.minX(), r.minY()}), map({r.maxX(), r.minY()}), map({r.minX(), r.maxY()}),
                          map({r.maxX(), r.maxY()})};
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const CIPoint& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1))
        return CIRect::infinite();
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace picture::detail
