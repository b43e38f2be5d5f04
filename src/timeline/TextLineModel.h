#pragma once
// The text track's data, apart from its views: the items in track order (which is also their
// left-to-right and time order), the layout pass that keeps them from x = 4 without overlap,
// their seconds and pixels kept in step with the timeline's time axis, the track's choice, the
// group move and re-ordering of the chosen items, and the track's part of a saved project. The
// controller owns it and wires it to the views; nothing here is a widget.
//
// Threads: changed and asked on the main thread. After every change the controller publishes a
// snapshot (publishSnapshot); the render thread's lookup (getTextItemForAtTime) reads only that,
// taking one short lock to copy a shared_ptr.
#include "foundation/Geometry.h"
#include "timeline/TextItemModel.h"
#include "timeline/TextTrackSnapshot.h"

#include <QVariantMap>
#include <memory>
#include <mutex>
#include <vector>

class TimelineAxisDelegate;

inline const QString kTextAryTextViewItems = QStringLiteral("TextAryTextViewItems");

class TextLineModel {
public:
    using Item = std::shared_ptr<TextItemModel>;
    using Items = std::vector<Item>;

    static constexpr double kFirstX = 4;
    static constexpr double kDefaultTrackHeight = 40;

    TextLineModel();

    // The height of the track's view: items are centred in it.
    double trackHeight() const { return m_trackHeight; }
    void setTrackHeight(double height);
    double itemY() const { return (m_trackHeight - TextItemModel::kItemHeight) / 2; }

    const Items& aryTextItems() const { return m_aryTextItems; }
    const Items& aryChooseTextItem() const { return m_aryChooseTextItem; }

    // A new 150 px item reading "Add Text Here" with the template applied, at x (a number that
    // is not finite counts as 0), inserted before the first item whose middle lies right of x.
    // Its delegate becomes the given track. The caller runs the layout pass.
    Item addTextItemInPoint(float x, const QVariantMap& templateInfo, TextItemDelegate* delegate);
    int getInsertNumFromPointX(float x) const;

    // The layout pass: from x = 4 each item at least at the previous right edge cut to a whole
    // number; then each item's seconds from its edges through the axis.
    void refreshTextItemPoint(TimelineAxisDelegate* axis);
    // Seconds from frames (nothing moves).
    void refreshTextItemTime(TimelineAxisDelegate* axis);
    // Frames from seconds at the axis's current zoom; an answer that is not finite leaves the
    // item where it is.
    void flushZoomValue(TimelineAxisDelegate* axis);
    // The last item's right edge, 0 when empty.
    float getTextLinePixelLength() const;

    // Neighbours, for resizes and group moves.
    float getPreItemMixPointX(const TextItemModel& item) const;
    float getNextItemMixPointX(const TextItemModel& item) const;
    float getPreSumItemMixPointX() const;
    float getNextSumItemMixPointX() const;
    // Remembers the chosen items' frames (in choice order) and answers their span, as high as
    // the track.
    Rect getDragItemSumRect();
    // Every chosen item at its remembered frame moved by dx.
    void moveChooseItemX(float dx);
    float getViewDragImageLocal(const TextItemModel& item) const;
    // The span of the chosen items (zero width when none is chosen).
    Rect chosenSpan() const;
    // The chosen items, in track order, move to the insertion index for x; the first of them
    // starts at x and the others keep their distance from it. The caller runs the layout pass.
    void dragTextItemsInsrtPointX(float x);

    // Choice.
    void chooseTextItem(const Item& item);
    void textItemCommandChoose(const Item& item);
    void textItemShiftChoose(const Item& item);
    // 3 when exactly one item is chosen, else -1.
    int chooseItemType() const;
    std::shared_ptr<TextLineItem> chooseTextItemData() const;
    float getChooseTextItemMiddleTime() const;

    // Takes the chosen items out and answers them (empty: nothing was chosen, no change).
    Items deleteChosenItem();
    // Empties the track; answers the items it held.
    Items clearAllData();

    // The track's part of a project, under "TextAryTextViewItems".
    void saveAllDateIntoDic(QVariantMap& dictionary) const;
    // Clears the track, then takes the stored items (values that are not text items are left
    // out with a log line) at their stored places, each with the given delegate. A missing
    // key gives an empty track.
    void readAllDateFromDic(const QVariantMap& dictionary, TextItemDelegate* delegate);

    // Render-thread side.
    void publishSnapshot();
    std::shared_ptr<const TextTrackSnapshot> snapshot() const;
    TextItemEntry getTextItemForAtTime(float t) const { return snapshot()->itemForTime(t); }

private:
    int indexOf(const TextItemModel& item) const;
    // The lowest and highest track indexes of the chosen items; -1 when none is chosen.
    std::pair<int, int> chosenIndexRange() const;
    void forget(const Item& item);

    Items m_aryTextItems;
    Items m_aryChooseTextItem;
    std::vector<Rect> m_aryDragItemsRect;
    double m_trackHeight = kDefaultTrackHeight;

    mutable std::mutex m_snapshotMutex;
    std::shared_ptr<const TextTrackSnapshot> m_snapshot;
};

// Registers "TextItemView" (and the model's records) for reading projects. Safe to call more
// than once, from any thread.
void registerTextArchiveClasses();
