#pragma once
// Evaluates pictures into bitmaps. A context holds no per-draw state: one context may draw from several
// threads at once, and pictures may be shared between threads.
#include "picture/CIImage.h"

#include <QImage>
#include <memory>

namespace picture::detail {
class BandPool;
}

class CIContext {
public:
    struct Options {
        // Threads to split each draw across, in horizontal bands. 1 (the default) draws on the
        // calling thread only.
        int bandThreads = 1;
    };

    CIContext();
    explicit CIContext(const Options& options);
    ~CIContext();
    CIContext(const CIContext&) = delete;
    CIContext& operator=(const CIContext&) = delete;

    static std::unique_ptr<CIContext> context();
    static std::unique_ptr<CIContext> context(const Options& options);

    const Options& options() const { return m_options; }

    // Draws the part fromRect of the picture (picture space) into inRect of destination, scaled to fit.
    // inRect is in the destination's pixels with the origin at its bottom-left corner, y up.
    // The picture is composited source-over onto what the destination holds; pixels outside inRect
    // (and where the picture is transparent) stay as they were. The destination becomes premultiplied
    // ARGB32 (RGB32 is drawn into as it is). A null picture or empty rectangle draws nothing.
    void drawImage(const CIImage& image, QImage& destination, const CIRect& inRect, const CIRect& fromRect) const;

    // A new premultiplied ARGB32 bitmap of fromRect's size (rounded to whole pixels, at least 1),
    // holding that part of the picture over transparency. A null QImage for a null picture, an empty
    // rect or one that is not finite.
    QImage createQImage(const CIImage& image, const CIRect& fromRect) const;
    // The same over the picture's whole extent.
    QImage createQImage(const CIImage& image) const;

private:
    Options m_options;
    std::unique_ptr<picture::detail::BandPool> m_pool;
};
