#pragma once
// Writes a movie file. The container follows the path's extension: ".mov" (H.264 + AAC), ".m4a" (AAC in
// MP4), ".dvd" (a DVD program stream: MPEG-2 video + AC-3). Pictures are drawn into bitmap contexts
// (premultiplied ARGB32 images) and written one frame each; audio arrives as interleaved float chunks.
#include "corvix/CXFormat.h"
#include "corvix/CXBitmapContext.h"
#include "corvix/CXVideoFrame.h"
#include "picture/CIImage.h"

#include <QString>

#include <memory>

class CXFFMovieFileOutput {
public:
    // The x264 preset of every H.264 output.
    static constexpr const char* kH264Preset = "medium";

    CXFFMovieFileOutput();
    ~CXFFMovieFileOutput();

    // Whether the path's extension names a container this writer makes.
    static bool writesContainerOf(const QString& path);
    CXFFMovieFileOutput(const CXFFMovieFileOutput&) = delete;
    CXFFMovieFileOutput& operator=(const CXFFMovieFileOutput&) = delete;

    void setPath(const QString& path);
    QString path() const;
    void setMovieFormat(const CXFFMovieFileOutputFormat& format);
    CXFFMovieFileOutputFormat movieFormat() const;

    bool openVideo();
    bool isVideoOpen() const;
    bool openAudio();
    bool isAudioOpen() const;
    // The format writeAudioData takes: interleaved float at the encoder's layout and rate unless set.
    CXFFAudioFormat audioInputFormat() const;
    void setAudioInputFormat(const CXFFAudioFormat& format);
    // The encoder's own sample format, layout and rate.
    CXFFAudioFormat outputAudioFormat() const;

    // False on an unwritable path, an unusable format, or when no stream is open.
    bool startOutput();
    // Flushes the encoders and ends the file; false when any frame, chunk or the file's end could not
    // be written (audio is encoded on a thread of its own, so its failures may show only here).
    bool stopOutput();

    // A context of the output size, cleared to opaque black.
    CGContextRef createCGContext() const;
    // Draws the picture stretched over the whole context.
    void drawImage(const CIImage& picture, QImage& context) const;
    // Writes the context as the next frame (converted here, on the calling thread).
    bool writeCGContext(const QImage& context);
    // A picture of the video stream's size, to be filled on any thread (CXVideoFrame::convertFrom)
    // and written with writeVideoFrame; none without a video stream.
    CXVideoFrameRef createVideoFrame() const;
    // Writes the picture as the next frame; it may be refilled once this returns.
    bool writeVideoFrame(const CXVideoFrame& frame);
    // Writes 1024 sample frames in audioInputFormat (copied; encoded on the writer's audio thread).
    bool writeAudioData(const uint8_t* data);
    bool writeAudioData(const uint8_t* data, int frames);

    int64_t writtenVideoFrames() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};
