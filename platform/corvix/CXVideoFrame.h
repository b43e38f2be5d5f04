#pragma once
// One picture in the planes the video encoders take (4:2:0), converted from a drawn bitmap
// context on the drawing side, so that a queue of finished pictures costs well under half of a
// queue of contexts and the encoding thread only hands pictures on.
#include <QImage>

#include <memory>

struct AVFrame;

namespace picture::detail {
class BandPool;
}

class CXVideoFrame {
public:
    // A frame of that size; isNull() when it cannot be allocated.
    CXVideoFrame(int width, int height);
    ~CXVideoFrame();
    CXVideoFrame(const CXVideoFrame&) = delete;
    CXVideoFrame& operator=(const CXVideoFrame&) = delete;

    bool isNull() const;
    int width() const;
    int height() const;

    // The context's pixels (premultiplied, i.e. as shown over black), stretched to the frame's
    // size when it differs; bands run on the pool when one is given. False on a null frame.
    bool convertFrom(const QImage& context, picture::detail::BandPool* pool);

    AVFrame* frame() const { return frame_; }

private:
    AVFrame* frame_ = nullptr;
};

using CXVideoFrameRef = std::shared_ptr<CXVideoFrame>;
