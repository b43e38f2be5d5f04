/*
 * Owns one 4:2:0 FFmpeg picture and fills it from a drawn bitmap. A failed allocation leaves the
 * frame null, which the size getters report as 0 and convertFrom as false. Conversion first brings
 * the bitmap to a 32-bit format and the frame's size, then works in horizontal bands.
 */
#include "corvix/CXVideoFrame.h"

#include "corvix/YuvConverter.h"
#include "picture/BandPool.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>

CXVideoFrame::CXVideoFrame(int width, int height) : frame_(av_frame_alloc())
{
    if (!frame_)
        return;
    frame_->format = AV_PIX_FMT_YUV420P;
    frame_->width = std::max(width, 1);
    frame_->height = std::max(height, 1);
    // Freeing also resets the pointer to null, so isNull covers this failure too.
    if (av_frame_get_buffer(frame_, 0) < 0)
        av_frame_free(&frame_);
}

CXVideoFrame::~CXVideoFrame()
{
    av_frame_free(&frame_);
}

bool CXVideoFrame::isNull() const
{
    return frame_ == nullptr;
}

int CXVideoFrame::width() const
{
    return frame_ ? frame_->width : 0;
}

int CXVideoFrame::height() const
{
    return frame_ ? frame_->height : 0;
}

bool CXVideoFrame::convertFrom(const QImage& context, picture::detail::BandPool* pool)
{
    // If something else still references the buffers, the frame moves to new ones here, so
    // refilling it leaves the earlier picture intact.
    if (!frame_ || context.isNull() || av_frame_make_writable(frame_) < 0)
        return false;
    const QImage* src = &context;
    QImage converted;
    // Premultiplied colours are the frame as shown over black, which is what is encoded.
    if (context.format() != QImage::Format_ARGB32_Premultiplied && context.format() != QImage::Format_RGB32) {
        converted = context.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        src = &converted;
    }
    if (src->width() != frame_->width || src->height() != frame_->height) {
        // src may already point at converted; the scaled copy is finished before the assignment
        // replaces it.
        converted = src->scaled(frame_->width, frame_->height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        src = &converted;
    }
    AVFrame* out = frame_;
    // In bands of whole row pairs.
    const int bands = pool ? pool->workers() + 1 : 1;
    // Rounded up to an even count, since two rows share one chroma row and no two bands may write
    // the same one. 1080 rows in 8 bands give 135, then 136: seven full bands and a last one of
    // 128.
    const int bandRows = ((src->height() + bands - 1) / bands + 1) & ~1;
    const auto band = [&](int index) {
        const int first = index * bandRows, rows = std::min(src->height() - first, bandRows);
        // Rounding up can leave the last bands empty: 10 rows in 8 bands take 2 each, so bands 5
        // to 7 have nothing to do.
        if (rows <= 0)
            return;
        const int firstChroma = first / 2;
        corvix::convertToYuv420(src->constBits() + src->bytesPerLine() * first, src->bytesPerLine(), src->width(), rows,
                                {out->data[0] + ptrdiff_t(out->linesize[0]) * first,
                                 out->data[1] + ptrdiff_t(out->linesize[1]) * firstChroma,
                                 out->data[2] + ptrdiff_t(out->linesize[2]) * firstChroma, out->linesize[0],
                                 out->linesize[1], out->linesize[2]});
    };
    if (pool)
        pool->run(bands, band);
    else
        band(0);
    return true;
}
