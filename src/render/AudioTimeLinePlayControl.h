#pragma once
// Plays one audio track of the timeline (music, the clips' sound or voice-over) in step with the
// preview's clock: the item under the play time plays through its own AudioPlayControl, its used
// part repeating while the item lasts longer. Main thread only.
#include "render/AudioPlayControl.h"
#include "render/TimelineSources.h"

#include <memory>

// The preview player, asked whether it plays.
class AudioTimeLinePlayControlDelegate {
public:
    virtual ~AudioTimeLinePlayControlDelegate() = default;
    // PlayState: 0 idle, 1 playing, 2 paused.
    virtual int playState() const { return 0; }
};

class AudioTimeLinePlayControl {
public:
    AudioTimeLinePlayControl();
    ~AudioTimeLinePlayControl();
    AudioTimeLinePlayControl(const AudioTimeLinePlayControl&) = delete;
    AudioTimeLinePlayControl& operator=(const AudioTimeLinePlayControl&) = delete;

    void setMusicLineViewController(MusicTrackSource* track) { musicLineViewController_ = track; }
    MusicTrackSource* musicLineViewController() const { return musicLineViewController_; }
    void setDelegate(AudioTimeLinePlayControlDelegate* delegate) { delegate_ = delegate; }
    // The delegate's PlayState, 0 without one.
    int playState() const;

    void play();
    void pause();
    // Stops and closes the file and forgets the current item.
    void stop();
    // Every clock tick: keeps to the current item (looping its used part) or moves to the item
    // under t.
    void flushPlaySource(float t);
    // Plays the first item under t from its position there; nothing when no item covers t.
    void seekPlayTime(float t);
    // Plays the item from s seconds into its file (the player starts 0.1 s later).
    void playAudioItem(const std::shared_ptr<MusicItemSource>& item, float seekTime);

    // The position in the file for timeline time t inside the item: the used part repeated from
    // the item's start; the trim start when the used part has no length.
    static double filePositionForTime(const MusicItemSource& item, float t);

    AudioPlayControl* audioPlayControl() const { return audioPlayControl_.get(); }
    const std::shared_ptr<MusicItemSource>& currentMusicItem() const { return currentMusicItem_; }

private:
    MusicTrackSource* musicLineViewController_ = nullptr;
    std::unique_ptr<AudioPlayControl> audioPlayControl_;
    std::shared_ptr<MusicItemSource> currentMusicItem_;
    AudioTimeLinePlayControlDelegate* delegate_ = nullptr;
};
