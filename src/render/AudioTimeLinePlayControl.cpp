/*
 * Keeps one player in step with a timeline clock. flushPlaySource stays with the current item
 * while the time is inside it; otherwise it drops the item and lets seekPlayTime search the track.
 * The search converts the time with filePositionForTime and passes the result to playAudioItem,
 * which seeks in the open file if the item is still current and opens the item's file if not.
 * After a seek, playback starts only when the delegate reports state 1, so seeking while paused
 * just sets the position.
 */
#include "render/AudioTimeLinePlayControl.h"

#include <cmath>

AudioTimeLinePlayControl::AudioTimeLinePlayControl() : audioPlayControl_(std::make_unique<AudioPlayControl>())
{
}

AudioTimeLinePlayControl::~AudioTimeLinePlayControl() = default;

int AudioTimeLinePlayControl::playState() const
{
    return delegate_ ? delegate_->playState() : 0;
}

void AudioTimeLinePlayControl::play()
{
    audioPlayControl_->play();
}

void AudioTimeLinePlayControl::pause()
{
    audioPlayControl_->pause();
}

void AudioTimeLinePlayControl::stop()
{
    audioPlayControl_->stop();
    currentMusicItem_.reset();
}

void AudioTimeLinePlayControl::flushPlaySource(float t)
{
    // Both ends count as inside, so at the moment where one item ends and the next begins, the
    // current one is kept.
    if (currentMusicItem_ && currentMusicItem_->itemStartTime_() <= t && t <= currentMusicItem_->itemEndTime_()) {
        const float trimStart = currentMusicItem_->trimStart_();
        // With trim start 5 and a used length of 10, a file position beyond 14.9 jumps back to
        // 5.1.
        if (audioPlayControl_->playTime() - trimStart > currentMusicItem_->audioLength_() - 0.1f)
            audioPlayControl_->setAudioPlayTime(trimStart + 0.1f); // the used part repeats
        return;
    }
    if (audioPlayControl_->isPlay() && currentMusicItem_)
        audioPlayControl_->pause();
    // Forgetting the item first makes playAudioItem open and set up the next file afresh, and
    // leaves nothing current when no item covers t.
    currentMusicItem_.reset();
    seekPlayTime(t);
}

double AudioTimeLinePlayControl::filePositionForTime(const MusicItemSource& item, float t)
{
    const double d = double(t) - double(item.itemStartTime_());
    const double length = item.audioLength_();
    const double trimStart = item.trimStart_();
    // Written as a negated comparison so that a NaN length is caught too.
    if (!(length > 0) || !std::isfinite(length) || !std::isfinite(d))
        return trimStart;
    // For an item starting at 10 with used length 4 and trim start 2, time 19 gives d = 9 and k =
    // 2, so the file position is 9 - 8 + 2 = 3.
    const double k = std::floor(d / length);
    return d - k * length + trimStart;
}

void AudioTimeLinePlayControl::seekPlayTime(float t)
{
    if (!musicLineViewController_)
        return;
    for (const auto& item : musicLineViewController_->aryMusicItems()) {
        if (item && item->itemStartTime_() <= t && t <= item->itemEndTime_()) {
            playAudioItem(item, float(filePositionForTime(*item, t)));
            return;
        }
    }
}

void AudioTimeLinePlayControl::playAudioItem(const std::shared_ptr<MusicItemSource>& item, float seekTime)
{
    if (!item)
        return;
    const float target = seekTime + 0.1f;
    // For the item already current only the position changes; its trims, fades and volume are not
    // read again.
    if (item == currentMusicItem_) {
        audioPlayControl_->setAudioPlayTime(target);
    } else {
        audioPlayControl_->pause();
        currentMusicItem_ = item;
        // If the file is not kept, the calls below do nothing, and the item stays current, so
        // flushPlaySource does not reopen it on each tick.
        audioPlayControl_->openFilePath(item->audioPath());
        audioPlayControl_->setTrimLeftTime(item->trimStart_(), item->fadeInTime_(), item->trimEnd_(),
                                           item->fadeOutTime_(), item->volumeValue());
        audioPlayControl_->setAudioPlayTime(target);
    }
    if (playState() == 1)
        audioPlayControl_->play();
}
