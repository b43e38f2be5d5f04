#pragma once
// What the project store needs of the timeline to save a project: the four tracks' parts of the
// timeline dictionary. The main window implements it by asking the photo/video, text, music and
// voice-over tracks in that order.
//
// The dictionary's values are archived items. While the store archives it, every item links
// (else copies) its media into g_ProjectPath under a fresh name and points itself at that name,
// recording how to undo it with MediaSaveSession (model/items/MediaSaveSession.h); a medium that
// cannot be saved is recorded there as a failure. That is how the store collects exactly the
// media in use, and how it puts the items back when a save is abandoned. No medium may take the
// names "ProjectData" or "ProjectInfo" (ProjectStore::isReservedFileName).
#include <QVariantMap>

class ProjectTimeline {
public:
    virtual ~ProjectTimeline() = default;
    // Puts the tracks' archivable items into the dictionary under "AllPhotoTemplateItems",
    // "TextAryTextViewItems", "AryMusicViewItems" and "RecordAryMusicViewItems".
    virtual void saveAllDateIntoDic(QVariantMap& dic) = 0;
};
