#pragma once
// Per-pixel loops of the evaluator over premultiplied 0xAARRGGBB pixels. Plain loops over arrays,
// written so the compiler can vectorise them; no calls per pixel.
#include "picture/Affine.h"
#include "picture/BitmapSource.h"

#include <cstddef>
#include <cstdint>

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
    Target sub(int i, int r, int w, int h) const { return {pixels + ptrdiff_t(r) * stride + i, stride, x0 + i, y0 + r, w, h}; }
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
// out = top over bottom, in one pass.
void sourceOverRows(const uint32_t* __restrict top, const uint32_t* __restrict bottom, uint32_t* __restrict out, int n);
// dst = dst scaled by the mask's alpha.
void sourceIn(const Target& mask, const Target& dst);

} // namespace picture::detail
