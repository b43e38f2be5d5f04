/*
 * Draws a picture's node chain into a QImage. drawImage() reduces the two rectangles to one affine
 * map and a clipped window of pixels, cuts that window into bands and evaluates each band in short
 * strips. With more than one band thread, a pool shares out the bands. createQImage() takes the
 * same path onto a fresh transparent bitmap.
 */
#include "picture/CIContext.h"

#include "picture/BandPool.h"
#include "picture/Evaluator.h"

#include <algorithm>
#include <cmath>

using namespace picture::detail;

namespace {

// Bands thinner than this cost more in set-up than they save.
constexpr int minBandRows = 32;

// NaN and infinity have to be kept out before the divisions and integer conversions in
// drawImage().
bool finiteRect(const CIRect& r)
{
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height) && r.width > 0
           && r.height > 0;
}

int firstCentreAtOrAfter(double edge)
{
    return int(std::ceil(std::clamp(edge, -1e9, 1e9) - 0.5));
}

} // namespace

CIContext::CIContext() : CIContext(Options{})
{
}

CIContext::CIContext(const Options& options) : m_options(options)
{
    m_options.bandThreads = std::clamp(m_options.bandThreads, 1, 64);
    // The drawing thread takes a band too, so 4 band threads need 3 workers.
    if (m_options.bandThreads > 1)
        m_pool = std::make_unique<BandPool>(m_options.bandThreads - 1);
}

CIContext::~CIContext() = default;

std::unique_ptr<CIContext> CIContext::context()
{
    return std::make_unique<CIContext>();
}

std::unique_ptr<CIContext> CIContext::context(const Options& options)
{
    return std::make_unique<CIContext>(options);
}

// inRect is in destination pixels with y counted from the bottom edge, fromRect in picture space.
// A destination in another format is converted in place, so the caller's bitmap may change format.
void CIContext::drawImage(const CIImage& image, QImage& destination, const CIRect& inRect, const CIRect& fromRect) const
{
    if (!image || destination.isNull() || !finiteRect(inRect) || !finiteRect(fromRect))
        return;
    if (destination.format() != QImage::Format_ARGB32_Premultiplied && destination.format() != QImage::Format_RGB32)
        destination.convertTo(QImage::Format_ARGB32_Premultiplied);

    const int W = destination.width(), H = destination.height();
    const int x0 = std::max(0, firstCentreAtOrAfter(inRect.minX()));
    const int x1 = std::min(W, firstCentreAtOrAfter(inRect.maxX()));
    const int y0 = std::max(0, firstCentreAtOrAfter(inRect.minY()));
    const int y1 = std::min(H, firstCentreAtOrAfter(inRect.maxY()));
    if (x1 <= x0 || y1 <= y0)
        return;

    // Picture space -> destination pixels, both y-up.
    const Affine toOutput = Affine::translation(inRect.x, inRect.y)
                            * Affine::scaling(inRect.width / fromRect.width, inRect.height / fromRect.height)
                            * Affine::translation(-fromRect.x, -fromRect.y);
    if (!toOutput.isInvertible())
        return;

    // Detach once here, so the bands only touch raw rows.
    uchar* bits = destination.bits();
    const qsizetype bytesPerLine = destination.bytesPerLine();
    const Node& node = *image.node();
    const int width = x1 - x0, rows = y1 - y0;

    // The destination's rows run top first: output row y is row H - 1 - y, so the window walks
    // its memory backwards.
    const ptrdiff_t stride = ptrdiff_t(bytesPerLine / 4);
    // For a height of 100 and y0 = 0 this is memory row 99; the negative stride then climbs
    // towards row 0.
    uint32_t* bottomRow = reinterpret_cast<uint32_t*>(bits + (H - 1 - y0) * bytesPerLine) + x0;
    const Target whole{bottomRow, -stride, x0, y0, width, rows};
    // Strips of a few rows keep every intermediate buffer of the chain in cache.
    const int stripRows = std::clamp(int(65536 / std::max(width, 1)), 4, 64);
    auto drawBand = [&](int r0, int r1) {
        beginDraw();
        for (int s0 = r0; s0 < r1; s0 += stripRows)
            evaluateOver(node, toOutput, whole.sub(0, s0, width, std::min(stripRows, r1 - s0)));
    };

    // 100 rows with 8 threads make 3 bands; below 64 rows the caller draws alone.
    const int bands = m_pool ? std::clamp(rows / minBandRows, 1, m_options.bandThreads) : 1;
    if (bands == 1) {
        drawBand(0, rows);
        return;
    }
    // Each band ends where the next begins, so no row is skipped or drawn twice: 100 rows in 3
    // bands split at 33 and 66.
    m_pool->run(bands, [&](int b) { drawBand(rows * b / bands, rows * (b + 1) / bands); });
}

QImage CIContext::createQImage(const CIImage& image, const CIRect& fromRect) const
{
    if (!image || !finiteRect(fromRect))
        return {};
    // Rounded to whole pixels, at least one. A width of 10.4 gives 10 pixels, and drawImage()
    // scales the full 10.4 into them.
    const double w = std::max(1.0, std::round(fromRect.width)), h = std::max(1.0, std::round(fromRect.height));
    if (w > 32768 || h > 32768)
        return {};
    QImage out(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return {};
    // A new QImage holds undefined pixels, so it is cleared before anything is drawn over it.
    out.fill(Qt::transparent);
    drawImage(image, out, CIRect(0, 0, w, h), fromRect);
    return out;
}

QImage CIContext::createQImage(const CIImage& image) const
{
    return createQImage(image, image.extent());
}
