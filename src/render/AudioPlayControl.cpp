/*
 * Drives one movie object as an audio player. openFilePath has to succeed first; without a file,
 * playing, pausing and seeking do nothing. While the movie plays, the timer made in the
 * constructor checks for the end, sets the gain and reports the position. Times come in and go out
 * as float seconds but are stored and compared as ticks. The trims shape only the gain here:
 * playback is ended by the file's length, not by the right trim.
 */
#include "render/AudioPlayControl.h"

#include "corvix/CXFFMovie.h"
#include "model/VCMovie.h"
#include "render/PlaybackMath.h"
#include "render/PlayerTimer.h"

#include <algorithm>
#include <cmath>

using playback::secondsToTicks;
using playback::ticksToSeconds;

AudioPlayControl::AudioPlayControl()
{
    timer_ = RunLoopTimer::scheduledTimer(0.05, true, [this](RunLoopTimer&) { timerUpdateImageMethod(); });
}

AudioPlayControl::~AudioPlayControl()
{
    // The timer's callback captures this, so it is retired before the movie and the members go.
    retireTimer(timer_);
    if (audio_)
        audio_->stop();
}

std::shared_ptr<CXFFMovie> AudioPlayControl::movieWithPath(const QString& path)
{
    const auto movie = VCMovie::movieWithPath(path);
    return movie ? movie->sharedMovie() : nullptr;
}

float AudioPlayControl::getAudioLength(const QString& path)
{
    const auto movie = movieWithPath(path);
    if (!movie || !movie->hasAudio())
        return -1;
    return float(ticksToSeconds(movie->duration()));
}

bool AudioPlayControl::openFilePath(const QString& path)
{
    // The old file is closed before the new one is checked, so a failed open leaves the player
    // empty.
    if (audio_) {
        audio_->stop();
        audio_.reset();
    }
    auto movie = movieWithPath(path);
    if (!movie || !movie->hasAudio())
        return false;
    audio_ = std::move(movie);
    return true;
}

void AudioPlayControl::setTrimLeftTime(float trimLeft, float fadeIn, float trimRight, float fadeOut, float volume)
{
    trimLeft_ = secondsToTicks(trimLeft);
    fadeIn_ = secondsToTicks(fadeIn);
    trimRight_ = secondsToTicks(trimRight);
    fadeOut_ = secondsToTicks(fadeOut);
    volume_ = volume;
}

void AudioPlayControl::play()
{
    if (audio_)
        audio_->play();
}

void AudioPlayControl::pause()
{
    if (audio_)
        audio_->pause();
}

bool AudioPlayControl::isPlay() const
{
    return audio_ && audio_->isPlay();
}

void AudioPlayControl::stop()
{
    if (!audio_)
        return;
    audio_->stop();
    audio_.reset();
}

float AudioPlayControl::playTime() const
{
    return audio_ ? float(ticksToSeconds(audio_->currentTime())) : 0.0f;
}

float AudioPlayControl::audioLength() const
{
    return audio_ ? float(ticksToSeconds(audio_->duration())) : 0.0f;
}

void AudioPlayControl::setAudioPlayTime(float seconds)
{
    if (!audio_)
        return;
    audio_->setCurrentTime(std::max<int64_t>(0, secondsToTicks(seconds)));
    // Reported at once, because the timer reports only while the movie plays.
    reportPlayTime();
}

void AudioPlayControl::reportPlayTime()
{
    if (delegate_ && audio_)
        delegate_->playTimeForAudio(playTime(), audioLength());
}

void AudioPlayControl::timerUpdateImageMethod()
{
    if (!audio_ || !audio_->isPlay())
        return;
    // This step may call the delegate, which can stop the player, so the two steps after it test
    // audio_ again.
    updatePlayerPlaySegment();
    updatePlayerVolume();
    reportPlayTime();
}

void AudioPlayControl::updatePlayerPlaySegment()
{
    // A position equal to the length does not count as the end yet.
    if (!audio_ || audio_->currentTime() <= audio_->duration())
        return;
    audio_->pause();
    if (delegate_)
        delegate_->playEndForAudio();
}

// Ticks cancel out, so in seconds: with volume 0.8, left trim 5, fade-in 2, right trim 20 and
// fade-out 4, position 6 gives 0.8 x 1 / 2 = 0.4 and position 19 gives 0.8 x 1 / 4 = 0.2. Where
// the fades overlap, the fade-out wins. A fade of 0 never enters its branch, and a position past
// the right trim is no longer in the fade-out.
float AudioPlayControl::gainAtTime(int64_t now) const
{
    const double v = volume_;
    double gain = v;
    // Differences in double: the stored ticks may be anywhere in the int64 range.
    const double r = double(trimRight_) - double(now);
    const double i = double(now) - double(trimLeft_);
    if (r >= 0 && r < double(fadeOut_))
        gain = v * r / std::max(1.0, double(fadeOut_));
    else if (i >= 0 && i < double(fadeIn_))
        gain = v * i / std::max(1.0, double(fadeIn_));
    // Tested before the clamp, since std::clamp would let a NaN through.
    if (!std::isfinite(gain))
        return 0;
    return float(std::clamp(gain, 0.0, 1.0));
}

void AudioPlayControl::updatePlayerVolume()
{
    if (audio_)
        audio_->setPlayVolume(gainAtTime(audio_->currentTime()));
}
