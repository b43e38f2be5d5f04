/*
 * Samples bitmaps into windows of premultiplied pixels, then adjusts, sharpens and composites
 * those windows row by row. Where a hand-written vector kernel exists, the row functions try
 * AVX-512 first, then AVX2, and otherwise run a portable loop. sampleBitmap picks a pre-halved
 * level, then takes one of three paths: a straight copy, a separable two-pass blend, or a
 * per-pixel mapping. The separable path keeps its column taps and two resampled rows in per-thread
 * storage, which is why beginDraw has to run on a thread before it starts a new draw. Colour
 * controls reduce to a few coefficients per draw, shared by colorControls and sharpenLuminance.
 */
#include "picture/Kernels.h"

#include "picture/PixelMath.h"
#include "picture/VectorKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

// The hot loops get AVX-512 and AVX2 clones chosen at run time; the default clone runs on any x86-64.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)                   \
    && !defined(__SANITIZE_ADDRESS__)
#define PICTURE_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define PICTURE_CLONES
#endif

namespace picture::detail {

// Applies the colour controls with the integer coefficients prepared by fixedColourControls. The
// luma and alpha terms are the same for the three channels, so they are summed once into base and
// each channel adds its own f.cc product.
PICTURE_CLONES
void colorControlsRowFixed(uint32_t* __restrict p, int n, ColourFixed f)
{
    // Half of the divisor, so that the right shift rounds to nearest instead of down. With shift
    // 14 and f.cc = 16384 (identity), a channel of 100 gives (1638400 + 8192) >> 14 = 100.
    const int32_t half = 1 << (f.shift - 1);
    for (int i = 0; i < n; ++i) {
        const uint32_t v = p[i];
        const int32_t a = int32_t(v >> 24);
        const int32_t r = int32_t((v >> 16) & 0xff), g = int32_t((v >> 8) & 0xff), bl = int32_t(v & 0xff);
        const int32_t base = f.kr * r + f.kg * g + f.kb * bl + f.ka * a + half;
        // Clamping to a, not to 255, keeps the pixel validly premultiplied: a colour channel above
        // its alpha would overflow into its neighbour in later source-over sums.
        const int32_t r2 = std::min(std::max((f.cc * r + base) >> f.shift, 0), a);
        const int32_t g2 = std::min(std::max((f.cc * g + base) >> f.shift, 0), a);
        const int32_t b2 = std::min(std::max((f.cc * bl + base) >> f.shift, 0), a);
        p[i] = (v & 0xff000000u) | (uint32_t(r2) << 16) | (uint32_t(g2) << 8) | uint32_t(b2);
    }
}

// Luma in 1/1024 of a level (Rec. 709 weights summing to 1024).
PICTURE_CLONES
void lumaRow(const uint32_t* __restrict p, int32_t* __restrict l, int n)
{
    // White gives 255 * 1024 = 261120, so the later 3x3 sums with total weight 16 reach about 4.2
    // million and stay well inside int32_t.
    for (int i = 0; i < n; ++i) {
        const uint32_t v = p[i];
        l[i] = int32_t(218 * ((v >> 16) & 0xff) + 733 * ((v >> 8) & 0xff) + 73 * (v & 0xff));
    }
}

// Vertical [1 2 1] of three luma rows.
PICTURE_CLONES
void columnSums(const int32_t* __restrict l0, const int32_t* __restrict l1, const int32_t* __restrict l2,
                int32_t* __restrict out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = l0[i] + 2 * l1[i] + l2[i];
}

namespace {

// Two neighbouring pixels on one axis and the blend between them. Both indices are valid for the
// level even when the coordinate lies outside, so callers can read first and mask afterwards.
struct Tap {
    int i0 = 0;
    int i1 = 0;
    uint32_t w = 0; // weight of i1, 0..256
    bool inside = false;
};

// One axis: coordinate c (level-0 units, along an axis of `extent` pixels) to taps of a level of
// `size` pixels, `factor` level-0 pixels each.
inline Tap tapFor(double c, double extent, double factor, int size)
{
    // The range is half-open, so of two bitmaps that share an edge exactly one claims a sample on
    // it.
    Tap t;
    t.inside = c >= 0 && c < extent;
    // Pixel centres sit at half units, hence the 0.5. With factor 1, c = 2.75 gives 2.25: pixels 2
    // and 3 with weight 64 for the second. The clamp bounds the value before it is converted to
    // int, as far-off coordinates would not fit.
    const double f = std::clamp(c / factor - 0.5, -1.0, double(size));
    const double fl = std::floor(f);
    int i0 = int(fl);
    uint32_t w = uint32_t(std::lround((f - fl) * 256.0));
    // A fraction just below 1 can round up to 256, for instance 0.999 * 256 = 255.7. That is the
    // next pixel at full weight, so the index moves on and w stays within 0..255.
    if (w >= 256) {
        ++i0;
        w = 0;
    }
    // At the borders both taps fall on the edge pixel, which repeats it: c = 0.25 gives -0.25, so
    // i0 = -1 and i1 = 0 both become 0, and the weight no longer matters.
    t.i0 = std::clamp(i0, 0, size - 1);
    t.i1 = std::clamp(i0 + 1, 0, size - 1);
    t.w = w;
    return t;
}

// The vertical half of the separable path: blends two rows that are already resampled across. The
// mask is all ones or all zeros per column, so the AND clears columns outside the bitmap without a
// branch.
PICTURE_CLONES
void lerpRows(const uint32_t* __restrict top, const uint32_t* __restrict bottom, uint32_t w,
              const uint32_t* __restrict mask, uint32_t* __restrict out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = lerpPixel(top[i], bottom[i], w) & mask[i];
}

// As lerpRows, but composited over out. A masked column yields a zero sample with zero alpha, so
// the destination there is weighted by the full 255.
PICTURE_CLONES
void lerpRowsOver(const uint32_t* __restrict top, const uint32_t* __restrict bottom, uint32_t w,
                  const uint32_t* __restrict mask, uint32_t* __restrict out, int n)
{
    for (int i = 0; i < n; ++i) {
        const uint32_t s = lerpPixel(top[i], bottom[i], w) & mask[i];
        out[i] = s + byteMul(out[i], 255u - (s >> 24));
    }
}

// An opaque source covers what it lands on: inside the mask the sample replaces the pixel.
PICTURE_CLONES
void lerpRowsOverOpaque(const uint32_t* __restrict top, const uint32_t* __restrict bottom, uint32_t w,
                        const uint32_t* __restrict mask, uint32_t* __restrict out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = (lerpPixel(top[i], bottom[i], w) & mask[i]) | (out[i] & ~mask[i]);
}

PICTURE_CLONES
void lerpColumnsPortable(const uint32_t* __restrict src, const int32_t* __restrict i0, const int32_t* __restrict i1,
                         const uint32_t* __restrict w, uint32_t* __restrict out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = lerpPixel(src[i0[i]], src[i1[i]], w[i]);
}

// Blocks of `block` columns whose taps fit a run of block or 2 block source pixels.
void findWindows(const int32_t* i0, const int32_t* i1, int n, int levelWidth, int block, int32_t* base, uint8_t* window)
{
    // For each full block, finds the lowest and highest source pixel touched by either tap.
    // Scanning both ends also covers mirrored maps, where the indices fall as the columns advance.
    // Columns left over after the last full block get no entry.
    for (int b = 0; (b + 1) * block <= n; ++b) {
        int lo = i0[b * block], hi = lo;
        for (int i = b * block; i < (b + 1) * block; ++i) {
            lo = std::min({lo, i0[i], i1[i]});
            hi = std::max({hi, i0[i], i1[i]});
        }
        // A window of 0 marks a block whose taps are spread too wide for either run length, or a
        // level narrower than the run.
        window[b] = 0;
        base[b] = 0;
        for (int size : {block, 2 * block}) {
            if (levelWidth >= size && hi - lo < size) {
                // The run is moved left when it would pass the end of the row. With block 8, a
                // level 100 wide and taps 95 to 99, base becomes min(95, 92) = 92, so pixels 92 to
                // 99 are read and all taps are still inside.
                base[b] = std::min(lo, levelWidth - size);
                window[b] = uint8_t(size);
                break;
            }
        }
    }
}

// Per-thread work arrays of the sampler, grown as needed.
struct SamplerScratch {
    // What the column taps were made for; strips of one draw share them.
    double a = 0, tx = 0, factor = 0;
    // A width of -1 matches no real window, so the first draw on a thread computes its taps.
    int x0 = 0, width = -1, levelWidth = 0;
    double extent = 0;
    ColumnTapArrays taps;
    std::vector<uint32_t> mask;
    // Two resampled source rows, kept across the strips of one draw: a strip starts where the last
    // one ended, often on the same source rows.
    std::vector<uint32_t> rowA;
    std::vector<uint32_t> rowB;
    // The level whose rows rowA and rowB hold, recognised by its pixel address alone; null means
    // that neither row may be reused. rowOfA and rowOfB are row indices in stored, top-first
    // order, with -1 for empty.
    const uint32_t* heldLevel = nullptr;
    int rowOfA = -1, rowOfB = -1;
};

SamplerScratch& samplerScratch(int width)
{
    // Each thread has its own instance, so strips can be sampled in parallel without locks. The
    // arrays grow but are not shrunk, and the mask's size stands for that of all of them, so they
    // must be resized together.
    thread_local SamplerScratch s;
    if (s.mask.size() < size_t(width)) {
        s.taps.resize(width);
        s.mask.resize(size_t(width));
        s.rowA.resize(size_t(width));
        s.rowB.resize(size_t(width));
    }
    return s;
}

} // namespace

void beginDraw()
{
    // Rows are matched by address, and a new bitmap may be allocated where an old one was; without
    // this reset its draw could show the old picture's rows. The column taps may stay, since they
    // depend on geometry and sizes but not on pixels. Width 0 reaches the scratch without growing
    // it.
    samplerScratch(0).heldLevel = nullptr;
}

// A negative n counts as 0. The run arrays hold one entry per full block plus one, so they have an
// element even when n is smaller than a block.
void ColumnTapArrays::resize(int n)
{
    const size_t size = size_t(std::max(n, 0));
    i0.resize(size);
    i1.resize(size);
    w.resize(size);
    base.resize(size / 8 + 1);
    window.resize(size / 8 + 1);
    base16.resize(size / 16 + 1);
    window16.resize(size / 16 + 1);
}

// Needs i0 and i1 filled for the first n columns, and must be repeated whenever they change. Runs
// are found for blocks of 8 and of 16, the number of 32-bit pixels in a 256-bit and a 512-bit
// register.
void ColumnTapArrays::findRuns(int n, int sourceWidth)
{
    findWindows(i0.data(), i1.data(), n, sourceWidth, 8, base.data(), window.data());
    findWindows(i0.data(), i1.data(), n, sourceWidth, 16, base16.data(), window16.data());
}

// The returned pointers refer to this object's vectors, so a later resize can leave them dangling.
ColumnTaps ColumnTapArrays::view() const
{
    return {i0.data(), i1.data(), w.data(), base.data(), window.data(), base16.data(), window16.data()};
}

// The horizontal half of the separable path. The portable loop needs neither next nor the runs,
// just the taps and weights.
void resampleRow(const uint32_t* __restrict src, [[maybe_unused]] const uint32_t* next, const ColumnTaps& taps,
                 uint32_t* __restrict out, int n)
{
#ifdef PICTURE_AVX2
    if (useAvx512()) {
        lerpColumnsAvx512(src, next, taps, out, n);
        return;
    }
    if (useAvx2()) {
        lerpColumnsAvx2(src, next, taps, out, n);
        return;
    }
#endif
    lerpColumnsPortable(src, taps.i0, taps.i1, taps.w, out, n);
}

void blendRowPair(const uint32_t* top, const uint32_t* bottom, uint32_t w, const uint32_t* mask, uint32_t* out, int n)
{
#ifdef PICTURE_AVX2
    if (useAvx512()) {
        lerpRowsAvx512(top, bottom, w, mask, out, n, false);
        return;
    }
    if (useAvx2()) {
        lerpRowsAvx2(top, bottom, w, mask, out, n, false);
        return;
    }
#endif
    lerpRows(top, bottom, w, mask, out, n);
}

void fill(const Target& t, uint32_t pixel)
{
    // Goes row by row because the stride may exceed the width; pixels between the rows belong to
    // others and stay untouched.
    for (int r = 0; r < t.height; ++r)
        std::fill_n(t.row(r), t.width, pixel);
}

void sampleBitmap(const BitmapSource& source, const Affine& toSource, const Target& t, bool over)
{
    // The root of the determinant is the number of source pixels per output pixel, averaged over
    // both axes. A scale of 5 halves to 2.5 and then 1.25, giving k = 2 and factor 4, unless the
    // source has fewer levels.
    if (t.width <= 0 || t.height <= 0)
        return;
    // Far below scale 1, sample a pre-halved level so that bilinear stays close to an average.
    double scale = std::sqrt(std::abs(toSource.determinant()));
    int k = 0;
    while (scale >= 2.0 && k + 1 < source.levelCount()) {
        scale /= 2.0;
        ++k;
    }
    const PixelLevel& level = source.level(k);
    const double factor = double(1 << k);
    const double W = source.width(), H = source.height();
    const int lw = level.width, lh = level.height;

    if (toSource.isAxisAligned()) {
        // Exact copies: unit scale at whole-pixel offsets.
        if (k == 0 && toSource.a == 1 && toSource.d == 1 && toSource.tx == std::floor(toSource.tx)
            && toSource.ty == std::floor(toSource.ty)) {
            // Whole-pixel shifts need no blending, so rows are copied or composited directly. This
            // needs level 0, since a halved level has no one-to-one pixels.
            const long dx = long(toSource.tx), dy = long(toSource.ty);
            for (int r = 0; r < t.height; ++r) {
                uint32_t* out = t.row(r);
                const long sy = long(t.y0) + r + dy; // y-up source row
                if (sy < 0 || sy >= long(lh)) {
                    if (!over)
                        std::fill_n(out, t.width, 0u);
                    continue;
                }
                // Window rows run upwards while the level is stored top first, so y-up row 0 is
                // stored row lh - 1.
                const uint32_t* src = level.row(int(long(lh) - 1 - sy));
                // The columns first to last are those that land on the bitmap. With x0 = 0, dx =
                // -3, a bitmap 5 wide and a window 10 wide they are 3 up to 8, and reading starts
                // at source pixel 0. The nested clamps give an empty range when nothing overlaps.
                const long first = std::clamp(-long(t.x0) - dx, 0L, long(t.width));
                const long last = std::clamp(long(lw) - long(t.x0) - dx, first, long(t.width));
                if (over && !source.isOpaque()) {
                    sourceOverRow(src + t.x0 + dx + first, out + first, int(last - first));
                    continue;
                }
                if (!over)
                    std::fill_n(out, first, 0u);
                std::memcpy(out + first, src + t.x0 + dx + first, size_t(last - first) * 4);
                if (!over)
                    std::fill_n(out + last, t.width - last, 0u);
            }
            return;
        }
        // Separable: each needed source row is resampled across once, then pairs of those rows are
        // blended down for every output row.
        SamplerScratch& sc = samplerScratch(t.width);
        // The column taps depend on exactly these values. The vertical terms d and ty are left out
        // because they merely select rows, so strips at different heights share the taps.
        const bool same = sc.a == toSource.a && sc.tx == toSource.tx && sc.factor == factor && sc.x0 == t.x0
                          && sc.width == t.width && sc.levelWidth == lw && sc.extent == W;
        if (!same) {
            for (int i = 0; i < t.width; ++i) {
                const Tap c = tapFor(toSource.a * (t.x0 + i + 0.5) + toSource.tx, W, factor, lw);
                sc.taps.i0[size_t(i)] = c.i0;
                sc.taps.i1[size_t(i)] = c.i1;
                sc.taps.w[size_t(i)] = c.w;
                sc.mask[size_t(i)] = c.inside ? 0xffffffffu : 0u;
            }
            sc.taps.findRuns(t.width, lw);
            // The held rows were resampled with the old taps, so they must go even if the level is
            // the same.
            sc.heldLevel = nullptr;
        }
        if (sc.heldLevel != level.pixels) {
            sc.heldLevel = level.pixels;
            sc.rowOfA = sc.rowOfB = -1;
        }
        const ColumnTaps taps = sc.taps.view();
        sc.a = toSource.a;
        sc.tx = toSource.tx;
        sc.factor = factor;
        sc.x0 = t.x0;
        sc.width = t.width;
        sc.levelWidth = lw;
        sc.extent = W;
        // An opaque source needs no blending within its mask, which lets the over case use the
        // faster replacing kernels.
        const bool opaque = over && source.isOpaque();
        [[maybe_unused]] const bool vectors = useAvx2(), vectors512 = useAvx512();
        for (int r = 0; r < t.height; ++r) {
            uint32_t* out = t.row(r);
            // Maps the centre of the output row. The test below is written as a negation so that a
            // NaN coordinate also counts as outside.
            const double v = toSource.d * (t.y0 + r + 0.5) + toSource.ty;
            if (!(v >= 0 && v < H)) {
                if (!over)
                    std::fill_n(out, t.width, 0u);
                continue;
            }
            // The level's rows are stored top first: flip to a top-down coordinate.
            const Tap row = tapFor(H - v, H + 1, factor, lh);
            // Two cached rows; a move by one source row reuses one of them.
            uint32_t* rowBuf[2] = {sc.rowA.data(), sc.rowB.data()};
            int* held[2] = {&sc.rowOfA, &sc.rowOfB};
            // Returns source row j resampled across, from the cache if it is there. keep names the
            // other row of the pair, whose buffer must not be overwritten. Moving from rows 5 and
            // 6 to 4 and 5, row 4 replaces row 6 and row 5 is reused, so one row is resampled
            // instead of two.
            auto rowFor = [&](int j, int keep) -> const uint32_t* {
                for (int k = 0; k < 2; ++k) {
                    if (*held[k] == j)
                        return rowBuf[k];
                }
                const int k = *held[0] == keep ? 1 : 0;
                // As output rows go up, a positive d moves up the picture, which is towards lower
                // stored indices. This row is just a prefetch hint, so it is null past either end.
                const int following = toSource.d > 0 ? j - 1 : j + 1;
                resampleRow(level.row(j), following >= 0 && following < lh ? level.row(following) : nullptr, taps,
                            rowBuf[k], t.width);
                *held[k] = j;
                return rowBuf[k];
            };
            // At the picture's top and bottom edges i0 equals i1, and the second call finds the
            // row that the first one has just stored.
            const uint32_t* top = rowFor(row.i0, row.i1);
            const uint32_t* bottom = rowFor(row.i1, row.i0);
#ifdef PICTURE_AVX2
            if (vectors512 && (!over || opaque)) {
                lerpRowsAvx512(top, bottom, row.w, sc.mask.data(), out, t.width, over);
                continue;
            }
            if (vectors && (!over || opaque)) {
                lerpRowsAvx2(top, bottom, row.w, sc.mask.data(), out, t.width, over);
                continue;
            }
#endif
            if (over && opaque)
                lerpRowsOverOpaque(top, bottom, row.w, sc.mask.data(), out, t.width);
            else if (over)
                lerpRowsOver(top, bottom, row.w, sc.mask.data(), out, t.width);
            else
                lerpRows(top, bottom, row.w, sc.mask.data(), out, t.width);
        }
        return;
    }

    // Rotated or sheared maps: columns no longer share source columns, so nothing can be cached
    // and each output pixel is mapped on its own.
    for (int r = 0; r < t.height; ++r) {
        uint32_t* out = t.row(r);
        const double py = t.y0 + r + 0.5;
        for (int i = 0; i < t.width; ++i) {
            const double pxc = t.x0 + i + 0.5;
            const double u = toSource.a * pxc + toSource.c * py + toSource.tx;
            const double v = toSource.b * pxc + toSource.d * py + toSource.ty;
            if (!(u >= 0 && u < W && v >= 0 && v < H)) {
                if (!over)
                    out[i] = 0;
                continue;
            }
            const Tap cx = tapFor(u, W, factor, lw);
            const Tap cy = tapFor(H - v, H, factor, lh);
            const uint32_t* r0 = level.row(cy.i0);
            const uint32_t* r1 = level.row(cy.i1);
            // Blends across in both rows first, then down between the two results, the same order
            // as the separable path.
            const uint32_t sp = lerpPixel(lerpPixel(r0[cx.i0], r0[cx.i1], cx.w), lerpPixel(r1[cx.i0], r1[cx.i1], cx.w),
                                          cy.w);
            out[i] = over ? sp + byteMul(out[i], 255u - (sp >> 24)) : sp;
        }
    }
}

namespace {

// With luma l and alpha a (premultiplied): c' = ((l + s (c - l)) + b a - a / 2) k + a / 2
//                                          = ks c + k(1 - s) l + ((b - 0.5) k + 0.5) a.
PICTURE_CLONES
void colorControlsRow(uint32_t* p, int n, float s, float b, float k)
{
    // The float fallback for coefficients too large for fixed point. Expanding the formula leaves
    // one factor for the channel, one for luma and one for alpha. With s = 1, b = 0 and k = 1 they
    // are 1, 0 and 0, which leaves the pixel as it is.
    const float cc = k * s, cl = k * (1.0f - s), ca = (b - 0.5f) * k + 0.5f;
    for (int i = 0; i < n; ++i) {
        const uint32_t v = p[i];
        const float a = float(int32_t(v >> 24));
        const float r = float(int32_t((v >> 16) & 0xff)), g = float(int32_t((v >> 8) & 0xff)),
                    bl = float(int32_t(v & 0xff));
        const float base = cl * (0.2125f * r + 0.7154f * g + 0.0721f * bl) + ca * a + 0.5f;
        // base already holds 0.5 for rounding, because the conversion to int truncates. The upper
        // bound a + 0.5 therefore truncates to a itself.
        const float r2 = std::min(std::max(cc * r + base, 0.0f), a + 0.5f);
        const float g2 = std::min(std::max(cc * g + base, 0.0f), a + 0.5f);
        const float b2 = std::min(std::max(cc * bl + base, 0.0f), a + 0.5f);
        p[i] = (v & 0xff000000u) | (uint32_t(int32_t(r2)) << 16) | (uint32_t(int32_t(g2)) << 8) | uint32_t(int32_t(b2));
    }
}

// Converts the controls to integers with as many fraction bits as fit. On false, f must not be
// used and the caller has to take the float path.
bool fixedColourControls(float s, float b, float k, ColourFixed& f)
{
    const double cc = double(k) * s, cl = double(k) * (1.0 - double(s)), ca = (double(b) - 0.5) * k + 0.5;
    const double kr = cl * 0.2125, kg = cl * 0.7154, kb = cl * 0.0721;
    // Each channel's four coefficients (its own with cc added) fit 16 bits, so vector code can
    // multiply in 16-bit lanes; all sums then stay far inside 32 bits.
    const double c[8] = {cc, kr, kg, kb, ca, kr + cc, kg + cc, kb + cc};
    double largest = 0;
    for (double v : c) {
        if (!std::isfinite(v))
            return false;
        largest = std::max(largest, std::abs(v));
    }
    int shift = 14;
    // Fewer fraction bits make room for larger coefficients. A contrast of 2 with saturation 1
    // gives cc = 2: 2 * 16384 = 32768 is over the limit, so shift drops to 13 and cc becomes
    // 16384. At the lowest shift, 8, coefficients up to 125 still fit.
    while (shift > 8 && largest * double(1 << shift) > 32000.0)
        --shift;
    if (largest * double(1 << shift) > 32000.0)
        return false;
    auto fixed = [shift](double v) { return int32_t(std::lround(v * double(1 << shift))); };
    f = {fixed(cc), fixed(kr), fixed(kg), fixed(kb), fixed(ca), shift};
    // The channel sums use kr + cc and the like: keep those within 16 bits after rounding too.
    for (int32_t v : {f.kr + f.cc, f.kg + f.cc, f.kb + f.cc}) {
        if (v > 32767 || v < -32768)
            return false;
    }
    return true;
}

PICTURE_CLONES
void sharpenRow(const uint32_t* __restrict in, const int32_t* __restrict lc, const int32_t* __restrict vs,
                uint32_t* __restrict out, int n, float scale)
{
    // Passes the address of column sum i, not its value, because the 3x3 neighbourhood of output i
    // spans the sums i to i + 2.
    for (int i = 0; i < n; ++i)
        out[i] = sharpenPixel(in[i], lc[i], vs + i, scale);
}

PICTURE_CLONES
void sharpenRowOver(const uint32_t* __restrict in, const int32_t* __restrict lc, const int32_t* __restrict vs,
                    uint32_t* __restrict out, int n, float scale)
{
    for (int i = 0; i < n; ++i) {
        const uint32_t sp = sharpenPixel(in[i], lc[i], vs + i, scale);
        out[i] = sp + byteMul(out[i], 255u - (sp >> 24));
    }
}

PICTURE_CLONES
bool rowOpaque(const uint32_t* __restrict p, int n)
{
    // ANDs all pixels together, so a single alpha bit missing anywhere clears it in the result.
    // There is no early exit, which lets the loop be vectorised. An empty row counts as opaque.
    uint32_t all = 0xff000000u;
    for (int i = 0; i < n; ++i)
        all &= p[i];
    return all == 0xff000000u;
}

PICTURE_CLONES
void sourceInRow(const uint32_t* __restrict mask, uint32_t* __restrict dst, int n)
{
    // Scales all four channels, alpha included, which keeps dst premultiplied.
    for (int i = 0; i < n; ++i)
        dst[i] = byteMul(dst[i], mask[i] >> 24);
}

} // namespace

namespace {

// The colour controls of one draw, set up once and run a row at a time.
class ColourRows {
public:
    ColourRows(float saturation, float brightness, float contrast)
        : m_saturation(saturation), m_brightness(brightness), m_contrast(contrast),
          m_isFixed(fixedColourControls(saturation, brightness, contrast, m_fixed)), m_wide(useAvx512()),
          m_vectors(useAvx2())
    {
    }

    // Changes the row in place, so it must run once per row: a second run would apply the controls
    // again.
    void operator()(uint32_t* row, int n) const
    {
        if (!m_isFixed) {
            colorControlsRow(row, n, m_saturation, m_brightness, m_contrast);
            return;
        }
#ifdef PICTURE_AVX2
        if (m_wide) {
            colorControlsRowAvx512(row, n, m_fixed);
            return;
        }
        if (m_vectors) {
            colorControlsRowAvx2(row, n, m_fixed);
            return;
        }
#endif
        colorControlsRowFixed(row, n, m_fixed);
    }

private:
    float m_saturation, m_brightness, m_contrast;
    // Must be declared before m_isFixed. Members are initialised in declaration order, and the
    // initialiser of m_isFixed writes its coefficients here.
    ColourFixed m_fixed;
    bool m_isFixed;
    [[maybe_unused]] bool m_wide, m_vectors;
};

} // namespace

void colorControls(const Target& t, float saturation, float brightness, float contrast)
{
    const ColourRows colour(saturation, brightness, contrast);
    for (int r = 0; r < t.height; ++r)
        colour(t.row(r), t.width);
}

void sharpenLuminance(const Target& in, const Target& out, float sharpness, bool over, const ColourStep* colourFirst)
{
    // Input pixel (i + 1, r + 1) lies under output pixel (i, r), so in needs w + 2 columns and h +
    // 2 rows. The two must not overlap, as the row loops treat them as separate memory.
    const int w = out.width, h = out.height;
    if (w <= 0 || h <= 0)
        return;
    // The colour controls, when given, run on each input row just before its luma is taken, while
    // the row is in cache.
    std::optional<ColourRows> colour;
    // Rows 0 and 1 are coloured here and row r + 2 within the loop, so each input row is coloured
    // once, before its luma is taken. The pixels of in are changed by this.
    if (colourFirst) {
        colour.emplace(colourFirst->saturation, colourFirst->brightness, colourFirst->contrast);
        (*colour)(in.row(0), in.width);
        (*colour)(in.row(1), in.width);
    }
    const int lw = w + 2;
    // Three luma rows in a ring and their column sums: each input pixel is read twice (luma, centre).
    thread_local std::vector<int32_t> buffer;
    // Room for three luma rows and one row of column sums, each lw long. It is kept per thread, so
    // threads can sharpen different strips at once without allocating for each.
    if (buffer.size() < size_t(lw) * 4)
        buffer.resize(size_t(lw) * 4);
    int32_t* luma[3] = {buffer.data(), buffer.data() + lw, buffer.data() + 2 * lw};
    int32_t* sums = buffer.data() + 3 * lw;
    [[maybe_unused]] const bool vectors = useAvx2(), vectors512 = useAvx512();
#ifdef PICTURE_AVX2
    if (vectors512) {
        lumaRowAvx512(in.row(0), luma[0], lw);
        lumaRowAvx512(in.row(1), luma[1], lw);
    } else if (vectors) {
        lumaRowAvx2(in.row(0), luma[0], lw);
        lumaRowAvx2(in.row(1), luma[1], lw);
    } else
#endif
    {
        lumaRow(in.row(0), luma[0], lw);
        lumaRow(in.row(1), luma[1], lw);
    }
    // Sharpness 1 adds 2.5 times the luma detail (pixel minus its 3x3 blur); the default 0.4 adds it once.
    const float scale = sharpness * 2.5f / (16.0f * 1024.0f);
    // Input row j keeps its luma in slot j % 3. At r = 1 rows 1 and 2 are still in slots 1 and 2,
    // and slot 0, which held row 0, takes the new row 3. That is why above is filled in each pass
    // before the sums are made.
    for (int r = 0; r < h; ++r) {
        int32_t* below = luma[r % 3];
        int32_t* centre = luma[(r + 1) % 3];
        int32_t* above = luma[(r + 2) % 3];
        if (colour)
            (*colour)(in.row(r + 2), in.width);
        const uint32_t* src = in.row(r + 1) + 1;
        // Opaque pixels cover the destination whatever it holds.
        const bool blend = over && !rowOpaque(src, w);
#ifdef PICTURE_AVX2
        if (vectors) {
            if (vectors512)
                lumaSumsAvx512(in.row(r + 2), below, centre, above, sums, lw);
            else
                lumaSumsAvx2(in.row(r + 2), below, centre, above, sums, lw);
            if (!blend && vectors512) {
                sharpenRowAvx512(src, centre + 1, sums, out.row(r), w, scale);
                continue;
            }
            if (!blend) {
                sharpenRowAvx2(src, centre + 1, sums, out.row(r), w, scale);
                continue;
            }
        } else
#endif
        {
            lumaRow(in.row(r + 2), above, lw);
            columnSums(below, centre, above, sums, lw);
        }
        // Blended rows arrive here from the vector branch too: it has made their luma and sums,
        // but its sharpening kernels replace the output instead of compositing.
        if (blend)
            sharpenRowOver(src, centre + 1, sums, out.row(r), w, scale);
        else
            sharpenRow(src, centre + 1, sums, out.row(r), w, scale);
    }
}

PICTURE_CLONES
void sourceOverRow(const uint32_t* __restrict src, uint32_t* __restrict dst, int n)
{
    // With premultiplied pixels the source is added as it is, and just the destination is scaled
    // by what the source lets through.
    for (int i = 0; i < n; ++i) {
        const uint32_t s = src[i];
        dst[i] = s + byteMul(dst[i], 255u - (s >> 24));
    }
}

namespace {

// Fades the source first, alpha included, so the faded alpha decides how much of dst remains. An
// opaque pixel at alpha 128 leaves dst a weight of 127.
PICTURE_CLONES
void fadedOverRow(const uint32_t* __restrict src, uint32_t* __restrict dst, int n, uint32_t alpha)
{
    for (int i = 0; i < n; ++i) {
        const uint32_t s = byteMul(src[i], alpha);
        dst[i] = s + byteMul(dst[i], 255u - (s >> 24));
    }
}

} // namespace

void sourceOverRow(const uint32_t* __restrict src, uint32_t* __restrict dst, int n, uint32_t alpha)
{
    // A fully faded source would leave dst as it is, so the row is not read at all.
    if (alpha == 0)
        return;
#ifdef PICTURE_AVX2
    if (useAvx512()) {
        sourceOverRowAvx512(src, dst, n, std::min(alpha, 255u));
        return;
    }
    if (useAvx2()) {
        sourceOverRowAvx2(src, dst, n, std::min(alpha, 255u));
        return;
    }
#endif
    if (alpha >= 255)
        sourceOverRow(src, dst, n);
    else
        fadedOverRow(src, dst, n, alpha);
}

PICTURE_CLONES
void sourceOverRows(const uint32_t* __restrict top, const uint32_t* __restrict bottom, uint32_t* __restrict out, int n)
{
    // Writes to a third row, so neither input is changed and bottom need not be copied first.
    for (int i = 0; i < n; ++i) {
        const uint32_t s = top[i];
        out[i] = s + byteMul(bottom[i], 255u - (s >> 24));
    }
}

PICTURE_CLONES
void colourOverRow(uint32_t colour, uint32_t* dst, int n)
{
    // The colour is the same for the whole row, so the destination's weight is worked out once.
    const uint32_t inverse = 255u - (colour >> 24);
    for (int i = 0; i < n; ++i)
        dst[i] = colour + byteMul(dst[i], inverse);
}

void fillOver(const Target& t, uint32_t pixel)
{
    // An opaque colour hides what is below, so a plain fill gives the result without reading dst.
    // A clear premultiplied pixel is all zero and adds nothing.
    if ((pixel >> 24) == 255u) {
        fill(t, pixel);
        return;
    }
    if (pixel == 0)
        return;
    for (int r = 0; r < t.height; ++r)
        colourOverRow(pixel, t.row(r), t.width);
}

void sourceOver(const Target& src, const Target& dst)
{
    // Rows and columns are paired by index from each window's own corner; x0 and y0 are not
    // compared. src must therefore start at the same output pixel as dst and be at least as large.
    for (int r = 0; r < dst.height; ++r)
        sourceOverRow(src.row(r), dst.row(r), dst.width);
}

void sourceIn(const Target& mask, const Target& dst)
{
    // Pairs rows as sourceOver does, so the mask has to be aligned with dst and cover it.
    for (int r = 0; r < dst.height; ++r)
        sourceInRow(mask.row(r), dst.row(r), dst.width);
}

} // namespace picture::detail
