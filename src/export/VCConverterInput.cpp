/*
 * Presents a media file to the encoder by passing each question on to the movie it shares. Without
 * a movie it answers as an empty input: no decoder, no streams, all times 0, and a watermark
 * update that does nothing.
 */
#include "export/VCConverterInput.h"

#include "model/VCMovie.h"

VCMovieInput::VCMovieInput(std::shared_ptr<VCMovie> movie) : movie_(std::move(movie))
{
}

CXMovieDecoder* VCMovieInput::movie()
{
    return movie_ ? movie_->movie() : nullptr;
}
int64_t VCMovieInput::trimStart() const
{
    return movie_ ? movie_->trimStart() : 0;
}
int64_t VCMovieInput::trimDuration() const
{
    return movie_ ? movie_->trimDuration() : 0;
}
int64_t VCMovieInput::fadeIn() const
{
    return movie_ ? movie_->fadeIn() : 0;
}
int64_t VCMovieInput::fadeOut() const
{
    return movie_ ? movie_->fadeOut() : 0;
}
bool VCMovieInput::hasAudio() const
{
    return movie_ && movie_->hasAudio();
}
bool VCMovieInput::hasVideo() const
{
    return movie_ && movie_->hasVideo();
}

void VCMovieInput::updateMovieWatermarkImageIfNeeded()
{
    if (movie_)
        movie_->updateMovieWatermarkImageIfNeeded();
}
