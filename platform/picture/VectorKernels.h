#pragma once
// Hand-written AVX2 and AVX-512 versions of the hottest rows, picked at run time. Each gives the
// pixels of its portable loop; the portable row finishes what is left after the last whole vector.
#include "picture/Kernels.h"
#include "picture/PixelMath.h"

#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__)
#define PICTURE_AVX2 1
#define PICTURE_AVX2_FN __attribute__((target("avx2")))
#define PICTURE_AVX512_FN __attribute__((target("avx512f,avx512bw")))
#endif

namespace picture::detail {

// AVX2 kernels are to be used (the processor has them and the portable loops are not asked for).
bool useAvx2();
// AVX-512 kernels are to be used (only in the automatic choice).
bool useAvx512();

#ifdef PICTURE_AVX2
// next, when set, is the source row wanted after this one: it is fetched into cache along the way.
PICTURE_AVX2_FN void lerpColumnsAvx2(const uint32_t* __restrict src, const uint32_t* next, const ColumnTaps& taps,
                                     uint32_t* __restrict out, int n);
PICTURE_AVX512_FN void lerpColumnsAvx512(const uint32_t* __restrict src, const uint32_t* next, const ColumnTaps& taps,
                                         uint32_t* __restrict out, int n);
// out = lerp(top, bottom, w) & mask; with keepOutside, out keeps its own pixels where mask is 0.
PICTURE_AVX2_FN void lerpRowsAvx2(const uint32_t* __restrict top, const uint32_t* __restrict bottom, uint32_t w,
                                  const uint32_t* __restrict mask, uint32_t* __restrict out, int n, bool keepOutside);
PICTURE_AVX512_FN void lerpRowsAvx512(const uint32_t* __restrict top, const uint32_t* __restrict bottom, uint32_t w,
                                      const uint32_t* __restrict mask, uint32_t* __restrict out, int n,
                                      bool keepOutside);
// dst = src faded to alpha / 255 (255: as it is) over dst.
PICTURE_AVX2_FN void sourceOverRowAvx2(const uint32_t* __restrict src, uint32_t* __restrict dst, int n, uint32_t alpha);
PICTURE_AVX512_FN void sourceOverRowAvx512(const uint32_t* __restrict src, uint32_t* __restrict dst, int n,
                                           uint32_t alpha);
PICTURE_AVX2_FN void lumaRowAvx2(const uint32_t* __restrict p, int32_t* __restrict l, int n);
PICTURE_AVX512_FN void lumaRowAvx512(const uint32_t* __restrict p, int32_t* __restrict l, int n);
// above = the luma of p; sums = below + 2 centre + above.
PICTURE_AVX2_FN void lumaSumsAvx2(const uint32_t* __restrict p, const int32_t* __restrict below,
                                  const int32_t* __restrict centre, int32_t* __restrict above, int32_t* __restrict sums,
                                  int n);
PICTURE_AVX512_FN void lumaSumsAvx512(const uint32_t* __restrict p, const int32_t* __restrict below,
                                      const int32_t* __restrict centre, int32_t* __restrict above,
                                      int32_t* __restrict sums, int n);
PICTURE_AVX2_FN void sharpenRowAvx2(const uint32_t* __restrict in, const int32_t* __restrict lc,
                                    const int32_t* __restrict vs, uint32_t* __restrict out, int n, float scale);
PICTURE_AVX512_FN void sharpenRowAvx512(const uint32_t* __restrict in, const int32_t* __restrict lc,
                                        const int32_t* __restrict vs, uint32_t* __restrict out, int n, float scale);
PICTURE_AVX2_FN void colorControlsRowAvx2(uint32_t* __restrict p, int n, ColourFixed f);
PICTURE_AVX512_FN void colorControlsRowAvx512(uint32_t* __restrict p, int n, ColourFixed f);
#endif

} // namespace picture::detail
