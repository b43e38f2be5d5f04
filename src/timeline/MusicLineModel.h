#pragma once
// The data of one audio track (music, voice-over, or the hidden track of the clips' sound),
// apart from its views: the items in track order (which is their left-to-right order), the
// layout pass that keeps them apart and from x = 4, seconds and pixels kept in step with the
// photo track's time axis, the track's choice, group moves and re-ordering drops, the items
// dropped from files, and the track's part of a saved project. It is its items' delegate and
// passes what concerns the main window to its own delegate. Widget-free: the controller
// (MusicLineViewController) shows it.
//
// Threads: changed and asked on the main thread. After every change of the list a new
// immutable list is published; the players and the export's audio thread read it through
// snapshot() (one short lock to copy a shared_ptr) and the items' own guarded fields.
#include "model/services/MainWndServices.h"
#include "timeline/MusicItemModel.h"

#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class MusicLineModel : public MusicItemDelegate {
public:
    using Item = std::shared_ptr<MusicItemModel>;
    using Items = std::vector<Item>;

    static constexpr double kFirstX = 4;
    // A music item dropped with no room still gets this width.
    static constexpr double kMinDropWidth = 34;
    static constexpr double kDefaultTrackHeight = 40;
    // A file with less sound than this is not taken.
    static constexpr float kMinAudioLength = 0.5f;

    inline static const QString kMusicKey = QStringLiteral("AryMusicViewItems");
    inline static const QString kRecordKey = QStringLiteral("RecordAryMusicViewItems");

    MusicLineModel();
    ~MusicLineModel() override;
    MusicLineModel(const MusicLineModel&) = delete;
    MusicLineModel& operator=(const MusicLineModel&) = delete;

    // The main window (not owned): the time axis, the photo track's end, the playhead, and the
    // reports. Without one every conversion gives 0 and nothing is reported.
    void setDelegate(TimelineAxisDelegate* axis, TimelineEditDelegate* edit);
    // The voice-over track: its items end with their sound and at the photo track's end.
    bool isRecordViewControl_() const { return m_isRecordViewControl; }
    void setIsRecordViewControl_(bool voiceOver) { m_isRecordViewControl = voiceOver; }
    // The project key of the track's items.
    QString projectKey() const { return m_isRecordViewControl ? kRecordKey : kMusicKey; }

    // The height of the track's view: items are 32 high and centred in it.
    double trackHeight() const { return m_trackHeight; }
    void setTrackHeight(double height);
    double itemY() const { return (m_trackHeight - MusicItemModel::kItemHeight) / 2; }

    // How long a file's sound is, in seconds (-1 without sound); the audio players' answer
    // unless replaced.
    void setAudioLengthReader(std::function<float(const QString&)> reader) { m_audioLength = std::move(reader); }

    const Items& aryMusicItems() const { return m_aryMusicItems; }
    const Items& aryChooseMusicItem() const { return m_aryChooseMusicItem; }

    // Adds the first of the files with at least 0.5 s of sound at x (negative: after the last
    // item). A music item reaches to the next item or the photo track's end, at least 34 px; a
    // voice-over item is as long as its sound, cut at the photo track's end. True when added.
    bool loadAudioItemFromPaths(const QStringList& paths, int x);
    // An existing item in at the index (clamped to the list), at its frame; no layout pass.
    void insertMusicItem(const Item& item, int index);
    // An item of a clip's own sound (its file itself, no copy), at the end of the list.
    void addPhotoLineMusicItem(const QString& path, float audioLength, float startTime, float endTime);

    // The layout pass: the first item from x = 4, each one at least at the previous one's right
    // edge (pushed right only), seconds from the pixels; then the size and a project change.
    void refreshMusictemPoint() override;
    // Pixels from seconds (a zoom change).
    void flushZoomValue();
    // Seconds from pixels (the photo track changed).
    void refreshMusicItemTime();
    float getAudioLinePixelLength() const;

    // Neighbours (item delegate): the right edge of the item before (0 for the first), the x of
    // the item after (-1 for the last).
    float getPreItemMixPointX(const MusicItemModel& item) override;
    float getNextItemMixPointX(const MusicItemModel& item) override;
    float getPreSumItemMixPointX() override;
    float getNextSumItemMixPointX() override;
    // The first item whose middle lies right of x; the count when none does.
    int getInsertNumFromPointX(float x) const;
    Rect getDragItemSumRect() override;
    void moveChooseItemX(float dx) override;
    float getViewDragImageLocal(const MusicItemModel& item) override;
    QImage getDragImage() override;
    // The chosen items, in track order, go in at the insertion place of x, the first of them at x.
    void dragMusicItemsInsrtPointX(float x);

    // Choice.
    void chooseMusicItem(const Item& item) override;
    void musicItemCommandChoose(const Item& item) override;
    void musicItemShiftChoose(const Item& item) override;
    void flushChooseItemType();
    // The chosen item when exactly one is chosen.
    Item chooseMusicItem() const;

    // Editing and project.
    bool deleteChosenItem();
    void clearAllData();
    void saveAllDateIntoDic(QVariantMap& dictionary) const;
    // Clears the track, then takes the records under the track's key at their stored frames
    // (values that are not audio items are left out with a log line). A missing key: empty.
    void readAllDateFromDic(const QVariantMap& dictionary);

    // Forwarded from the items to the main window.
    bool isEditing() override;
    void editISelectItem() override;
    void deleteSelectItem() override;

    // The time axis and the photo track, through the delegate (0 without one, never NaN).
    float getScalePixelForTime(float t) const;
    float getTimeForScalePixel(float x) const;
    float allSlideshowLength() const;
    float getCurrentPointx() const;

    // Hooks of the controller: the list changed (views in and out), and the drag picture.
    void setItemsChangedHook(std::function<void()> hook) { m_itemsChanged = std::move(hook); }
    void setDragImageHook(std::function<QImage()> hook) { m_dragImageHook = std::move(hook); }

    // Any thread: the items as last published.
    std::shared_ptr<const Items> snapshot() const;

private:
    void adopt(const Item& item);
    void release(const Item& item);
    void itemsChanged();
    int indexOf(const MusicItemModel* item) const;
    // The lowest and highest index among the chosen items; -1 when none.
    std::pair<int, int> chosenIndexRange() const;

    Items m_aryMusicItems;
    Items m_aryChooseMusicItem;
    std::vector<Rect> m_aryDragItemsRect;
    bool m_isRecordViewControl = false;
    double m_trackHeight = kDefaultTrackHeight;
    TimelineAxisDelegate* m_axis = nullptr;
    TimelineEditDelegate* m_edit = nullptr;
    std::function<float(const QString&)> m_audioLength;
    std::function<void()> m_itemsChanged;
    std::function<QImage()> m_dragImageHook;

    mutable std::mutex m_snapshotMutex;
    std::shared_ptr<const Items> m_snapshot;
};
