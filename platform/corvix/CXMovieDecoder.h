#pragma once
// What the encoder and the still readers ask of anything that decodes a movie: the framework's movie
// answers it from a file; sources that draw their own frames (the timeline, a DVD menu) answer it too.
#include "corvix/CXFormat.h"
#include "corvix/CXBitmapContext.h"
#include "picture/CIImage.h"

#include <cstddef>
#include <cstdint>
#include <functional>

class CXMovieDecoder;

// Receives the pictures of decodeImageAtTime. Every method has a body that does nothing: an unanswered call.
class CXFFMovieProvider {
public:
    virtual ~CXFFMovieProvider() = default;
    // The picture at the requested time; the null picture when there is none.
    virtual void movieMediaEffectImage(CXMovieDecoder* movie, const CIImage& picture)
    {
        (void)movie;
        (void)picture;
    }
    // A buffer of exactly `size` bytes for a frame of `format`; null lets the framework use its own.
    virtual uint8_t* movieFormatSize(CXMovieDecoder* movie, CXFFVideoFormat format, size_t size)
    {
        (void)movie;
        (void)format;
        (void)size;
        return nullptr;
    }
    virtual void movieMediaImage(CXMovieDecoder* movie, const CIImage& picture)
    {
        (void)movie;
        (void)picture;
    }
    // Sources that draw their own frames hand the provider a block that draws into a bitmap context.
    virtual void fillImageBufferWithBlock(const std::function<void(QImage& context)>& block) { (void)block; }
    // For sources that draw several frames at once: a place in the frame order, taken in request
    // order; -1 when the provider keeps no order (then frames are queued as they finish).
    virtual int64_t reserveFrameTurn() { return -1; }
    // As fillImageBufferWithBlock, the frame queued only after every earlier turn's. Every turn
    // reserved must be filled exactly once, or later turns wait until the encode stops.
    virtual void fillImageBufferInTurn(int64_t turn, const std::function<void(QImage& context)>& block)
    {
        (void)turn;
        fillImageBufferWithBlock(block);
    }
};

class CXMovieDecoder {
public:
    virtual ~CXMovieDecoder() = default;
    virtual void configOutputFormat(const CXFFAudioFormat& format) { (void)format; }
    virtual void setDisableVideo(bool disable) { (void)disable; }
    virtual void setExportMovie(bool exportMovie) { (void)exportMovie; }
    virtual int64_t currentTime() const { return 0; }
    virtual void setCurrentTime(int64_t ticks) { (void)ticks; }
    // Drops queued work and returns once nothing is in flight.
    virtual void flushOperation() {}
    virtual int64_t currentVideoMediaMaxTime() const { return 0; }
    // waitUntilDone false: exactly one later callback per request, in order, on another thread.
    virtual void decodeImageAtTime(int64_t ticks, CXFFMovieProvider* provider, bool waitUntilDone) = 0;
    // Interleaved samples of the configured format; false at the end or on failure.
    virtual bool readSample(uint8_t* buffer, int frames)
    {
        (void)buffer;
        (void)frames;
        return false;
    }
};
