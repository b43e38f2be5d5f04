#pragma once
// One item of a music or voice-over track, without its view: the file it plays, the used part
// of that file, fades, volume, its span on the timeline and whether it belongs to the
// voice-over track. Archived as "MusicItemView", the class name stored projects carry.
//
// Copy names: loadAudio and archiving place the file in a folder as its own name or, while that
// is taken, as "<base>_<n>.<ext>" built on the last candidate with a counter from 1 (song.mp3,
// song_1.mp3, song_1_2.mp3). A name is taken by creating the file exclusively, so two imports
// at once never choose the same one.
//
// Threads: the main thread edits the item; the players and the export's audio thread read it
// through MusicItemSource at any time, so every field is guarded.
#include "foundation/KeyedArchiver.h"
#include "render/TimelineSources.h"

#include <QString>
#include <memory>
#include <mutex>

class KeyedUnarchiver;

class MusicItemModel : public Archivable, public MusicItemSource, public std::enable_shared_from_this<MusicItemModel> {
public:
    MusicItemModel() = default;
    // A record from a project: the file is the project folder joined with the stored name's
    // last component; a missing number reads as 0.
    explicit MusicItemModel(KeyedUnarchiver& coder);

    // A free copy name for the file in the folder, created empty and exclusively; empty (with
    // the reason in error) when none could be made.
    static QString reserveAudioCopyPath(const QString& fileName, const QString& folder, QString* error = nullptr);

    // Links (else copies) the source into the temporary folder under a free name, which becomes
    // the item's file. False, with the item unchanged, when that failed.
    bool loadAudio(const QString& sourcePath, QString* error = nullptr);

    QString archiveClassName() const override { return QStringLiteral("MusicItemView"); }
    // Places the file in g_ProjectPath under a free name and writes the record with that name.
    // When the file lay in the project folder the item follows its new name (the store builds
    // the folder anew from the saved names); a file that could not be placed fails the save.
    void encodeWithCoder(KeyedArchiver& coder) override;

    // MusicItemSource.
    float itemStartTime_() const override;
    float itemEndTime_() const override;
    float trimStart_() const override;
    float trimEnd_() const override;
    float fadeInTime_() const override;
    float fadeOutTime_() const override;
    float volumeValue() const override;
    QString audioPath() const override;

    void setItemStartTime_(float seconds);
    void setItemEndTime_(float seconds);
    void setTrimStart_(float seconds);
    void setTrimEnd_(float seconds);
    void setFadeInTime_(float seconds);
    void setFadeOutTime_(float seconds);
    void setVolumeValue(float factor);
    void setAudioPath(const QString& path);
    bool isRecordViewControl() const;
    void setIsRecordViewControl(bool voiceOver);

    // The folder the item's file came from when it was read from a project (empty otherwise).
    QString projectFolder() const;

private:
    struct Fields {
        QString audioPath;
        QString projectFolder;
        float trimStart = 0, trimEnd = 0;
        float fadeIn = 0, fadeOut = 0;
        float volume = 1;
        float itemStart = 0, itemEnd = 0;
        bool isRecordViewControl = false;
    };
    Fields fields() const;
    template <class F>
    void update(F&& change)
    {
        std::lock_guard lock(m_mutex);
        change(m_fields);
    }

    mutable std::mutex m_mutex;
    Fields m_fields;
};

// Registers "MusicItemView" for reading projects. Safe to call more than once, from any thread.
void registerMusicArchiveClasses();
