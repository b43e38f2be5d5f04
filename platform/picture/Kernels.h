#pragma once
// Per-pixel loops of the evaluator over premultiplied 0xAARRGGBB pixels. Plain loops over arrays,
// written so the compiler can vectorise them; no calls per pixel.
#include "picture/Affine.h"
#include "picture/BitmapSource.h"
#include "picture/PixelMath.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace picture::detail {

// A window of output pixels: row r, column i is the pixel whose centre is (x0 + i + 0.5, y0 + r + 0.5)
// in the y-up output space. Rows are stored lowest first, `stride` pixels apart.
struct Target {
    uint32_t* pixels = nullptr;
    ptrdiff_t stride = 0;
    int x0 = 0;
    int y0 = 0;
    int width = 0;
    int height = 0;

    uint32_t* row(int r) const { return pixels + ptrdiff_t(r) * stride; }
    // The part of this window starting at column i, row r.
    Target sub(int i, int r, int w, int h) const
    {
        return {pixels + ptrdiff_t(r) * stride + i, stride, x0 + i, y0 + r, w, h};
    }
};

// The hand-written vector kernels (AVX-512, AVX2) run where the processor has them and they are the
// faster choice. Tests pick the portable loops, or AVX2 alone wherever it has a kernel, to pin every
// kernel against the portable loops: all give the very same pixels.
enum class VectorKernels { Portable, Avx2, Automatic };
void setVectorKernels(VectorKernels which);
bool hasVectorKernels();

// Called on each thread before it evaluates a part of a draw: forgets what the previous draw left in
// the thread's caches (its pictures may be gone).
void beginDraw();

// Column taps with the arrays behind them, for resampling rows of one source to a fixed set of
// output columns: output i blends source pixels i0[i] and i1[i], w[i] / 256 of the second.
struct ColumnTapArrays {
    std::vector<int32_t> i0, i1;
    std::vector<uint32_t> w;
    std::vector<int32_t> base, base16;
    std::vector<uint8_t> window, window16;

    // Room for n outputs; fill i0, i1 and w for the first n, then find their runs.
    void resize(int n);
    void findRuns(int n, int sourceWidth);
    ColumnTaps view() const;
};
// out[i] = the blend of src's two taps of column i, for n columns. next, when set, is the source
// row wanted after this one: it is fetched into cache along the way.
void resampleRow(const uint32_t* src, const uint32_t* next, const ColumnTaps& taps, uint32_t* out, int n);
// out = (top (256 - w) + bottom w) / 256, where mask is all ones, else 0.
void blendRowPair(const uint32_t* top, const uint32_t* bottom, uint32_t w, const uint32_t* mask, uint32_t* out, int n);

void fill(const Target& t, uint32_t pixel);
// Bilinear samples of the bitmap; toSource maps output space to the bitmap's y-up space
// (0, 0, width, height). Points outside the bitmap are transparent. With over, the samples are
// composited over what t holds instead of replacing it.
void sampleBitmap(const BitmapSource& source, const Affine& toSource, const Target& t, bool over = false);
// t = pixel over t.
void fillOver(const Target& t, uint32_t pixel);
void colorControls(const Target& t, float saturation, float brightness, float contrast);
// in is out grown by one pixel on every side. With over, the result is composited over out.
struct ColourStep {
    float saturation = 1, brightness = 0, contrast = 1;
};
// With colourFirst, in holds the input of colour controls: they are applied to in (in place) on the way.
void sharpenLuminance(const Target& in, const Target& out, float sharpness, bool over = false,
                      const ColourStep* colourFirst = nullptr);
// dst = src over dst.
void sourceOver(const Target& src, const Target& dst);
void sourceOverRow(const uint32_t* __restrict src, uint32_t* __restrict dst, int n);
// dst = src faded to alpha / 255 (255 or more: as it is) over dst; the arithmetic of Qt's own
// source-over with an opacity.
void sourceOverRow(const uint32_t* __restrict src, uint32_t* __restrict dst, int n, uint32_t alpha);
// out = top over bottom, in one pass.
void sourceOverRows(const uint32_t* __restrict top, const uint32_t* __restrict bottom, uint32_t* __restrict out, int n);
// dst = dst scaled by the mask's alpha.
void sourceIn(const Target& mask, const Target& dst);

} // namespace picture::detail
