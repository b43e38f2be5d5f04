/*
 * Scales and converts a decoded frame straight into the caller's BGRA memory. convert() has
 * prepare() build or reuse the scaler, applies the frame's colour settings, then wraps the
 * destination in out_ for the length of one call.
 */
#include "corvix/FrameConverter.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace corvix {

namespace {

// Two threads halve a 1080p conversion; more gain nothing on a picture this size.
constexpr int kScaleThreads = 2;

// The destination memory is the caller's: the frame only points at it.
void keepMemory(void*, uint8_t*)
{
}

} // namespace

bool FrameConverter::prepare(const AVFrame* frame, QSize size)
{
    if (sws_ && frame->width == srcWidth_ && frame->height == srcHeight_ && frame->format == srcFormat_
        && size == size_)
        return true;
    // Dropped before rebuilding: if a step below fails, sws_ stays empty and the next call tries
    // again.
    sws_.reset();
    SwsPtr sws(sws_alloc_context());
    if (!sws)
        return false;
    SwsContext* s = sws.get();
    // Options only count when set before sws_init_context.
    av_opt_set_int(s, "srcw", frame->width, 0);
    av_opt_set_int(s, "srch", frame->height, 0);
    av_opt_set_int(s, "src_format", frame->format, 0);
    av_opt_set_int(s, "dstw", size.width(), 0);
    av_opt_set_int(s, "dsth", size.height(), 0);
    av_opt_set_int(s, "dst_format", AV_PIX_FMT_BGRA, 0);
    av_opt_set_int(s, "sws_flags", SWS_BILINEAR, 0);
    av_opt_set_int(s, "threads", kScaleThreads, 0);
    if (sws_init_context(s, nullptr, nullptr) < 0)
        return false;
    if (!out_)
        out_ = makeFrame();
    if (!out_)
        return false;
    // Stored last, so a non-empty sws_ implies that out_ exists and the remembered sizes and
    // format match it.
    sws_ = std::move(sws);
    srcWidth_ = frame->width;
    srcHeight_ = frame->height;
    srcFormat_ = frame->format;
    size_ = size;
    return true;
}

bool FrameConverter::convert(const AVFrame* frame, QSize size, uint8_t* dst, int stride)
{
    if (!frame || !dst || size.isEmpty() || frame->width <= 0 || frame->height <= 0 || !prepare(frame, size))
        return false;
    const int* coefficients = sws_getCoefficients(frame->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709
                                                                                       : SWS_CS_DEFAULT);
    // 1 is full range; an unspecified range counts as limited.
    const int srcRange = frame->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    int* invTable = nullptr;
    int* table = nullptr;
    int curSrcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
    // Done on each call, because matrix and range may change between frames while the scaler is
    // kept. The current settings are read first so that brightness, contrast and saturation pass
    // through unchanged.
    if (sws_getColorspaceDetails(sws_.get(), &invTable, &curSrcRange, &table, &dstRange, &brightness, &contrast,
                                 &saturation)
        >= 0)
        sws_setColorspaceDetails(sws_.get(), coefficients, srcRange, table, 1, brightness, contrast, saturation);

    // For example, a stride of 7680 and 1080 rows give 8294400 bytes.
    const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(size.height());
    AVFrame* out = out_.get();
    out->width = size.width();
    out->height = size.height();
    out->format = AV_PIX_FMT_BGRA;
    // Without a buffer in buf[0], sws_scale_frame would allocate its own picture and dst would
    // stay unwritten.
    out->buf[0] = av_buffer_create(dst, bytes, keepMemory, nullptr, 0);
    if (!out->buf[0])
        return false;
    out->data[0] = dst;
    out->linesize[0] = stride;
    const int r = sws_scale_frame(sws_.get(), out, frame);
    // Drops the wrapper and clears the fields, so out_ keeps no pointer to the caller's memory.
    av_frame_unref(out);
    return r >= 0;
}

} // namespace corvix
