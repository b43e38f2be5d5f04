#pragma once
// Plays one audio file with a used range (trims), fade-in, fade-out and a volume. A 0.05 s timer
// on the main thread, kept for the player's whole life, ends playback past the file's end, sets
// the gain and reports the position to the delegate. Main thread only.
#include "foundation/RunLoopTimer.h"
#include "model/services/ItemEditServices.h"

#include <QString>
#include <cstdint>
#include <memory>

class CXFFMovie;

class AudioPlayControl {
public:
    AudioPlayControl();
    ~AudioPlayControl();
    AudioPlayControl(const AudioPlayControl&) = delete;
    AudioPlayControl& operator=(const AudioPlayControl&) = delete;

    // The media-framework movie of the file, or none.
    static std::shared_ptr<CXFFMovie> movieWithPath(const QString& path);
    // The file's length in seconds; -1 when it has no audio stream (or cannot be read).
    static float getAudioLength(const QString& path);

    // Opens the file and keeps it only when it has an audio stream; any file open before is
    // closed first. Returns whether the file was kept.
    bool openFilePath(const QString& path);
    // Seconds (trims and fades) and a gain factor; times are kept as media ticks.
    void setTrimLeftTime(float trimLeft, float fadeIn, float trimRight, float fadeOut, float volume);

    void play();
    void pause();
    bool isPlay() const;
    // Stops and closes the file.
    void stop();
    // Seconds; 0 without a file.
    float playTime() const;
    float audioLength() const;
    // Moves to the time, then reports (time, length) to the delegate. Nothing without a file.
    void setAudioPlayTime(float seconds);

    AudioPlayControlDelegate* delegate() const { return delegate_; }
    void setDelegate(AudioPlayControlDelegate* delegate) { delegate_ = delegate; }
    CXFFMovie* audio() const { return audio_.get(); }
    int64_t trimLeft() const { return trimLeft_; }
    int64_t trimRight() const { return trimRight_; }
    int64_t fadeIn() const { return fadeIn_; }
    int64_t fadeOut() const { return fadeOut_; }
    float volume() const { return volume_; }

    // One tick (only while the movie plays): end, gain, report.
    void timerUpdateImageMethod();
    // Pauses and tells the delegate when the play position has passed the file's end.
    void updatePlayerPlaySegment();
    // Sets the playing gain for the current position from the fades and the volume.
    void updatePlayerVolume();
    // The gain at a position (ticks): inside the fade-out, volume x the rest to the right trim
    // over the fade-out; else inside the fade-in, volume x the time from the left trim over the
    // fade-in; else the volume; always within 0..1.
    float gainAtTime(int64_t ticks) const;

private:
    void reportPlayTime();

    AudioPlayControlDelegate* delegate_ = nullptr;
    int64_t fadeIn_ = 0;
    int64_t trimRight_ = 0;
    int64_t fadeOut_ = 0;
    float volume_ = 1.0f;
    int64_t trimLeft_ = 0;
    std::shared_ptr<CXFFMovie> audio_;
    std::unique_ptr<RunLoopTimer> timer_;
};
