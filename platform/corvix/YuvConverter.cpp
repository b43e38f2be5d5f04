#include "corvix/YuvConverter.h"

#include "picture/VectorKernels.h"

#include <algorithm>

#ifdef PICTURE_AVX2
#include <immintrin.h>
#endif

namespace corvix {

namespace {

// BT.601 limited range in 1/32768; each chroma row sums to 0, so grey stays at 128.
constexpr int kYR = 8414, kYG = 16519, kYB = 3208;
constexpr int kUR = -4857, kUG = -9535, kUB = 14392;
constexpr int kVR = 14392, kVG = -12052, kVB = -2340;
constexpr int kYOffset = (16 << 15) + (1 << 14);
// Chroma sums four pixels: two more bits.
constexpr int kCOffset = (128 << 17) + (1 << 16);

inline uint8_t clampByte(int v)
{
    return uint8_t(std::clamp(v, 0, 255));
}

inline int red(uint32_t p)
{
    return int((p >> 16) & 0xff);
}
inline int green(uint32_t p)
{
    return int((p >> 8) & 0xff);
}
inline int blue(uint32_t p)
{
    return int(p & 0xff);
}

inline uint8_t luma(uint32_t p)
{
    return clampByte((kYR * red(p) + kYG * green(p) + kYB * blue(p) + kYOffset) >> 15);
}

// Columns [x0, width) of the row pair top, bottom (the same row for an odd last one); x0 is even.
void convertRowsPortable(const uint32_t* top, const uint32_t* bottom, bool twoRows, int x0, int width, uint8_t* y0,
                         uint8_t* y1, uint8_t* u, uint8_t* v)
{
    for (int x = x0; x < width; x += 2) {
        const int x1 = std::min(x + 1, width - 1);
        const uint32_t a = top[x], b = top[x1], c = bottom[x], d = bottom[x1];
        y0[x] = luma(a);
        if (x1 != x)
            y0[x1] = luma(b);
        if (twoRows) {
            y1[x] = luma(c);
            if (x1 != x)
                y1[x1] = luma(d);
        }
        const int r = red(a) + red(b) + red(c) + red(d);
        const int g = green(a) + green(b) + green(c) + green(d);
        const int bl = blue(a) + blue(b) + blue(c) + blue(d);
        u[x / 2] = clampByte((kUR * r + kUG * g + kUB * bl + kCOffset) >> 17);
        v[x / 2] = clampByte((kVR * r + kVG * g + kVB * bl + kCOffset) >> 17);
    }
}

#ifdef PICTURE_AVX2
// Two 16-bit coefficients for the (low, high) lanes of each 32-bit pixel.
PICTURE_AVX2_FN inline __m256i pair(int low, int high)
{
    return _mm256_set1_epi32(int((uint32_t(uint16_t(high)) << 16) | uint16_t(low)));
}

// Luma of eight pixels, as eight 32-bit values in order.
PICTURE_AVX2_FN inline __m256i luma8(__m256i br, __m256i ga)
{
    const __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(br, pair(kYB, kYR)), _mm256_madd_epi16(ga, pair(kYG, 0)));
    return _mm256_srai_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(kYOffset)), 15);
}

PICTURE_AVX2_FN inline void storeBytes16(uint8_t* out, __m256i a, __m256i b)
{
    const __m128i a16 = _mm_packs_epi32(_mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1));
    const __m128i b16 = _mm_packs_epi32(_mm256_castsi256_si128(b), _mm256_extracti128_si256(b, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(a16, b16));
}

PICTURE_AVX2_FN inline void storeBytes8(uint8_t* out, __m256i a)
{
    const __m128i a16 = _mm_packs_epi32(_mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(a16, a16));
}

// One chroma plane's eight samples from the vertical sums of pixels 0-7 and 8-15.
PICTURE_AVX2_FN inline __m256i chroma8(__m256i brA, __m256i gaA, __m256i brB, __m256i gaB, int kr, int kg, int kb)
{
    const __m256i cbr = pair(kb, kr), cg = pair(kg, 0);
    const __m256i a = _mm256_add_epi32(_mm256_madd_epi16(brA, cbr), _mm256_madd_epi16(gaA, cg));
    const __m256i b = _mm256_add_epi32(_mm256_madd_epi16(brB, cbr), _mm256_madd_epi16(gaB, cg));
    // Neighbours summed: samples 0 1 4 5 | 2 3 6 7, put back in order.
    const __m256i sums = _mm256_permutevar8x32_epi32(_mm256_hadd_epi32(a, b),
                                                     _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
    return _mm256_srai_epi32(_mm256_add_epi32(sums, _mm256_set1_epi32(kCOffset)), 17);
}

// The columns of whole blocks of sixteen; returns where the portable loop takes over.
PICTURE_AVX2_FN int convertRowPairAvx2(const uint32_t* top, const uint32_t* bottom, int width, uint8_t* y0, uint8_t* y1,
                                       uint8_t* u, uint8_t* v)
{
    const __m256i low = _mm256_set1_epi32(0x00ff00ff);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m256i t0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + x));
        const __m256i t1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + x + 8));
        const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + x));
        const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + x + 8));
        // Blue and red, green and alpha, each in a 16-bit lane of its pixel.
        const __m256i tbr0 = _mm256_and_si256(t0, low), tga0 = _mm256_and_si256(_mm256_srli_epi32(t0, 8), low);
        const __m256i tbr1 = _mm256_and_si256(t1, low), tga1 = _mm256_and_si256(_mm256_srli_epi32(t1, 8), low);
        const __m256i bbr0 = _mm256_and_si256(b0, low), bga0 = _mm256_and_si256(_mm256_srli_epi32(b0, 8), low);
        const __m256i bbr1 = _mm256_and_si256(b1, low), bga1 = _mm256_and_si256(_mm256_srli_epi32(b1, 8), low);
        storeBytes16(y0 + x, luma8(tbr0, tga0), luma8(tbr1, tga1));
        storeBytes16(y1 + x, luma8(bbr0, bga0), luma8(bbr1, bga1));
        const __m256i br0 = _mm256_add_epi16(tbr0, bbr0), ga0 = _mm256_add_epi16(tga0, bga0);
        const __m256i br1 = _mm256_add_epi16(tbr1, bbr1), ga1 = _mm256_add_epi16(tga1, bga1);
        storeBytes8(u + x / 2, chroma8(br0, ga0, br1, ga1, kUR, kUG, kUB));
        storeBytes8(v + x / 2, chroma8(br0, ga0, br1, ga1, kVR, kVG, kVB));
    }
    return x;
}

#endif

} // namespace

void convertToYuv420(const uint8_t* pixels, ptrdiff_t stride, int width, int height, const Yuv420Planes& out)
{
    if (!pixels || width <= 0 || height <= 0)
        return;
#ifdef PICTURE_AVX2
    const bool vectors = picture::detail::useAvx2();
#endif
    for (int row = 0; row < height; row += 2) {
        const bool twoRows = row + 1 < height;
        const auto* top = reinterpret_cast<const uint32_t*>(pixels + stride * row);
        const auto* bottom = twoRows ? reinterpret_cast<const uint32_t*>(pixels + stride * (row + 1)) : top;
        uint8_t* y0 = out.y + out.yStride * row;
        uint8_t* y1 = twoRows ? y0 + out.yStride : y0;
        uint8_t* u = out.u + out.uStride * (row / 2);
        uint8_t* v = out.v + out.vStride * (row / 2);
        int x = 0;
#ifdef PICTURE_AVX2
        // A lone last row would write its luma twice over the same line: the portable loop takes it.
        if (twoRows && vectors)
            x = convertRowPairAvx2(top, bottom, width, y0, y1, u, v);
#endif
        convertRowsPortable(top, bottom, twoRows, x, width, y0, y1, u, v);
    }
}

} // namespace corvix
