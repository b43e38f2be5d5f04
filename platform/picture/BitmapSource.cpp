#include "picture/BitmapSource.h"

#include <algorithm>
#include <cstring>

namespace picture::detail {

BitmapSource::BitmapSource(const QImage& image)
{
    const QImage img = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_width = img.width();
    m_height = img.height();
    PixelLevel& base = m_levels[0];
    base.width = m_width;
    base.height = m_height;
    base.pixels.resize(size_t(m_width) * size_t(m_height));
    for (int y = 0; y < m_height; ++y)
        std::memcpy(base.pixels.data() + size_t(y) * m_width, img.constScanLine(y), size_t(m_width) * 4);
    std::call_once(m_made[0], [] {});
    uint32_t alphaAll = 0xff000000u;
    for (uint32_t p : base.pixels)
        alphaAll &= p;
    m_opaque = alphaAll == 0xff000000u;
    int w = m_width, h = m_height;
    while (m_levelCount < maxLevels && (w > 1 || h > 1)) {
        w = (w + 1) / 2;
        h = (h + 1) / 2;
        ++m_levelCount;
    }
}

namespace {

// Average of four premultiplied pixels, channel by channel.
inline uint32_t average4(uint32_t p, uint32_t q, uint32_t r, uint32_t s)
{
    const uint32_t rb = ((p & 0xff00ff) + (q & 0xff00ff) + (r & 0xff00ff) + (s & 0xff00ff) + 0x20002) >> 2;
    const uint32_t ag = (((p >> 8) & 0xff00ff) + ((q >> 8) & 0xff00ff) + ((r >> 8) & 0xff00ff) + ((s >> 8) & 0xff00ff)
                         + 0x20002) >> 2;
    return (rb & 0xff00ff) | ((ag & 0xff00ff) << 8);
}

} // namespace

const PixelLevel& BitmapSource::level(int k) const
{
    k = std::clamp(k, 0, m_levelCount - 1);
    std::call_once(m_made[k], [this, k] {
        const PixelLevel& src = level(k - 1);
        PixelLevel& dst = m_levels[k];
        dst.width = (src.width + 1) / 2;
        dst.height = (src.height + 1) / 2;
        dst.pixels.resize(size_t(dst.width) * size_t(dst.height));
        for (int y = 0; y < dst.height; ++y) {
            const uint32_t* r0 = src.pixels.data() + size_t(std::min(2 * y, src.height - 1)) * src.width;
            const uint32_t* r1 = src.pixels.data() + size_t(std::min(2 * y + 1, src.height - 1)) * src.width;
            uint32_t* out = dst.pixels.data() + size_t(y) * dst.width;
            for (int x = 0; x < dst.width; ++x) {
                const int x0 = std::min(2 * x, src.width - 1), x1 = std::min(2 * x + 1, src.width - 1);
                out[x] = average4(r0[x0], r0[x1], r1[x0], r1[x1]);
            }
        }
    });
    return m_levels[k];
}

} // namespace picture::detail
