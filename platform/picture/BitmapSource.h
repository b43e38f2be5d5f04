#pragma once
// The pixels of a bitmap picture with lazily made half-size levels for strong downscales.
// Immutable once built; the levels are made once each, under a once-flag, so threads may share it.
#include <QImage>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace picture::detail {

struct PixelLevel {
    int width = 0;
    int height = 0;
    ptrdiff_t stride = 0;             // pixels from one row to the next
    const uint32_t* pixels = nullptr; // premultiplied 0xAARRGGBB, rows top first
    std::vector<uint32_t> storage;    // owns the pixels of the made levels

    const uint32_t* row(int y) const { return pixels + ptrdiff_t(y) * stride; }
};

class BitmapSource {
public:
    static constexpr int maxLevels = 16;

    // Any format. Premultiplied ARGB32 and RGB32 are shared with the caller's bitmap (a QImage is
    // copy-on-write, so the const copy held here never changes); other formats are converted once.
    explicit BitmapSource(const QImage& image);
    int width() const { return m_width; }
    int height() const { return m_height; }
    int levelCount() const { return m_levelCount; }
    // Every pixel has alpha 255. Found on first use.
    bool isOpaque() const;
    // Level 0 is the bitmap itself; level k is 2^k times smaller (sizes rounded up).
    const PixelLevel& level(int k) const;

private:
    QImage m_image;
    int m_width = 0;
    int m_height = 0;
    int m_levelCount = 1;
    mutable std::once_flag m_opaqueFound;
    mutable bool m_opaque = false;
    mutable std::array<PixelLevel, maxLevels> m_levels;
    mutable std::array<std::once_flag, maxLevels> m_made;
};

} // namespace picture::detail
