#pragma once
// The hidden track that carries the sound of the photo track's clips to the preview player: one
// audio item per clip (its file from 0 to its sound's length, over the clip's span, volume 1, no
// fades), rebuilt from the photo track before every play. Never shown and never saved.
// Main thread only, like the other audio tracks the player reads.
#include "render/TimelineSources.h"
#include "timeline/MusicItemModel.h"

#include <memory>
#include <vector>

class ClipSoundTrack : public MusicTrackSource {
public:
    std::vector<std::shared_ptr<MusicItemSource>> aryMusicItems() const override;
    const std::vector<std::shared_ptr<MusicItemModel>>& items() const { return m_items; }

    void removeAllItems() { m_items.clear(); }
    void addClip(const QString& path, float audioLength, float startTime, float endTime);

private:
    std::vector<std::shared_ptr<MusicItemModel>> m_items;
};
