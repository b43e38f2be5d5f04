/*
 * Resamples a picture under an affine transform by working backwards: for a device pixel it finds
 * the position in the picture and blends the texels around it. mapDraw checks the input and fills
 * a Mapping; sampleInto relies on those checks and draws row by row, with a cheaper route through
 * cached rows when the draw is neither turned nor skewed. sampleTransformed runs the two into a
 * fresh image, sampleOnto runs them straight onto a canvas, and blendOnto lays down an image
 * sampled earlier. Nothing is kept between calls.
 */
#include "composer/PictureSampler.h"

#include "picture/Kernels.h"

#include <QPolygonF>

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace composer {

namespace {

// Every channel times a / 256.
[[gnu::always_inline]] inline uint32_t scale256(uint32_t x, uint32_t a)
{
    // Two channels share one multiplication, 16 bits apart. With a at most 256 a product reaches
    // 255 * 256 = 65280, so it cannot spill into its neighbour, and a = 256 returns x unchanged. A
    // channel of 200 with a = 128 gives 25600 >> 8 = 100.
    uint32_t t = ((x & 0xff00ff) * a >> 8) & 0xff00ff;
    uint32_t u = ((x >> 8) & 0xff00ff) * a & 0xff00ff00;
    return u | t;
}

// The bilinear blend of two texel pairs: (tl, tr) on one row, (bl, br) on the next.
[[gnu::always_inline]] inline uint32_t bilinear(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, uint32_t wx,
                                                uint32_t wy)
{
    // Bytes are widened to 16-bit lanes, the left texel in the low four and the right one in the
    // high four, so the two rows are blended first and the two columns after. With wy = 64,
    // channels 100 above and 200 below give (100 * 192 + 200 * 64) >> 8 = 125.
    const __m128i zero = _mm_setzero_si128();
    const __m128i t = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(tl)), _mm_cvtsi32_si128(int(tr))),
                                        zero);
    const __m128i b = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(bl)), _mm_cvtsi32_si128(int(br))),
                                        zero);
    // At most 255 * 256 per lane: fits unsigned 16 bits.
    __m128i v = _mm_add_epi16(_mm_mullo_epi16(t, _mm_set1_epi16(short(256 - wy))),
                              _mm_mullo_epi16(b, _mm_set1_epi16(short(wy))));
    // Back to 0..255 before the second weighting, which would otherwise overflow its 16 bits.
    v = _mm_srli_epi16(v, 8);
    const short a = short(256 - wx), c = short(wx);
    __m128i h = _mm_mullo_epi16(v, _mm_setr_epi16(a, a, a, a, c, c, c, c));
    // Adds the weighted right texel, in the upper half, to the left one; the two weights sum to
    // 256, so the lanes still fit.
    h = _mm_add_epi16(h, _mm_srli_si128(h, 8));
    h = _mm_srli_epi16(h, 8);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(h, h)));
}

// Picture positions are 16.16 fixed point: the high part is the texel, and the top 8 bits of the
// fraction are the blend weight.
constexpr int kShift = 16;
constexpr int64_t kOne = int64_t(1) << kShift;

// Where a + b * x > 0 for whole-pixel x, as [lo, hi).
void positiveRange(double a, double b, double& lo, double& hi)
{
    // Narrows the range and never widens it, so several conditions can be applied in turn. With a
    // = -2 and b = 0.5 the condition holds beyond x = 4. lo may end up above hi; callers clamp
    // afterwards.
    if (b > 0)
        lo = std::max(lo, -a / b);
    else if (b < 0)
        hi = std::min(hi, -a / b);
    else if (a <= 0)
        hi = lo;
}

// Where and how a draw samples: the device pixels it covers and device -> picture coordinates.
struct Mapping {
    QRect box;
    // u = m11 * x + m21 * y + dx and v = m12 * x + m22 * y + dy, in QTransform's own layout.
    double m11, m12, m21, m22, dx, dy;
    double su, sv;         // device pixels per picture unit across the picture's edges
    double u0, u1, v0, v1; // the source rectangle
};

// Returns false when there is nothing to draw or the numbers cannot be used; m is written only on
// success.
bool mapDraw(const QImage& img, const QRectF& src, const QRectF& dst, const QTransform& device, const QRect& bounds,
             Mapping& m)
{
    if (img.isNull() || src.isEmpty() || dst.isEmpty() || !device.isInvertible() || bounds.isEmpty())
        return false;
    // Both formats store 32-bit pixels that can be read as premultiplied: RGB32 keeps its alpha
    // byte at 255.
    if (img.format() != QImage::Format_ARGB32_Premultiplied && img.format() != QImage::Format_RGB32)
        return false;

    const QRectF quad = device.map(QPolygonF(dst)).boundingRect();
    if (!std::isfinite(quad.left()) || !std::isfinite(quad.right()) || !std::isfinite(quad.top())
        || !std::isfinite(quad.bottom()))
        return false;
    // Clamped while still double, since converting a huge coordinate to int is undefined. QRect's
    // right() and bottom() are the last pixel inside, hence the + 1.
    const double left = std::max<double>(std::floor(quad.left()), bounds.left());
    const double top = std::max<double>(std::floor(quad.top()), bounds.top());
    const double right = std::min<double>(std::ceil(quad.right()), bounds.right() + 1.0);
    const double bottom = std::min<double>(std::ceil(quad.bottom()), bounds.bottom() + 1.0);
    if (right <= left || bottom <= top)
        return false;
    const QRect box(int(left), int(top), int(right - left), int(bottom - top));

    // Device pixel -> picture coordinates.
    const double kx = src.width() / dst.width(), ky = src.height() / dst.height();
    // QTransform applies the left factor first: device to dst, then dst to src. For src 0..200
    // drawn into dst 10..110, kx is 2 and the shift is -20, so 10 maps to 0 and 110 to 200.
    const QTransform toImage = device.inverted()
                               * QTransform(kx, 0, 0, ky, src.x() - dst.x() * kx, src.y() - dst.y() * ky);
    const double m11 = toImage.m11(), m12 = toImage.m12(), m21 = toImage.m21(), m22 = toImage.m22();
    const double dx = toImage.dx(), dy = toImage.dy();
    for (double v : {m11, m12, m21, m22, dx, dy})
        if (!std::isfinite(v))
            return false;
    // Picture units per device pixel across the picture's edges, to measure edge distances in pixels.
    const double gu = std::hypot(m11, m21), gv = std::hypot(m12, m22);
    if (!(gu > 0) || !(gv > 0) || !std::isfinite(gu) || !std::isfinite(gv))
        return false;
    // With two texels per device pixel gu is 2 and su is 0.5, so a point one texel inside an edge
    // is half a pixel inside it.
    const double su = 1.0 / gu, sv = 1.0 / gv;
    const double u0 = src.left(), u1 = src.right(), v0 = src.top(), v1 = src.bottom();

    m = Mapping{box, m11, m12, m21, m22, dx, dy, su, sv, u0, u1, v0, v1};
    return true;
}

// Draws the mapped picture into canvas, whose first pixel is the device pixel canvasOrigin:
// written over what is there, or blended over it faded to alpha / 255.
void sampleInto(const QImage& img, const Mapping& mapping, uchar* canvas, qsizetype canvasStride, QPoint canvasOrigin,
                bool blend, uint32_t alpha)
{
    const QRect box = mapping.box;
    const double m11 = mapping.m11, m12 = mapping.m12, m21 = mapping.m21, m22 = mapping.m22;
    const double dx = mapping.dx, dy = mapping.dy, su = mapping.su, sv = mapping.sv;
    const double u0 = mapping.u0, u1 = mapping.u1, v0 = mapping.v0, v1 = mapping.v1;
    const int iw = img.width(), ih = img.height();
    const uchar* const bits = img.constBits();
    const qsizetype bpl = img.bytesPerLine();
    // Holds for mirrored draws too; a quarter turn has m12 and m21 set and takes the general
    // route.
    const bool axisAligned = m12 == 0 && m21 == 0;
    // When blending, a row is built here first, because its edge pixels must be weighted before
    // they meet the canvas.
    std::vector<uint32_t> scratch(blend ? box.width() : 0);

    // Columns of an axis-aligned draw sample the same texels on every row: each source row is
    // resampled across once (two are kept, as neighbouring output rows share them), then pairs of
    // those rows are blended down. Each column reads texels c and c + 1 (a picture one texel wide
    // reads its only one twice), c + 1 weighted w / 256.
    picture::detail::ColumnTapArrays taps;
    picture::detail::ColumnTaps tapView;
    std::vector<uint32_t> rows[2], ones;
    int rowOf[2] = {-1, -1};
    if (axisAligned) {
        const int n = box.width();
        taps.resize(n);
        for (int x = 0; x < n; ++x) {
            // Texel centres lie at half units, hence the - 0.5. With m11 = 0.5, dx = 0 and device
            // column 3 the position is 0.5 * 3.5 - 0.5 = 1.25: texel 1, weight 64.
            const int64_t f = std::llround((m11 * (box.left() + x + 0.5) + dx - 0.5) * kOne);
            int c = int(f >> kShift);
            int w = int(f >> (kShift - 8)) & 0xff;
            // Past either end the border texel is used alone. On the right this is the pair iw -
            // 2, iw - 1 with full weight 256 on the second, which keeps c + 1 inside the row.
            if (c < 0)
                c = 0, w = 0;
            else if (c >= iw - 1)
                c = std::max(0, iw - 2), w = iw >= 2 ? 256 : 0;
            taps.i0[size_t(x)] = c;
            taps.i1[size_t(x)] = std::min(c + 1, iw - 1);
            taps.w[size_t(x)] = uint32_t(w);
        }
        taps.findRuns(n, iw);
        tapView = taps.view();
        rows[0].resize(size_t(n));
        rows[1].resize(size_t(n));
        ones.assign(size_t(n), 0xffffffffu);
    }
    auto sourceRow = [&](int y) { return reinterpret_cast<const uint32_t*>(bits + bpl * y); };
    // Source row y resampled across; keep is the row not to evict.
    auto resampled = [&](int y, int keep, int following) -> const uint32_t* {
        for (int k = 0; k < 2; ++k) {
            if (rowOf[k] == y)
                return rows[k].data();
        }
        // The caller still holds a pointer to the kept row, or is about to ask for it, so the
        // other slot is overwritten.
        const int k = rowOf[0] == keep ? 1 : 0;
        picture::detail::resampleRow(sourceRow(y), following >= 0 && following < ih ? sourceRow(following) : nullptr,
                                     tapView, rows[k].data(), box.width());
        rowOf[k] = y;
        return rows[k].data();
    };

    for (int j = 0; j < box.height(); ++j) {
        const double py = box.top() + j + 0.5;
        // u, v at the centre of pixel column 0 of this row.
        const double ur = m21 * py + dx + m11 * (box.left() + 0.5);
        const double vr = m22 * py + dy + m12 * (box.left() + 0.5);
        // Columns with any coverage, then those fully inside by at least half a pixel.
        double lo = 0, hi = box.width();
        // The + 0.5 matches the coverage formula in edge below: a pixel counts as touched while
        // its centre is less than half a pixel outside the edge.
        positiveRange((ur - u0) * su + 0.5, m11 * su, lo, hi);
        positiveRange((u1 - ur) * su + 0.5, -m11 * su, lo, hi);
        positiveRange((vr - v0) * sv + 0.5, m12 * sv, lo, hi);
        positiveRange((v1 - vr) * sv + 0.5, -m12 * sv, lo, hi);
        const int xlo = std::clamp(int(std::floor(lo)), 0, box.width());
        const int xhi = std::clamp(int(std::ceil(hi)), xlo, box.width());
        double ilo = xlo, ihi = xhi;
        positiveRange((ur - u0) * su - 0.5, m11 * su, ilo, ihi);
        positiveRange((u1 - ur) * su - 0.5, -m11 * su, ilo, ihi);
        positiveRange((vr - v0) * sv - 0.5, m12 * sv, ilo, ihi);
        positiveRange((v1 - vr) * sv - 0.5, -m12 * sv, ilo, ihi);
        // Rounded inwards, so a column in doubt gets the edge weighting. If no column is fully
        // inside, xin1 equals xin0 and the two edge loops still visit each column once, never
        // twice.
        const int xin0 = std::clamp(int(std::ceil(ilo)), xlo, xhi);
        const int xin1 = std::clamp(int(std::floor(ihi)), xin0, xhi);

        uint32_t* const target = reinterpret_cast<uint32_t*>(canvas + canvasStride * (box.top() + j - canvasOrigin.y()))
                                 + (box.left() - canvasOrigin.x());
        uint32_t* const line = blend ? scratch.data() : target;
        // A new QImage has undefined contents, so the columns beyond the picture must be cleared.
        if (!blend) {
            std::fill(line, line + xlo, 0u);
            std::fill(line + xhi, line + box.width(), 0u);
        }
        if (axisAligned) {
            // The right shift rounds down, below zero too: -0.25 becomes row -1 with weight 192,
            // and the clamps then turn both rows into row 0.
            const int64_t f = std::llround((vr - 0.5) * kOne);
            const int sy = int(f >> kShift);
            const uint32_t wy = uint32_t(f >> (kShift - 8)) & 0xff;
            const int y0 = std::clamp(sy, 0, ih - 1), y1 = std::clamp(sy + 1, 0, ih - 1);
            if (xlo < xhi) {
                const int step = m22 > 0 ? 1 : -1;
                const uint32_t* top = resampled(y0, y1, y1 + step);
                if (wy == 0 || y0 == y1) {
                    std::copy(top + xlo, top + xhi, line + xlo);
                } else {
                    const uint32_t* bottom = resampled(y1, y0, y1 + step);
                    picture::detail::blendRowPair(top + xlo, bottom + xlo, wy, ones.data() + xlo, line + xlo,
                                                  xhi - xlo);
                }
            }
        } else {
            // Steps are added up within a row but start afresh from the exact position on the
            // next, so rounding stays below half of 1/65536 texel per column.
            const int64_t du = std::llround(m11 * kOne), dv = std::llround(m12 * kOne);
            int64_t fu = std::llround((ur - 0.5) * kOne) + du * xlo;
            int64_t fv = std::llround((vr - 0.5) * kOne) + dv * xlo;
            for (int x = xlo; x < xhi; ++x, fu += du, fv += dv) {
                const int sx = int(fu >> kShift), sy = int(fv >> kShift);
                const uint32_t wx = uint32_t(fu >> (kShift - 8)) & 0xff;
                const uint32_t wy = uint32_t(fv >> (kShift - 8)) & 0xff;
                // Clamped to the whole picture, not to the source rectangle, so a cropped draw
                // blends in neighbouring texels at its border.
                const int x0 = std::clamp(sx, 0, iw - 1), x1 = std::clamp(sx + 1, 0, iw - 1);
                const auto* r0 = reinterpret_cast<const uint32_t*>(bits + bpl * std::clamp(sy, 0, ih - 1));
                const auto* r1 = reinterpret_cast<const uint32_t*>(bits + bpl * std::clamp(sy + 1, 0, ih - 1));
                line[x] = bilinear(r0[x0], r0[x1], r1[x0], r1[x1], wx, wy);
            }
        }
        // Edge pixels are weighted by how much of them the picture covers.
        auto edge = [&](int x) {
            const double u = ur + m11 * x, v = vr + m12 * x;
            // The product of the coverage against the four edges. A centre 0.2 pixels inside one
            // edge and far from the others gives 0.7, or a weight of 179 out of 256.
            const double c = std::clamp((u - u0) * su + 0.5, 0.0, 1.0) * std::clamp((u1 - u) * su + 0.5, 0.0, 1.0)
                             * std::clamp((v - v0) * sv + 0.5, 0.0, 1.0) * std::clamp((v1 - v) * sv + 0.5, 0.0, 1.0);
            line[x] = scale256(line[x], uint32_t(std::lround(c * 256.0)));
        };
        for (int x = xlo; x < xin0; ++x)
            edge(x);
        for (int x = xin1; x < xhi; ++x)
            edge(x);
        if (blend)
            picture::detail::sourceOverRow(line + xlo, target + xlo, xhi - xlo, alpha);
    }
}

} // namespace

QImage sampleTransformed(const QImage& img, const QRectF& src, const QRectF& dst, const QTransform& device,
                         const QRect& bounds, QPoint* origin)
{
    Mapping m;
    if (!mapDraw(img, src, dst, device, bounds, m))
        return {};
    QImage out(m.box.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return {};
    // With the box's corner as canvas origin, the first pixel of out is the first of the box.
    // alpha plays no part when not blending.
    sampleInto(img, m, out.bits(), out.bytesPerLine(), m.box.topLeft(), false, 255);
    // Left untouched when a null image is returned.
    if (origin)
        *origin = m.box.topLeft();
    return out;
}

void sampleOnto(QImage& canvas, QPoint canvasOrigin, const QImage& img, const QRectF& src, const QRectF& dst,
                const QTransform& device, uint32_t alpha)
{
    if (canvas.format() != QImage::Format_ARGB32_Premultiplied || alpha == 0)
        return;
    Mapping m;
    // The canvas itself is the bounds, which keeps the writes of sampleInto inside it.
    if (!mapDraw(img, src, dst, device, QRect(canvasOrigin, canvas.size()), m))
        return;
    sampleInto(img, m, canvas.bits(), canvas.bytesPerLine(), canvasOrigin, true, alpha);
}

void blendOnto(QImage& canvas, QPoint canvasOrigin, const QImage& sprite, QPoint spriteOrigin, uint32_t alpha)
{
    if (canvas.format() != QImage::Format_ARGB32_Premultiplied || sprite.format() != QImage::Format_ARGB32_Premultiplied
        || alpha == 0)
        return;
    // Only the overlap is walked, so a sprite may hang over any side of the canvas. bottom() is
    // inclusive, hence the <= in the loop.
    const QRect area = QRect(spriteOrigin, sprite.size()) & QRect(canvasOrigin, canvas.size());
    if (area.isEmpty())
        return;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* from = reinterpret_cast<const uint32_t*>(sprite.constScanLine(y - spriteOrigin.y()))
                           + (area.left() - spriteOrigin.x());
        auto* to = reinterpret_cast<uint32_t*>(canvas.scanLine(y - canvasOrigin.y()))
                   + (area.left() - canvasOrigin.x());
        picture::detail::sourceOverRow(from, to, area.width(), alpha);
    }
}

} // namespace composer
