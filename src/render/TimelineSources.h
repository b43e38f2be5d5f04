#pragma once
// What the players read of the timeline tracks. The tracks implement these; tests use small fakes.
//
// Threads: the photo and text tracks are asked from the render thread (preview and export frames)
// while the main thread edits them, so they answer with snapshots: an entry holds its model by
// shared_ptr and stays usable after the track has dropped it. A track must not call into a player
// while it holds a lock of its own. The audio tracks are read by the preview on the main thread and
// by the export's audio thread, so they too answer from published lists of guarded items.
#include <QString>
#include <memory>
#include <vector>

class PhotoLineItem;
class SlideLineItem;
class TextLineItem;

// One entry of the photo track: a single photo or clip, or a slideshow segment.
struct PhotoTemplateEntry {
    // True for a single photo or clip, false for a slideshow segment.
    bool isSinglePhotoTemplate_ = true;
    // The model the renderers play: the slide of a single entry, or the segment.
    std::shared_ptr<PhotoLineItem> photoLineItem;
    std::shared_ptr<SlideLineItem> slideLineItem;

    // No entry (past the end of the track, or an entry without tiles).
    bool isNull() const { return isSinglePhotoTemplate_ ? !photoLineItem : !slideLineItem; }
    // The model's identity: one entry answers the same model for its whole life.
    const void* playData_() const
    {
        return isSinglePhotoTemplate_ ? static_cast<const void*>(photoLineItem.get())
                                      : static_cast<const void*>(slideLineItem.get());
    }
    // The entry's length in seconds, its transition included; 0 for no entry.
    double renderDuration() const;
    bool operator==(const PhotoTemplateEntry& other) const
    {
        return isSinglePhotoTemplate_ == other.isSinglePhotoTemplate_ && playData_() == other.playData_();
    }
};

// The photo track, the master time axis.
class PhotoTrackSource {
public:
    virtual ~PhotoTrackSource() = default;
    // The entry under the time (the first whose running end time is at least t); none past the end.
    virtual PhotoTemplateEntry getPhotoTemplateForTime(float t)
    {
        (void)t;
        return {};
    }
    // The time from the start of that entry (its transition included); 0 past the end.
    virtual float getTimeForTemplateTime(float t)
    {
        (void)t;
        return 0;
    }
    // The entry before the given one; none for the first entry or one not on the track.
    virtual PhotoTemplateEntry getPreTemplateItemForItem(const PhotoTemplateEntry& entry)
    {
        (void)entry;
        return {};
    }
};

// One item of the text track.
struct TextItemEntry {
    std::shared_ptr<TextLineItem> textLineItem;
    // Its start on the timeline, in seconds.
    float startTime_ = 0;
    bool isNull() const { return !textLineItem; }
};

// The text track.
class TextTrackSource {
public:
    virtual ~TextTrackSource() = default;
    // The item under the time, or none.
    virtual TextItemEntry getTextItemForAtTime(float t)
    {
        (void)t;
        return {};
    }
};

// One item of an audio track (music, the clips' sound or voice-over). Its fields are read live, so
// an edit shows at the next tick; a player keeps the item it plays.
class MusicItemSource {
public:
    virtual ~MusicItemSource() = default;
    // Span on the timeline, in seconds.
    virtual float itemStartTime_() const = 0;
    virtual float itemEndTime_() const = 0;
    // The used part of the file, in seconds from the file's start.
    virtual float trimStart_() const = 0;
    virtual float trimEnd_() const = 0;
    virtual float audioLength_() const { return trimEnd_() - trimStart_(); }
    virtual float fadeInTime_() const = 0;
    virtual float fadeOutTime_() const = 0;
    virtual float volumeValue() const = 0;
    virtual QString audioPath() const = 0;
};

// An audio track.
class MusicTrackSource {
public:
    virtual ~MusicTrackSource() = default;
    // The items in timeline order.
    virtual std::vector<std::shared_ptr<MusicItemSource>> aryMusicItems() const { return {}; }
};
