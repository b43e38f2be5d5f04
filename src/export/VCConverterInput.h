#pragma once
// One input of the encoder: the object that decodes it, the used range and fades in media ticks,
// and which streams it carries. The timeline source, the DVD menu movie and VCMovieInput (a media
// file) answer it.
#include "corvix/CXMovieDecoder.h"

#include <cstdint>
#include <memory>

class VCMovie;

class VCConverterInput {
public:
    virtual ~VCConverterInput() = default;
    virtual CXMovieDecoder* movie() = 0;
    virtual int64_t trimStart() const = 0;
    virtual int64_t trimDuration() const = 0;
    virtual int64_t fadeIn() const { return 0; }
    virtual int64_t fadeOut() const { return 0; }
    virtual bool hasAudio() const = 0;
    virtual bool hasVideo() const = 0;
    virtual void updateMovieWatermarkImageIfNeeded() {}
};

// A media file as an encoder input.
class VCMovieInput : public VCConverterInput {
public:
    explicit VCMovieInput(std::shared_ptr<VCMovie> movie);
    CXMovieDecoder* movie() override;
    int64_t trimStart() const override;
    int64_t trimDuration() const override;
    int64_t fadeIn() const override;
    int64_t fadeOut() const override;
    bool hasAudio() const override;
    bool hasVideo() const override;
    void updateMovieWatermarkImageIfNeeded() override;

    const std::shared_ptr<VCMovie>& vcMovie() const { return movie_; }

private:
    std::shared_ptr<VCMovie> movie_;
};
