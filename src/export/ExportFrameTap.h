#pragma once
// Sees the export's pictures as the encoder gets them, without holding them up for long: another
// job (a DVD menu showing the title playing) can then work beside the render instead of decoding
// the finished file afterwards.
#include <QImage>

#include <cstdint>

class ExportFrameTap {
public:
    virtual ~ExportFrameTap() = default;
    // On a drawing thread: the finished picture of request `sequence` (numbered from 0 in request
    // order) at `ticks`. Valid only during the call.
    virtual void frameDrawn(int64_t sequence, int64_t ticks, const QImage& picture) = 0;
    // Request `sequence` is over, drawn or not. Requests may end out of order.
    virtual void frameDone(int64_t sequence, int64_t ticks) = 0;
    // The render is over (finished, failed or cancelled): no frame follows.
    virtual void close() = 0;
};
