#pragma once
// What the players, the motion preview and the template picker expect of the item editors.
// Every method has a "does not answer" default, so a player can run with no editor at all.
#include "picture/CIImage.h"

#include <QString>

class MusicItemView;

// The audio editor as the delegate of its preview player.
class AudioPlayControlDelegate {
public:
    virtual ~AudioPlayControlDelegate() = default;
    // The player's position and the file's length, in seconds, every tick while playing.
    virtual void playTimeForAudio(float time, float audioLength) { (void)time, (void)audioLength; }
    // The file has played out.
    virtual void playEndForAudio() {}
};

// The motion and crop editor as the delegate of the motion preview.
class PreviewMotionControlDelegate {
public:
    virtual ~PreviewMotionControlDelegate() = default;
    // A new preview frame to show.
    virtual void showPlayImage(const CIImage& image) { (void)image; }
    // The preview has reached its end.
    virtual void previewTheMotionEnd() {}
};

// The panels that own a single template picker.
class SinglePreviewControllerDelegate {
public:
    virtual ~SinglePreviewControllerDelegate() = default;
    // The picked template's "QuartzName"; a null string when the extra entry "Custom" is picked.
    virtual void previewItemDidChangedToNewTitle(const QString& title) { (void)title; }
};

// The audio editor as an audio item opens it.
class AudioEditServices {
public:
    virtual ~AudioEditServices() = default;
    // Opens the editor on one item; the editor writes its changes back into the item.
    virtual void startAudioEditWithItem(MusicItemView* item) { (void)item; }
};

// The transition panel's "apply the duration to all" notification and its user-information key.
inline const QString kTransitionDurationApplyToAllNotification = QStringLiteral("TransitionDurationApplyToAll");
inline const QString kTransitionDurationKey = QStringLiteral("TransitionDuration");
