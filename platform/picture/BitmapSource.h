#pragma once
// The pixels of a bitmap picture with lazily made half-size levels for strong downscales.
// Immutable once built; the levels are made once each, under a once-flag, so threads may share it.
#include <QImage>
#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

namespace picture::detail {

struct PixelLevel {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // premultiplied 0xAARRGGBB, rows top first
};

class BitmapSource {
public:
    static constexpr int maxLevels = 16;

    explicit BitmapSource(const QImage& image); // any format; kept as premultiplied ARGB32
    int width() const { return m_width; }
    int height() const { return m_height; }
    int levelCount() const { return m_levelCount; }
    // Every pixel has alpha 255.
    bool isOpaque() const { return m_opaque; }
    // Level 0 is the bitmap itself; level k is 2^k times smaller (sizes rounded up).
    const PixelLevel& level(int k) const;

private:
    int m_width = 0;
    int m_height = 0;
    int m_levelCount = 1;
    bool m_opaque = false;
    mutable std::array<PixelLevel, maxLevels> m_levels;
    mutable std::array<std::once_flag, maxLevels> m_made;
};

} // namespace picture::detail
