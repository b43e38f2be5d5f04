#pragma once
// Pixel arithmetic shared by the portable loops (Kernels.cpp) and the vector kernels
// (VectorKernels.cpp), so that both give the very same pixels.
#include <algorithm>
#include <cstdint>

namespace picture::detail {

inline uint32_t lerpPixel(uint32_t p, uint32_t q, uint32_t w) // w in 0..256
{
    const uint32_t iw = 256 - w;
    const uint32_t rb = (((p & 0xff00ff) * iw + (q & 0xff00ff) * w) >> 8) & 0xff00ff;
    const uint32_t ag = (((p >> 8) & 0xff00ff) * iw + ((q >> 8) & 0xff00ff) * w) & 0xff00ff00;
    return rb | ag;
}

// Each channel of x times a / 255, rounded.
inline uint32_t byteMul(uint32_t x, uint32_t a)
{
    uint32_t t = (x & 0xff00ff) * a;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return x | t;
}

// The column taps of one row resampling. Blocks of eight outputs whose taps all lie within a short
// run of the source row (any enlargement, mild shrinks) are loaded as that run and permuted into place.
struct ColumnTaps {
    const int32_t* i0 = nullptr;
    const int32_t* i1 = nullptr;
    const uint32_t* w = nullptr;
    const int32_t* base = nullptr;   // per block of eight: first pixel of its run
    const uint8_t* window = nullptr; // per block: 8 or 16 pixels from base hold every tap, 0 otherwise
    const int32_t* base16 = nullptr; // the same for blocks of sixteen, runs of 16 or 32
    const uint8_t* window16 = nullptr;
};

// The same formula in fixed point: coefficients are integers in 1 / 2^shift, the shared part
// (luma and alpha terms) is summed once per pixel, the result rounded and kept within [0, alpha].
struct ColourFixed {
    int32_t cc = 0, kr = 0, kg = 0, kb = 0, ka = 0;
    int shift = 0;
};

// c + amount (luma - its 3x3 [1 2 1] blur), rounded, within [0, alpha]. scale turns the integer
// detail (16 x luma units) into levels. The mask selects pixels composited over out instead of
// replacing it (all ones for a plain write).
inline uint32_t sharpenPixel(uint32_t v, int32_t centre, const int32_t* vs, float scale)
{
    const int32_t detail = 16 * centre - (vs[0] + 2 * vs[1] + vs[2]);
    const float f = std::min(std::max(float(detail) * scale + 0.5f, -512.0f), 512.0f);
    const int32_t d = int32_t(f + 1024.0f) - 1024; // floor
    const int32_t a = int32_t(v >> 24);
    const int32_t r = std::min(std::max(int32_t((v >> 16) & 0xff) + d, 0), a);
    const int32_t g = std::min(std::max(int32_t((v >> 8) & 0xff) + d, 0), a);
    const int32_t b = std::min(std::max(int32_t(v & 0xff) + d, 0), a);
    return (v & 0xff000000u) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

// Portable rows the vector kernels finish their tails with.
void colorControlsRowFixed(uint32_t* __restrict p, int n, ColourFixed f);
void lumaRow(const uint32_t* __restrict p, int32_t* __restrict l, int n);
void columnSums(const int32_t* __restrict l0, const int32_t* __restrict l1, const int32_t* __restrict l2,
                int32_t* __restrict out, int n);

} // namespace picture::detail
