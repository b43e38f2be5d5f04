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
// It also keeps its frame on its track (x and width are the pixels of its span, height 32), its
// choice and its track as delegate; MusicItemView draws it and turns gestures into these calls.
//
// Threads: the main thread edits the item; the players and the export's audio thread read it
// through MusicItemSource at any time, so every sound field is guarded. The frame, the choice
// and the delegate are the main thread's alone.
#include "foundation/Geometry.h"
#include "foundation/KeyedArchiver.h"
#include "render/TimelineSources.h"
#include "timeline/ChooseTimeLineItem.h"
#include "timeline/TimelineItemNeighbours.h"

#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>

class KeyedUnarchiver;
class MusicItemModel;

// What an item asks of its track; the defaults are the answers of a track that does not answer.
class MusicItemDelegate : public TimelineItemNeighbours<MusicItemModel> {
public:
    virtual void chooseMusicItem(const std::shared_ptr<MusicItemModel>& item) { (void)item; }
    virtual void musicItemCommandChoose(const std::shared_ptr<MusicItemModel>& item) { (void)item; }
    virtual void musicItemShiftChoose(const std::shared_ptr<MusicItemModel>& item) { (void)item; }
    // The bounds of a group move: the right edge of the item before the chosen ones, the x of
    // the item after them (0: no limit).
    virtual float getPreSumItemMixPointX() { return 0; }
    virtual float getNextSumItemMixPointX() { return 0; }
    // The span of the chosen items; the track remembers each one's frame for moveChooseItemX.
    virtual Rect getDragItemSumRect() { return zeroRect(); }
    virtual void moveChooseItemX(float dx) { (void)dx; }
    virtual float getViewDragImageLocal(const MusicItemModel& item)
    {
        (void)item;
        return -1;
    }
    virtual QImage getDragImage() { return {}; }
    virtual void refreshMusictemPoint() {}
    virtual bool isEditing() { return false; }
    virtual void editISelectItem() {}
    virtual void deleteSelectItem() {}
};

class MusicItemModel : public Archivable,
                       public MusicItemSource,
                       public ChoosableTimelineItem,
                       public std::enable_shared_from_this<MusicItemModel> {
public:
    static constexpr double kItemHeight = 32;

    MusicItemModel() = default;
    explicit MusicItemModel(const Rect& frame) : m_frame(frame) {}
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

    // Every sound field at once, as one consistent record (any thread).
    struct Values {
        QString audioPath;
        QString projectFolder;
        float trimStart = 0, trimEnd = 0;
        float fadeIn = 0, fadeOut = 0;
        float volume = 1;
        float itemStart = 0, itemEnd = 0;
        bool isRecordViewControl = false;
    };
    Values values() const;

    // The file name without its extension and the used length as a ruler label, "%@  ( %@ )";
    // empty without a file.
    QString title() const;

    // Main thread: the frame on the track (finite, width not negative), the choice, the track.
    Rect frame() const { return m_frame; }
    void setFrame(const Rect& frame);
    void setFrameOrigin(const Point& origin) { setFrame(Rect{origin, m_frame.size}); }
    void setIsChoose_(bool chosen) { onlyChooseTheItem(chosen); }
    void commandChooseTheItem();
    void shiftChooseTheItem();
    MusicItemDelegate* delegate() const { return m_delegate; }
    void setDelegate(MusicItemDelegate* delegate) { m_delegate = delegate; }
    // The context menu's requests, passed to the track.
    bool isEditing() const { return m_delegate && m_delegate->isEditing(); }
    void editISelectItem();
    void deleteSelectItem();

    // Hooks of the view: redraw, and follow the frame.
    void setDisplayHook(std::function<void()> hook) { m_displayHook = std::move(hook); }
    void setFrameHook(std::function<void()> hook) { m_frameHook = std::move(hook); }
    void display() const;

protected:
    void choiceStateDidChange() override { display(); }
    void reportChoiceToContainer(bool chosen) override;

private:
    using Fields = Values;
    Fields fields() const { return values(); }
    template <class F>
    void update(F&& change)
    {
        {
            std::lock_guard lock(m_mutex);
            change(m_fields);
        }
        display();
    }

    mutable std::mutex m_mutex;
    Fields m_fields;

    Rect m_frame = makeRect(0, 0, 0, kItemHeight);
    MusicItemDelegate* m_delegate = nullptr;
    std::function<void()> m_displayHook;
    std::function<void()> m_frameHook;
};

// Registers "MusicItemView" for reading projects. Safe to call more than once, from any thread.
void registerMusicArchiveClasses();
