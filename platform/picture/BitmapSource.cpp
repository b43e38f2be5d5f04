/*
 * Presents a QImage as rows of 32-bit pixels plus a chain of halved copies. The constructor
 * settles the format, sets up level 0 and counts the levels; level() fills a smaller one from its
 * predecessor when first asked. The const methods write to mutable members only inside call_once,
 * which is what allows sharing between threads.
 */
#include "picture/BitmapSource.h"

#include <algorithm>
#include <cstring>

namespace picture::detail {

namespace {

// ANDs a whole row together, so a single alpha below 255 clears a bit in the result; the test then
// runs once per row. An image without pixels counts as opaque.
bool allOpaque(const QImage& image)
{
    const int w = image.width(), h = image.height();
    const uchar* bits = image.constBits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(bits + y * bytesPerLine);
        uint32_t alphaAll = 0xff000000u;
        for (int x = 0; x < w; ++x)
            alphaAll &= row[x];
        if (alphaAll != 0xff000000u) // most translucent bitmaps show it in their first rows
            return false;
    }
    return true;
}

} // namespace

BitmapSource::BitmapSource(const QImage& image)
    : m_image(image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_RGB32
                  ? image
                  : image.convertToFormat(QImage::Format_ARGB32_Premultiplied))
{
    // RGB32 should hold 0xff in its top byte, but a bitmap wrapped around outside memory may not.
    if (m_image.format() == QImage::Format_RGB32) {
        if (allOpaque(m_image))
            std::call_once(m_opaqueFound, [this] { m_opaque = true; });
        else
            m_image = m_image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    m_width = m_image.width();
    m_height = m_image.height();
    PixelLevel& base = m_levels[0];
    base.width = m_width;
    base.height = m_height;
    // Counted in 4-byte pixels, including any padding at the row's end.
    base.stride = m_image.bytesPerLine() / 4;
    // constBits() never detaches: the pixels stay those of the shared buffer.
    base.pixels = reinterpret_cast<const uint32_t*>(m_image.constBits());
    // Marks level 0 as made. Otherwise level(0) would enter the lambda, ask for level -1, be
    // clamped back to 0 and wait on its own flag.
    std::call_once(m_made[0], [] {});
    int w = m_width, h = m_height;
    // Rounds up just as level() does, so the count matches the sizes made there: 5x3 goes to 3x2,
    // 2x1 and 1x1, four levels in all.
    while (m_levelCount < maxLevels && (w > 1 || h > 1)) {
        w = (w + 1) / 2;
        h = (h + 1) / 2;
        ++m_levelCount;
    }
}

bool BitmapSource::isOpaque() const
{
    std::call_once(m_opaqueFound, [this] { m_opaque = allOpaque(m_image); });
    return m_opaque;
}

namespace {

// Average of four premultiplied pixels, channel by channel.
inline uint32_t average4(uint32_t p, uint32_t q, uint32_t r, uint32_t s)
{
    // Handles two channels at once in 16-bit lanes. Four values plus the rounding 2 reach at most
    // 1022, so nothing carries into the next lane; bits shifted down from the upper lane are
    // masked off afterwards.
    const uint32_t rb = ((p & 0xff00ff) + (q & 0xff00ff) + (r & 0xff00ff) + (s & 0xff00ff) + 0x20002) >> 2;
    const uint32_t ag =
        (((p >> 8) & 0xff00ff) + ((q >> 8) & 0xff00ff) + ((r >> 8) & 0xff00ff) + ((s >> 8) & 0xff00ff) + 0x20002) >> 2;
    return (rb & 0xff00ff) | ((ag & 0xff00ff) << 8);
}

} // namespace

const PixelLevel& BitmapSource::level(int k) const
{
    k = std::clamp(k, 0, m_levelCount - 1);
    std::call_once(m_made[k], [this, k] {
        // Asking for level 3 first makes 1 and 2 on the way. Each level has its own flag, so the
        // nested call_once does not block itself.
        const PixelLevel& src = level(k - 1);
        PixelLevel& dst = m_levels[k];
        dst.width = (src.width + 1) / 2;
        dst.height = (src.height + 1) / 2;
        dst.stride = dst.width;
        dst.storage.resize(size_t(dst.width) * size_t(dst.height));
        dst.pixels = dst.storage.data();
        for (int y = 0; y < dst.height; ++y) {
            // With an odd size the last row or column is used twice: at height 5, output row 2
            // averages source row 4 with itself.
            const uint32_t* r0 = src.row(std::min(2 * y, src.height - 1));
            const uint32_t* r1 = src.row(std::min(2 * y + 1, src.height - 1));
            uint32_t* out = dst.storage.data() + size_t(y) * dst.width;
            for (int x = 0; x < dst.width; ++x) {
                const int x0 = std::min(2 * x, src.width - 1), x1 = std::min(2 * x + 1, src.width - 1);
                out[x] = average4(r0[x0], r0[x1], r1[x0], r1[x1]);
            }
        }
    });
    return m_levels[k];
}

} // namespace picture::detail
