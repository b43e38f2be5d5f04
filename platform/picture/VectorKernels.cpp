/*
 * Filters whole rows of premultiplied 32-bit pixels with AVX2 (eight at a time) or AVX-512
 * (sixteen): resampling, source-over, luma, sharpening and colour controls. The kernels don't
 * check the processor themselves, so useAvx512 or useAvx2 has to have returned true before one is
 * called; both combine a CPU flag set at start-up with one process-wide preference. Pixels left
 * over at the end of a row go through the portable arithmetic of PixelMath.h, so a change to a
 * formula must be made there and in both vector widths. Sharpening needs the luma kernels to run
 * first, as it reads a luma row and the vertical sums they write.
 */
#include "picture/VectorKernels.h"

#include <atomic>

#ifdef PICTURE_AVX2
// GCC 12 takes the AVX-512 intrinsics' deliberately undefined lanes for uninitialised values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
// The target attribute lets these helpers use AVX2 instructions while the rest of the program is
// built for a plainer processor. They must be inlined, which works only inside functions whose own
// target includes AVX2.
#define PICTURE_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline
// Byte and 16-bit lane operations such as mullo_epi16 and shuffle_epi8 on 512-bit registers belong
// to avx512bw, not avx512f, so both features are named here and both are tested in hasAvx512.
#define PICTURE_AVX512_INLINE __attribute__((target("avx512f,avx512bw"), always_inline)) inline
#endif

namespace picture::detail {

namespace {
// Read afresh by each useAvx2 or useAvx512 call, so a change affects the next choice of kernel and
// not a row already under way. It is atomic because several threads may be rendering while another
// one sets it.
std::atomic<VectorKernels> vectorsWanted{VectorKernels::Automatic};
} // namespace

#ifdef PICTURE_AVX2
// Runs during static initialisation, hence the explicit init.
const bool hasAvx2 = [] {
    // The compiler's CPU feature table may still be empty while static objects are being
    // constructed; without this call the query below could answer no on a capable processor.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

// Must stay below hasAvx2: objects in one file are initialised in order, so the __builtin_cpu_init
// call made there has already filled the feature table by now.
const bool hasAvx512 = __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0;

// Each loop takes the widest kernel it has: AVX-512 first (Automatic only), then AVX2.
bool useAvx2()
{
    // Every setting other than Portable permits AVX2, whereas useAvx512 insists on Automatic.
    // Relaxed order is enough since the setting guards no other data.
    return hasAvx2 && vectorsWanted.load(std::memory_order_relaxed) != VectorKernels::Portable;
}

// lerpPixel on eight pixels. Each product p (256 - w) + q w fits a 16-bit lane, so blue/red and
// green/alpha are blended in 16-bit lanes with one multiply each (32-bit multiplies are slow).
// w2 holds each pixel's weight in both of its 16-bit lanes, iw2 = 256 - w2.
PICTURE_AVX2_INLINE __m256i lerp8(__m256i p, __m256i q, __m256i w2, __m256i iw2)
{
    // Selects blue and red, the even bytes of a pixel, leaving each alone in a 16-bit lane with
    // room for its product. The largest sum is 255 * 256 = 65280, so nothing wraps.
    const __m256i lowBytes = _mm256_set1_epi32(0x00ff00ff);
    const __m256i rb = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(p, lowBytes), iw2),
                                                          _mm256_mullo_epi16(_mm256_and_si256(q, lowBytes), w2)),
                                         8);
    // Shifting right by 8 brings green and alpha down into the 16-bit lanes. Their blended result
    // isn't shifted back: its high byte already sits where green and alpha belong, and the andnot
    // below drops the fraction. For example, 100 and 200 with weight 64 give 100 * 192 + 200 * 64
    // = 32000, whose high byte is 125.
    const __m256i ag = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(p, 8), iw2),
                                        _mm256_mullo_epi16(_mm256_srli_epi16(q, 8), w2));
    return _mm256_or_si256(rb, _mm256_andnot_si256(lowBytes, ag));
}

// next, when set, is the source row wanted after this one: it is fetched into cache along the way, as
// the hardware prefetcher stops at page ends and rows are about a page long.
PICTURE_AVX2_FN void lerpColumnsAvx2(const uint32_t* __restrict src, const uint32_t* next, const ColumnTaps& taps,
                                     uint32_t* __restrict out, int n)
{
    // Same pixels seen as int, the element type _mm256_setr_epi32 takes in the fallback branch.
    const auto* base = reinterpret_cast<const int*>(src);
    // Weights run from 0 to 256, not 255, so that 256 yields the second tap exactly and 0 the
    // first.
    const __m256i full = _mm256_set1_epi16(256);
    const __m256i seven = _mm256_set1_epi32(7);
    int i = 0;
    for (int b = 0; i + 8 <= n; ++b, i += 8) {
        const __m256i idx0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(taps.i0 + i));
        const __m256i idx1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(taps.i1 + i));
        __m256i p, q;
        // A nonzero window promises that all sixteen taps of the block lie within that many pixels
        // of base. The whole run is loaded whichever taps are used, so base + window must not pass
        // the end of readable source.
        if (taps.window[b] != 0) {
            const __m256i first = _mm256_set1_epi32(taps.base[b]);
            // Tap positions relative to the start of the run, which are what the permutes below
            // take as indices.
            const __m256i r0 = _mm256_sub_epi32(idx0, first), r1 = _mm256_sub_epi32(idx1, first);
            const __m256i s0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + taps.base[b]));
            // Only a hint that has no effect on the result. It assumes that the following row is
            // sampled at the same columns, which holds when the same taps are used for it.
            if (next)
                _mm_prefetch(reinterpret_cast<const char*>(next + taps.base[b]), _MM_HINT_T0);
            p = _mm256_permutevar8x32_epi32(s0, r0);
            q = _mm256_permutevar8x32_epi32(s0, r1);
            // permutevar8x32 looks at the low three bits of an index only, so both halves of the
            // run are permuted with the same indices and the comparison picks the right one. With
            // base 18 and a tap at 28 the index is 10: its low bits are 2, giving pixel 20 from s0
            // and pixel 28 from s1, and 10 > 7 selects the latter.
            if (taps.window[b] == 16) {
                const __m256i s1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + taps.base[b] + 8));
                p = _mm256_blendv_epi8(p, _mm256_permutevar8x32_epi32(s1, r0), _mm256_cmpgt_epi32(r0, seven));
                q = _mm256_blendv_epi8(q, _mm256_permutevar8x32_epi32(s1, r1), _mm256_cmpgt_epi32(r1, seven));
            }
        } else {
            // Plain loads: a gather instruction is far slower on processors with the gather mitigation.
            const int32_t* a = taps.i0 + i;
            const int32_t* c = taps.i1 + i;
            p = _mm256_setr_epi32(base[a[0]], base[a[1]], base[a[2]], base[a[3]], base[a[4]], base[a[5]], base[a[6]],
                                  base[a[7]]);
            q = _mm256_setr_epi32(base[c[0]], base[c[1]], base[c[2]], base[c[3]], base[c[4]], base[c[5]], base[c[6]],
                                  base[c[7]]);
        }
        const __m256i w1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(taps.w + i));
        // Copies the weight into the upper 16 bits too, because lerp8 multiplies two channels per
        // pixel, each in its own 16-bit lane.
        const __m256i w2 = _mm256_or_si256(w1, _mm256_slli_epi32(w1, 16));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), lerp8(p, q, w2, _mm256_sub_epi16(full, w2)));
    }
    // At most seven outputs remain. They read single taps and not a run, so they need no window
    // entry.
    for (; i < n; ++i)
        out[i] = lerpPixel(src[taps.i0[i]], src[taps.i1[i]], taps.w[i]);
}

// Blends two rows with one weight w (0 to 256) for the whole row, then applies a per-pixel mask of
// all ones or all zeros. Where the mask is zero, keepOutside leaves the old pixel of out in place;
// otherwise that pixel becomes transparent black. out must not overlap the inputs, as the
// __restrict qualifiers promise.
PICTURE_AVX2_FN void lerpRowsAvx2(const uint32_t* __restrict top, const uint32_t* __restrict bottom, uint32_t w,
                                  const uint32_t* __restrict mask, uint32_t* __restrict out, int n, bool keepOutside)
{
    const __m256i w2 = _mm256_set1_epi16(short(w)), iw2 = _mm256_set1_epi16(short(256 - w));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + i));
        const __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + i));
        const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask + i));
        __m256i v = _mm256_and_si256(lerp8(p, q, w2, iw2), m);
        // out is loaded only when its old content matters; without keepOutside the row may hold
        // anything beforehand.
        if (keepOutside)
            v = _mm256_or_si256(v,
                                _mm256_andnot_si256(m, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + i))));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), v);
    }
    for (; i < n; ++i) {
        const uint32_t v = lerpPixel(top[i], bottom[i], w) & mask[i];
        out[i] = keepOutside ? v | (out[i] & ~mask[i]) : v;
    }
}
// Each channel times its 16-bit lane's factor / 255, rounded: the arithmetic of byteMul.
PICTURE_AVX2_INLINE __m256i byteMul8(__m256i v, __m256i factor)
{
    // Dividing by 255 is done as (t + (t >> 8) + 128) >> 8. The largest case, 255 * 255 = 65025,
    // grows to 65025 + 254 + 128 = 65407 and still fits an unsigned 16-bit lane. For 200 times 128
    // the steps are 25600, 25828, then 100, where the exact quotient is 100.39.
    const __m256i lowBytes = _mm256_set1_epi32(0x00ff00ff), half = _mm256_set1_epi16(0x80);
    __m256i rb = _mm256_mullo_epi16(_mm256_and_si256(v, lowBytes), factor);
    rb = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(rb, _mm256_srli_epi16(rb, 8)), half), 8);
    __m256i ag = _mm256_mullo_epi16(_mm256_srli_epi16(v, 8), factor);
    ag = _mm256_add_epi16(_mm256_add_epi16(ag, _mm256_srli_epi16(ag, 8)), half);
    return _mm256_or_si256(rb, _mm256_andnot_si256(lowBytes, ag));
}

// Composites src over dst in place: the faded source plus dst times (255 - source alpha) / 255.
// alpha is an extra opacity from 0 to 255 for the whole row. Source 0x80800000 over 0xff0000ff at
// full opacity scales dst by 127 to 0x7f00007f, and the sum is 0xff80007f.
PICTURE_AVX2_FN void sourceOverRowAvx2(const uint32_t* __restrict src, uint32_t* __restrict dst, int n, uint32_t alpha)
{
    const __m256i fade = _mm256_set1_epi16(short(alpha)), full = _mm256_set1_epi32(0x00ff00ff);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        // The fade has to come before the alpha is read below, since the background must show
        // through in proportion to the faded alpha. At 255 the multiplication would change
        // nothing, so it is skipped.
        if (alpha < 255)
            sv = byteMul8(sv, fade);
        // 255 - alpha of each pixel, in both 16-bit lanes of it.
        const __m256i a = _mm256_srli_epi32(sv, 24);
        const __m256i inverse = _mm256_sub_epi16(full, _mm256_or_si256(a, _mm256_slli_epi32(a, 16)));
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        // A plain 32-bit add serves four byte channels because none can carry: a premultiplied
        // source channel is at most a, and the scaled background is at most 255 - a. A source with
        // colour above its alpha would spill into the next channel.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_add_epi32(sv, byteMul8(dv, inverse)));
    }
    for (; i < n; ++i) {
        const uint32_t sp = alpha < 255 ? byteMul(src[i], alpha) : src[i];
        dst[i] = sp + byteMul(dst[i], 255u - (sp >> 24));
    }
}

// The resampling loops again with sixteen lanes, where the processor has them.
PICTURE_AVX512_INLINE __m512i lerp16(__m512i p, __m512i q, __m512i w2, __m512i iw2)
{
    // Same lane layout and arithmetic as lerp8; the two must stay in step or the result would
    // depend on the processor.
    const __m512i lowBytes = _mm512_set1_epi32(0x00ff00ff);
    const __m512i rb = _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(_mm512_and_si512(p, lowBytes), iw2),
                                                          _mm512_mullo_epi16(_mm512_and_si512(q, lowBytes), w2)),
                                         8);
    const __m512i ag = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_srli_epi16(p, 8), iw2),
                                        _mm512_mullo_epi16(_mm512_srli_epi16(q, 8), w2));
    return _mm512_or_si512(rb, _mm512_andnot_si512(lowBytes, ag));
}

// Uses the tables for blocks of sixteen, base16 and window16, which are indexed separately from
// the blocks of eight. As in the AVX2 loop, the full run of 16 or 32 pixels is read from base16,
// so all of it must be readable.
PICTURE_AVX512_FN void lerpColumnsAvx512(const uint32_t* __restrict src, const uint32_t* next, const ColumnTaps& taps,
                                         uint32_t* __restrict out, int n)
{
    const __m512i full = _mm512_set1_epi16(256);
    int i = 0;
    for (int b = 0; i + 16 <= n; ++b, i += 16) {
        // Taps too spread out for a run are handled one pixel at a time. The block counter b still
        // advances through the continue, keeping the tables aligned with i.
        if (taps.window16[b] == 0) {
            for (int j = i; j < i + 16; ++j)
                out[j] = lerpPixel(src[taps.i0[j]], src[taps.i1[j]], taps.w[j]);
            continue;
        }
        const __m512i first = _mm512_set1_epi32(taps.base16[b]);
        const __m512i r0 = _mm512_sub_epi32(_mm512_loadu_si512(taps.i0 + i), first);
        const __m512i r1 = _mm512_sub_epi32(_mm512_loadu_si512(taps.i1 + i), first);
        const __m512i s0 = _mm512_loadu_si512(src + taps.base16[b]);
        __m512i p, q;
        if (taps.window16[b] == 16) {
            // The mask 0xffff keeps all sixteen lanes, so this is an ordinary permute of the
            // single loaded run.
            p = _mm512_maskz_permutexvar_epi32(0xffff, r0, s0);
            q = _mm512_maskz_permutexvar_epi32(0xffff, r1, s0);
        } else {
            const __m512i s1 = _mm512_loadu_si512(src + taps.base16[b] + 16);
            // With two source registers, bit 4 of the index chooses between s0 and s1 and the low
            // four bits choose the pixel, so no comparison and blend is needed here. Index 20
            // takes element 4 of s1, which is the pixel at base16 + 20.
            p = _mm512_permutex2var_epi32(s0, r0, s1);
            q = _mm512_permutex2var_epi32(s0, r1, s1);
        }
        if (next)
            _mm_prefetch(reinterpret_cast<const char*>(next + taps.base16[b]), _MM_HINT_T0);
        const __m512i w1 = _mm512_loadu_si512(taps.w + i);
        const __m512i w2 = _mm512_or_si512(w1, _mm512_slli_epi32(w1, 16));
        _mm512_storeu_si512(out + i, lerp16(p, q, w2, _mm512_sub_epi16(full, w2)));
    }
    for (; i < n; ++i)
        out[i] = lerpPixel(src[taps.i0[i]], src[taps.i1[i]], taps.w[i]);
}

// Sixteen-lane counterpart of lerpRowsAvx2, with the same rules for the weight, the mask and
// keepOutside.
PICTURE_AVX512_FN void lerpRowsAvx512(const uint32_t* __restrict top, const uint32_t* __restrict bottom, uint32_t w,
                                      const uint32_t* __restrict mask, uint32_t* __restrict out, int n,
                                      bool keepOutside)
{
    const __m512i w2 = _mm512_set1_epi16(short(w)), iw2 = _mm512_set1_epi16(short(256 - w));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m512i m = _mm512_loadu_si512(mask + i);
        __m512i v = _mm512_and_si512(lerp16(_mm512_loadu_si512(top + i), _mm512_loadu_si512(bottom + i), w2, iw2), m);
        if (keepOutside)
            v = _mm512_or_si512(v, _mm512_andnot_si512(m, _mm512_loadu_si512(out + i)));
        _mm512_storeu_si512(out + i, v);
    }
    // Up to fifteen pixels can end up here, finished with the scalar form of the same blend and
    // mask.
    for (; i < n; ++i) {
        const uint32_t v = lerpPixel(top[i], bottom[i], w) & mask[i];
        out[i] = keepOutside ? v | (out[i] & ~mask[i]) : v;
    }
}

PICTURE_AVX512_INLINE __m512i byteMul16(__m512i v, __m512i factor)
{
    // The steps and the 16-bit bounds are those of byteMul8. The high byte of each green/alpha
    // lane is already in its final place, so only the blue/red half is shifted down.
    const __m512i lowBytes = _mm512_set1_epi32(0x00ff00ff), half = _mm512_set1_epi16(0x80);
    __m512i rb = _mm512_mullo_epi16(_mm512_and_si512(v, lowBytes), factor);
    rb = _mm512_srli_epi16(_mm512_add_epi16(_mm512_add_epi16(rb, _mm512_srli_epi16(rb, 8)), half), 8);
    __m512i ag = _mm512_mullo_epi16(_mm512_srli_epi16(v, 8), factor);
    ag = _mm512_add_epi16(_mm512_add_epi16(ag, _mm512_srli_epi16(ag, 8)), half);
    return _mm512_or_si512(rb, _mm512_andnot_si512(lowBytes, ag));
}

// Follows sourceOverRowAvx2 step for step and shares its need for a premultiplied source, since
// the final add would otherwise carry between channels.
PICTURE_AVX512_FN void sourceOverRowAvx512(const uint32_t* __restrict src, uint32_t* __restrict dst, int n,
                                           uint32_t alpha)
{
    const __m512i fade = _mm512_set1_epi16(short(alpha)), full = _mm512_set1_epi32(0x00ff00ff);
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        __m512i sv = _mm512_loadu_si512(src + i);
        if (alpha < 255)
            sv = byteMul16(sv, fade);
        const __m512i a = _mm512_srli_epi32(sv, 24);
        // Each 16-bit lane of full holds 255, so subtracting the doubled alpha gives the
        // background factor for both channels that share a 32-bit lane pair.
        const __m512i inverse = _mm512_sub_epi16(full, _mm512_or_si512(a, _mm512_slli_epi32(a, 16)));
        _mm512_storeu_si512(dst + i, _mm512_add_epi32(sv, byteMul16(_mm512_loadu_si512(dst + i), inverse)));
    }
    // Hands the last one to fifteen pixels to the AVX2 row, which may still do eight of them at
    // once. src has not been modified by the fade, so alpha is passed on unchanged.
    if (i < n)
        sourceOverRowAvx2(src + i, dst + i, n - i, alpha);
}

bool useAvx512()
{
    // Any explicit choice other than Automatic turns this off, even on a processor that has the
    // instructions.
    return hasAvx512 && vectorsWanted.load(std::memory_order_relaxed) == VectorKernels::Automatic;
}
#else
// Without AVX2 support in the build, both queries still exist and answer false, so callers can ask
// without conditional code of their own.
bool useAvx2()
{
    return false;
}

bool useAvx512()
{
    return false;
}
#endif

#ifdef PICTURE_AVX2
// Luma of eight pixels with the weights of lumaRow, in pixel order.
PICTURE_AVX2_INLINE __m256i luma8(__m256i v)
{
    const __m256i zero = _mm256_setzero_si256();
    // In memory order the bytes of a pixel are blue, green, red, alpha, and the weights follow
    // that order with alpha ignored. They add up to 1024, so results are luma times 1024: white
    // gives 255 * 1024 = 261120.
    const __m256i weights = _mm256_setr_epi16(73, 733, 218, 0, 73, 733, 218, 0, 73, 733, 218, 0, 73, 733, 218, 0);
    // unpack and hadd both work within 128-bit halves, and their reorderings cancel out: the low
    // unpack holds pixels 0, 1 and 4, 5, the high one 2, 3 and 6, 7, and hadd joins them as 0 to
    // 7.
    return _mm256_hadd_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi8(v, zero), weights),
                             _mm256_madd_epi16(_mm256_unpackhi_epi8(v, zero), weights));
}

// Writes one luma value per pixel, n in all. The portable lumaRow takes the rest and is simply
// given a count of zero when n is a multiple of eight.
PICTURE_AVX2_FN void lumaRowAvx2(const uint32_t* __restrict p, int32_t* __restrict l, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(l + i),
                            luma8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i))));
    lumaRow(p + i, l + i, n - i);
}

// above = the luma of p; sums = below + 2 centre + above.
PICTURE_AVX2_FN void lumaSumsAvx2(const uint32_t* __restrict p, const int32_t* __restrict below,
                                  const int32_t* __restrict centre, int32_t* __restrict above, int32_t* __restrict sums,
                                  int n)
{
    // One pass both computes the luma of a new row and forms the vertical [1 2 1] sums with two
    // rows computed earlier. The new luma is kept in above, so it can serve as a centre or below
    // row later without being computed again.
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i l = luma8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(above + i), l);
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(centre + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(below + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + i),
                            _mm256_add_epi32(_mm256_add_epi32(b, l), _mm256_add_epi32(c, c)));
    }
    // The order matters: columnSums reads the tail of above, which lumaRow has only just filled.
    lumaRow(p + i, above + i, n - i);
    columnSums(below + i, centre + i, above + i, sums + i, n - i);
}

PICTURE_AVX2_INLINE __m256i clampTo(__m256i x, __m256i low, __m256i high)
{
    // The lower bound is applied first, so low must not exceed high. With bounds 0 and alpha, a
    // fully transparent pixel ends with zero colour.
    return _mm256_min_epi32(_mm256_max_epi32(x, low), high);
}

// One channel of eight pixels: the sum of four products of (lo, hi) with c, rounded, within [0, a].
PICTURE_AVX2_INLINE __m256i fixedChannel(__m256i lo, __m256i hi, __m256i c, __m256i half, __m128i count, __m256i zero,
                                         __m256i a)
{
    // madd yields blue + green and red + alpha partial sums as 32-bit values, and hadd joins the
    // two of each pixel, in pixel order as in luma8.
    const __m256i sum = _mm256_hadd_epi32(_mm256_madd_epi16(lo, c), _mm256_madd_epi16(hi, c));
    // Adding half before the arithmetic shift rounds to nearest. A sum of 1000 with shift 8
    // becomes (1000 + 128) >> 8 = 4, and an alpha of 3 would then cut it to 3. Negative sums stay
    // negative through the shift and are raised to zero.
    return clampTo(_mm256_sra_epi32(_mm256_add_epi32(sum, half), count), zero, a);
}

// sharpenPixel on eight pixels.
PICTURE_AVX2_FN void sharpenRowAvx2(const uint32_t* __restrict in, const int32_t* __restrict lc,
                                    const int32_t* __restrict vs, uint32_t* __restrict out, int n, float scale)
{
    // vs must hold n + 2 sums: output i uses vs[i], vs[i + 1] and vs[i + 2], so vs[i + 1] belongs
    // to the same column as lc[i]. Callers therefore supply one extra column on each side.
    const __m256i zero = _mm256_setzero_si256(), bytes = _mm256_set1_epi32(0xff);
    const __m256i alpha = _mm256_set1_epi32(int(0xff000000u)), offset = _mm256_set1_epi32(1024);
    const __m256 scales = _mm256_set1_ps(scale), half = _mm256_set1_ps(0.5f);
    const __m256 low = _mm256_set1_ps(-512.0f), high = _mm256_set1_ps(512.0f), shift = _mm256_set1_ps(1024.0f);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lc + i));
        const __m256i s0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(vs + i));
        const __m256i s1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(vs + i + 1));
        const __m256i s2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(vs + i + 2));
        // Sixteen times the centre minus the [1 2 1] sum across, whose weights also total sixteen,
        // so a flat area gives exactly zero. With luma up to 261120 the difference stays within
        // 4177920, below 2^24, and converts to float without loss.
        const __m256i detail = _mm256_sub_epi32(_mm256_slli_epi32(c, 4),
                                                _mm256_add_epi32(_mm256_add_epi32(s0, s2), _mm256_add_epi32(s1, s1)));
        __m256 f = _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(detail), scales), half);
        f = _mm256_min_ps(_mm256_max_ps(f, low), high);
        // cvttps cuts towards zero, so the value is made positive first to turn that into a floor.
        // A change of -3.2 is -2.7 after adding a half; plain truncation would give -2, whereas
        // 1021.3 is cut to 1021 and yields -3.
        const __m256i d = _mm256_sub_epi32(_mm256_cvttps_epi32(_mm256_add_ps(f, shift)), offset);
        const __m256i a = _mm256_srli_epi32(v, 24);
        // One change d is added to red, green and blue alike. Limiting each to alpha keeps the
        // pixel premultiplied, which compositing relies on.
        const __m256i r = clampTo(_mm256_add_epi32(_mm256_and_si256(_mm256_srli_epi32(v, 16), bytes), d), zero, a);
        const __m256i g = clampTo(_mm256_add_epi32(_mm256_and_si256(_mm256_srli_epi32(v, 8), bytes), d), zero, a);
        const __m256i b = clampTo(_mm256_add_epi32(_mm256_and_si256(v, bytes), d), zero, a);
        const __m256i px = _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(v, alpha), _mm256_slli_epi32(r, 16)),
                                           _mm256_or_si256(_mm256_slli_epi32(g, 8), b));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), px);
    }
    for (; i < n; ++i)
        out[i] = sharpenPixel(in[i], lc[i], vs + i, scale);
}

// colorControlsRowFixed on eight pixels: each channel's sum of four products in 16-bit lanes.
PICTURE_AVX2_FN void colorControlsRowAvx2(uint32_t* __restrict p, int n, ColourFixed f)
{
    // Coefficients are used as signed 16-bit values, so each of them, including the sums with cc,
    // must lie between -32768 and 32767.
    const auto s16 = [](int32_t v) { return short(v); };
    // One set of four coefficients per output channel, in the blue, green, red, alpha order of the
    // unpacked pixel. The shared terms are the same in all three sets, and cc is added only to the
    // channel's own. The uint16_t casts stop a negative value from sign-extending over the lanes
    // above it: -2 must contribute 0xfffe and nothing more.
    const __m256i cr = _mm256_set1_epi64x(int64_t(uint16_t(s16(f.kb))) | int64_t(uint16_t(s16(f.kg))) << 16
                                          | int64_t(uint16_t(s16(f.kr + f.cc))) << 32
                                          | int64_t(uint16_t(s16(f.ka))) << 48);
    const __m256i cg = _mm256_set1_epi64x(int64_t(uint16_t(s16(f.kb))) | int64_t(uint16_t(s16(f.kg + f.cc))) << 16
                                          | int64_t(uint16_t(s16(f.kr))) << 32 | int64_t(uint16_t(s16(f.ka))) << 48);
    const __m256i cb = _mm256_set1_epi64x(int64_t(uint16_t(s16(f.kb + f.cc))) | int64_t(uint16_t(s16(f.kg))) << 16
                                          | int64_t(uint16_t(s16(f.kr))) << 32 | int64_t(uint16_t(s16(f.ka))) << 48);
    // Half of one unit in the fixed-point scale; shift must be at least 1 for this to be defined.
    // With shift 12, cc 4096 and the other terms zero, a channel of 100 gives (409600 + 2048) >>
    // 12 = 100, unchanged.
    const __m256i zero = _mm256_setzero_si256(), half = _mm256_set1_epi32(1 << (f.shift - 1));
    const __m256i alpha = _mm256_set1_epi32(int(0xff000000u));
    const __m128i count = _mm_cvtsi32_si128(f.shift);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        const __m256i lo = _mm256_unpacklo_epi8(v, zero), hi = _mm256_unpackhi_epi8(v, zero);
        const __m256i a = _mm256_srli_epi32(v, 24);
        const __m256i r = fixedChannel(lo, hi, cr, half, count, zero, a);
        const __m256i g = fixedChannel(lo, hi, cg, half, count, zero, a);
        const __m256i b = fixedChannel(lo, hi, cb, half, count, zero, a);
        const __m256i px = _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(v, alpha), _mm256_slli_epi32(r, 16)),
                                           _mm256_or_si256(_mm256_slli_epi32(g, 8), b));
        // The row is changed in place. All three channels were computed from the v loaded at the
        // top of the loop, so none sees another's new value.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), px);
    }
    colorControlsRowFixed(p + i, n - i, f);
}
#endif

#ifdef PICTURE_AVX2
// Sixteen-lane versions of the filters' integer steps. madd gives two partial sums per pixel, in
// the order unpack leaves them; one two-source permute per half gathers them back in pixel order.
PICTURE_AVX512_INLINE __m512i pairSums16(__m512i x, __m512i y)
{
    // Indices 0 to 15 refer to x and 16 to 31 to y. In each 128-bit lane x holds the partial sums
    // of pixels 0 and 1, y those of 2 and 3, so 0, 2, 16, 18 collect the first parts of four
    // successive pixels and the odd set their second parts. AVX-512 has no horizontal add that
    // would do this directly.
    const __m512i even = _mm512_setr_epi32(0, 2, 16, 18, 4, 6, 20, 22, 8, 10, 24, 26, 12, 14, 28, 30);
    const __m512i odd = _mm512_setr_epi32(1, 3, 17, 19, 5, 7, 21, 23, 9, 11, 25, 27, 13, 15, 29, 31);
    return _mm512_add_epi32(_mm512_permutex2var_epi32(x, even, y), _mm512_permutex2var_epi32(x, odd, y));
}

PICTURE_AVX512_INLINE __m512i luma16(__m512i v)
{
    const __m512i zero = _mm512_setzero_si512();
    // The four weights of luma8 packed into 64 bits, lowest lane first; the top lane stays zero so
    // that alpha adds nothing.
    const __m512i weights = _mm512_set1_epi64(73 | int64_t(733) << 16 | int64_t(218) << 32);
    return pairSums16(_mm512_madd_epi16(_mm512_unpacklo_epi8(v, zero), weights),
                      _mm512_madd_epi16(_mm512_unpackhi_epi8(v, zero), weights));
}

// Gives the same values as lumaRowAvx2, so rows made by either can be mixed in later sums.
PICTURE_AVX512_FN void lumaRowAvx512(const uint32_t* __restrict p, int32_t* __restrict l, int n)
{
    int i = 0;
    for (; i + 16 <= n; i += 16)
        _mm512_storeu_si512(l + i, luma16(_mm512_loadu_si512(p + i)));
    lumaRow(p + i, l + i, n - i);
}

PICTURE_AVX512_FN void lumaSumsAvx512(const uint32_t* __restrict p, const int32_t* __restrict below,
                                      const int32_t* __restrict centre, int32_t* __restrict above,
                                      int32_t* __restrict sums, int n)
{
    // Works as lumaSumsAvx2 does, including the tail, where above must be filled before the sums
    // are taken from it.
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m512i l = luma16(_mm512_loadu_si512(p + i));
        _mm512_storeu_si512(above + i, l);
        const __m512i c = _mm512_loadu_si512(centre + i);
        _mm512_storeu_si512(
            sums + i, _mm512_add_epi32(_mm512_add_epi32(_mm512_loadu_si512(below + i), l), _mm512_add_epi32(c, c)));
    }
    lumaRow(p + i, above + i, n - i);
    columnSums(below + i, centre + i, above + i, sums + i, n - i);
}

PICTURE_AVX512_INLINE __m512i fixedChannel16(__m512i lo, __m512i hi, __m512i c, __m512i half, __m128i count,
                                             __m512i zero, __m512i a)
{
    // The dot product is in pixel order after pairSums16, so it lines up with the alphas in a for
    // the final minimum.
    const __m512i sum = pairSums16(_mm512_madd_epi16(lo, c), _mm512_madd_epi16(hi, c));
    return _mm512_min_epi32(_mm512_max_epi32(_mm512_sra_epi32(_mm512_add_epi32(sum, half), count), zero), a);
}

// sharpenPixel on sixteen pixels. Adding d to a channel and keeping it within [0, alpha] is done on
// bytes: saturating add of d's positive part, saturating subtract of its negative part, then the
// minimum with alpha (channels start within [0, 255], so d may be cut to [-255, 255] first).
PICTURE_AVX512_FN void sharpenRowAvx512(const uint32_t* __restrict in, const int32_t* __restrict lc,
                                        const int32_t* __restrict vs, uint32_t* __restrict out, int n, float scale)
{
    // Like the AVX2 version this reads n + 2 values from vs. The floating-point steps up to d are
    // the same too; only applying d to the channels differs.
    const __m512i zero = _mm512_setzero_si512(), top = _mm512_set1_epi32(255), offset = _mm512_set1_epi32(1024);
    const __m512 scales = _mm512_set1_ps(scale), half = _mm512_set1_ps(0.5f);
    const __m512 low = _mm512_set1_ps(-512.0f), high = _mm512_set1_ps(512.0f), shift = _mm512_set1_ps(1024.0f);
    // Byte 0 of each pixel into its three colour bytes; the alpha byte into all four.
    // Shuffles index bytes within 128-bit lanes: pixel k of a lane starts at byte 4k; 0x80 gives 0.
    const __m512i colourIndex = _mm512_broadcast_i32x4(
        _mm_setr_epi32(int(0x80000000u), int(0x80040404u), int(0x80080808u), int(0x800c0c0cu)));
    // Repeats each pixel's alpha in all four of its bytes. The byte minimum then limits the
    // colours to alpha and leaves alpha itself as it was.
    const __m512i alphaIndex = _mm512_broadcast_i32x4(_mm_setr_epi32(0x03030303, 0x07070707, 0x0b0b0b0b, 0x0f0f0f0f));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m512i v = _mm512_loadu_si512(in + i);
        const __m512i c = _mm512_loadu_si512(lc + i);
        const __m512i s0 = _mm512_loadu_si512(vs + i), s1 = _mm512_loadu_si512(vs + i + 1),
                      s2 = _mm512_loadu_si512(vs + i + 2);
        const __m512i detail = _mm512_sub_epi32(_mm512_slli_epi32(c, 4),
                                                _mm512_add_epi32(_mm512_add_epi32(s0, s2), _mm512_add_epi32(s1, s1)));
        __m512 f = _mm512_add_ps(_mm512_mul_ps(_mm512_cvtepi32_ps(detail), scales), half);
        f = _mm512_min_ps(_mm512_max_ps(f, low), high);
        const __m512i d = _mm512_sub_epi32(_mm512_cvttps_epi32(_mm512_add_ps(f, shift)), offset);
        // At most one of up and down is nonzero for a pixel, and both are zero in the alpha byte.
        // The cut to 255 comes before the shuffle because only the lowest byte of each value is
        // copied.
        const __m512i up = _mm512_shuffle_epi8(_mm512_min_epi32(_mm512_max_epi32(d, zero), top), colourIndex);
        const __m512i down = _mm512_shuffle_epi8(
            _mm512_min_epi32(_mm512_max_epi32(_mm512_sub_epi32(zero, d), zero), top), colourIndex);
        // With d = 40 and alpha 120, a channel of 100 rises to 140 and is cut to 120 by the
        // minimum below. With d = -30, a channel of 20 saturates at 0 instead of wrapping around.
        const __m512i moved = _mm512_subs_epu8(_mm512_adds_epu8(v, up), down);
        _mm512_storeu_si512(out + i, _mm512_min_epu8(moved, _mm512_shuffle_epi8(v, alphaIndex)));
    }
    for (; i < n; ++i)
        out[i] = sharpenPixel(in[i], lc[i], vs + i, scale);
}

PICTURE_AVX512_FN void colorControlsRowAvx512(uint32_t* __restrict p, int n, ColourFixed f)
{
    const auto lanes = [](int32_t b, int32_t g, int32_t r, int32_t a) {
        // Packs signed coefficients as unsigned 16-bit fields, so a negative one cannot overwrite
        // its neighbours. The same 16-bit range applies as in colorControlsRowAvx2.
        return int64_t(uint16_t(b)) | int64_t(uint16_t(g)) << 16 | int64_t(uint16_t(r)) << 32
               | int64_t(uint16_t(a)) << 48;
    };
    const __m512i cr = _mm512_set1_epi64(lanes(f.kb, f.kg, f.kr + f.cc, f.ka));
    const __m512i cg = _mm512_set1_epi64(lanes(f.kb, f.kg + f.cc, f.kr, f.ka));
    const __m512i cb = _mm512_set1_epi64(lanes(f.kb + f.cc, f.kg, f.kr, f.ka));
    const __m512i zero = _mm512_setzero_si512(), half = _mm512_set1_epi32(1 << (f.shift - 1));
    const __m512i alpha = _mm512_set1_epi32(int(0xff000000u));
    const __m128i count = _mm_cvtsi32_si128(f.shift);
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m512i v = _mm512_loadu_si512(p + i);
        const __m512i lo = _mm512_unpacklo_epi8(v, zero), hi = _mm512_unpackhi_epi8(v, zero);
        const __m512i a = _mm512_srli_epi32(v, 24);
        const __m512i r = fixedChannel16(lo, hi, cr, half, count, zero, a);
        const __m512i g = fixedChannel16(lo, hi, cg, half, count, zero, a);
        const __m512i b = fixedChannel16(lo, hi, cb, half, count, zero, a);
        const __m512i px = _mm512_or_si512(_mm512_or_si512(_mm512_and_si512(v, alpha), _mm512_slli_epi32(r, 16)),
                                           _mm512_or_si512(_mm512_slli_epi32(g, 8), b));
        _mm512_storeu_si512(p + i, px);
    }
    // Up to fifteen pixels remain, and they use the same fixed-point coefficients in f, so there
    // is no visible seam near the row's end.
    colorControlsRowFixed(p + i, n - i, f);
}
#endif

// Applies to the whole process, not just the calling thread. It can only narrow the choice: a
// kernel the processor lacks stays off whatever is asked for.
void setVectorKernels(VectorKernels which)
{
    vectorsWanted.store(which, std::memory_order_relaxed);
}

bool hasVectorKernels()
{
#ifdef PICTURE_AVX2
    // Reports what the processor offers and ignores the current preference, so it stays true after
    // Portable has been chosen. useAvx2 is the call that takes both into account.
    return hasAvx2;
#else
    return false;
#endif
}

} // namespace picture::detail
