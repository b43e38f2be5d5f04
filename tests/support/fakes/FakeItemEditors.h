/*
 * Each fake stores the arguments it gets in plain members and adds a line to its own CallLog, so a
 * test can check values and order separately. None of them calls back into its sender.
 */
#pragma once
// Item-editor delegates that record what the players and pickers send them.
#include "support/fakes/CallLog.h"
#include "model/services/ItemEditServices.h"

#include <vector>

namespace fakes {

// Serves two interfaces with one log, so the order of calls across both can be checked.
class FakeAudioEditor : public AudioPlayControlDelegate, public AudioEditServices {
public:
    CallLog log;
    std::vector<std::pair<float, float>> playTimes; // (time, length)
    // Borrowed pointers, kept in call order with repeats.
    std::vector<MusicItemView*> editedItems;

    void playTimeForAudio(float time, float audioLength) override
    {
        playTimes.emplace_back(time, audioLength);
        log.record("playTimeForAudio(" + num(time) + ", " + num(audioLength) + ")");
    }
    void playEndForAudio() override { log.record("playEndForAudio"); }
    void startAudioEditWithItem(MusicItemView* item) override
    {
        editedItems.push_back(item);
        log.record("startAudioEditWithItem");
    }
};

class FakeMotionEditor : public PreviewMotionControlDelegate {
public:
    CallLog log;
    // The log line carries no image, so the pictures are checked here.
    std::vector<CIImage> images;

    void showPlayImage(const CIImage& image) override
    {
        images.push_back(image);
        log.record("showPlayImage");
    }
    void previewTheMotionEnd() override { log.record("previewTheMotionEnd"); }
};

class FakeTemplatePanel : public SinglePreviewControllerDelegate {
public:
    CallLog log;
    QStringList titles; // a null title (the "Custom" entry) is kept as a null QString

    void previewItemDidChangedToNewTitle(const QString& title) override
    {
        titles.append(title);
        // Logging null as "nil" tells it from an empty title, which leaves the brackets empty.
        log.record("previewItemDidChangedToNewTitle(" + (title.isNull() ? QStringLiteral("nil") : title) + ")");
    }
};

} // namespace fakes
