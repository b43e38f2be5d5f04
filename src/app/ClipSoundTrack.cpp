/*
 * Turns each added clip into a sound item and hands the list to the player.
 */
#include "app/ClipSoundTrack.h"

// Copies the pointers into a new list, so items a caller holds outlive removeAllItems.
std::vector<std::shared_ptr<MusicItemSource>> ClipSoundTrack::aryMusicItems() const
{
    return {m_items.begin(), m_items.end()};
}

void ClipSoundTrack::addClip(const QString& path, float audioLength, float startTime, float endTime)
{
    auto item = std::make_shared<MusicItemModel>();
    item->setAudioPath(path);
    item->setTrimStart_(0);
    item->setTrimEnd_(audioLength);
    item->setItemStartTime_(startTime);
    item->setItemEndTime_(endTime);
    item->setVolumeValue(1.0f);
    item->setFadeInTime_(0);
    item->setFadeOutTime_(0);
    m_items.push_back(std::move(item));
}
