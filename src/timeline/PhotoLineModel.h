#pragma once
// The photo track's data, apart from its views: the entries in play order, their layout along
// the x axis, the time axis built from their lengths and frames, the track's choice, the clip
// sounds, the project preview picture and the track's part of a saved project. The controller
// owns it and wires it to the views; nothing here is a widget.
//
// Threads: changed and asked on the main thread. After every change the controller publishes a
// snapshot (publishSnapshot), which the render thread reads through snapshot() and the lookups
// at the end; those take one short lock to copy a shared_ptr and never wait for the main thread.
#include "timeline/PhotoTemplateModel.h"
#include "timeline/PhotoTrackSnapshot.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <mutex>
#include <vector>

class PhotoLineModel {
public:
    using Entry = std::shared_ptr<PhotoTemplateModel>;
    using Entries = std::vector<Entry>;

    static constexpr double kFirstX = 4, kEntryGap = 10, kTransitionGap = 3;
    static constexpr double kDefaultTrackHeight = 100;

    PhotoLineModel();

    // The height of the track's view: entries and transition tiles are centred in it.
    double trackHeight() const { return m_trackHeight; }
    void setTrackHeight(double height);
    // The y at which entries stand.
    double entryY() const { return (m_trackHeight - PhotoTemplateModel::kEntryHeight) / 2; }

    const Entries& aryTemplateItems() const { return m_aryTemplateItems; }
    const Entries& aryChooseTemplateItems() const { return m_aryChooseTemplateItems; }
    Entry choosePhotoTemplateView() const { return m_choosePhotoTemplateView; }

    // Entries in, at a position (negative or past the end: after the last). Their delegate
    // becomes the given track and they stand at the track's entry y. Entries out (the choice
    // forgets them).
    void insertTemplateItems(const Entries& entries, int insertPort, PhotoTemplateDelegate* delegate);
    void removeTemplateItem(const Entry& entry);
    // The entries at the indexes (ascending, in the list, unique: else false and no change) move
    // to the insertion index, counted in the list before the move, in their order; they keep
    // their templates, transition flags and choice.
    bool moveTemplateItems(const QList<int>& indexes, int insertIndex);

    // Layout: removes entries without tiles (returned) and places the others and their
    // transition tiles from x = 4.
    Entries layoutEntries();
    // Every tile's width for the current zoom, then the layout.
    Entries flushZoomValue();

    float getPhotoLinePixelLength() const;
    float getPhotoLineTimeLength() const;
    // The running end times, one per entry.
    QList<double> endTimes() const;

    // The time axis from the live layout.
    float getScalePixelForTime(float t) const;
    float getTimeForScalePixel(float x) const;
    // The insertion index for a drop at x: before the first entry whose middle is at or right of x.
    int getInsertPhotoNumFromPointX(float x) const;

    int getNumFromAryForItem(const PhotoTemplateModel* entry) const;
    Entry getTemplateItemAtIndex(int index) const;
    Entry getPreTemplateItemForItem(const PhotoTemplateModel* entry) const;

    // Choice.
    void chooseTemplate(const Entry& entry, bool isPhotoSuperItem);
    void templateItemCommandChoose(const Entry& entry);
    void templateItemShiftChoose(const Entry& entry);
    int chooseItemType() const;
    std::shared_ptr<PhotoLineItem> getChoosePhotoItemViewData() const;
    // The chosen entry's model: first chosen entry, null when none.
    PhotoTemplateEntry getChoosePhotoTemplateData() const;

    // Deletes the chosen entries, or the chosen photos of the chosen segment; false (and no
    // change) when nothing is chosen. The layout that follows drops emptied segments.
    bool deleteChosenItem();
    void clearAllData();

    int startDragInNum_() const { return m_startDragInNum; }
    int endDragInNum_() const { return m_endDragInNum; }
    void setDragRange(int start, int end) { m_startDragInNum = start, m_endDragInNum = end; }
    void clearAllDragChoose() { setDragRange(-1, -1); }
    // A slideshow template entered the single entry at k: the run starts there unless it already
    // started at a single entry, and ends there.
    void dragIntoTemplateNum(int k);
    // The left and right edges of the run that a drop would merge, -1 and -1 without a run: from
    // its start towards its end, up to (not into) the first slideshow segment after the start.
    std::pair<float, float> dragTemplateSpan() const;

    // The track's part of a project, under "AllPhotoTemplateItems".
    void saveAllDateIntoDic(QVariantMap& dictionary) const;
    // Clears the track, then takes the stored entries (values that are not entries are left
    // out with a log line). A missing key gives an empty track.
    void readAllDateFromDic(const QVariantMap& dictionary, PhotoTemplateDelegate* delegate);

    // The sound of every clip: its file, the length of sound to use, its span on the timeline.
    struct ClipSound {
        QString path;
        float audioLength = 0, startTime = 0, endTime = 0;
    };
    std::vector<ClipSound> clipSounds() const;

    // 360 x 50 on black with the first six thumbnails in 60:50 cells from x = 5, 65 apart.
    QImage projectImage() const;

    // Render-thread side.
    void publishSnapshot();
    std::shared_ptr<const PhotoTrackSnapshot> snapshot() const;

private:
    void forgetChoiceOf(const Entry& entry);

    Entries m_aryTemplateItems;
    Entries m_aryChooseTemplateItems;
    Entry m_choosePhotoTemplateView;
    int m_startDragInNum = -1;
    int m_endDragInNum = -1;
    double m_trackHeight = kDefaultTrackHeight;

    mutable std::mutex m_snapshotMutex;
    std::shared_ptr<const PhotoTrackSnapshot> m_snapshot;
};

// Registers the track's archived classes ("PhotoTemplateView", "PhotoItemView",
// "TransitionViewItem") and the model's. Safe to call more than once, from any thread.
void registerTimelineArchiveClasses();
