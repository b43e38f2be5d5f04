#pragma once
// The data of one text-track item, apart from its view: the caption's model (a TextLineItem,
// owned), its span on the timeline in seconds, its frame on the track, its flags and its side
// of the choice protocol. Setting the start or the end also sets the caption's render
// duration, so the text template's animation always lasts the item's span.
// Archived as "TextItemView", the class name stored projects carry.
//
// Threads: main thread only. The render thread never reads the item: the track publishes
// snapshots of (start, end, caption) for it, and the TextLineItem guards itself.
#include "foundation/Geometry.h"
#include "foundation/KeyedArchiver.h"
#include "timeline/ChooseTimeLineItem.h"
#include "timeline/TimelineItemNeighbours.h"

#include <QImage>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

class KeyedUnarchiver;
class TextItemModel;
class TextLineItem;

// What an item asks of its track; the defaults are the answers of a track that does not answer.
class TextItemDelegate : public TimelineItemNeighbours<TextItemModel> {
public:
    virtual void chooseTextItem(const std::shared_ptr<TextItemModel>& item) { (void)item; }
    virtual void textItemCommandChoose(const std::shared_ptr<TextItemModel>& item) { (void)item; }
    virtual void textItemShiftChoose(const std::shared_ptr<TextItemModel>& item) { (void)item; }
    virtual float getPreSumItemMixPointX() { return 0; }
    virtual float getNextSumItemMixPointX() { return 0; }
    virtual Rect getDragItemSumRect() { return zeroRect(); }
    virtual void moveChooseItemX(float dx) { (void)dx; }
    virtual float getViewDragImageLocal(const TextItemModel& item)
    {
        (void)item;
        return -1;
    }
    virtual QImage getDragImage() { return {}; }
    virtual void refreshTextItemPoint() {}
    virtual void changeTheProject() {}
    virtual bool isEditing() { return false; }
    virtual void editISelectItem() {}
    virtual void deleteSelectItem() {}
};

class TextItemModel : public Archivable,
                      public ChoosableTimelineItem,
                      public std::enable_shared_from_this<TextItemModel> {
public:
    static constexpr double kItemHeight = 32, kNewItemWidth = 150, kMinWidth = 20;
    // Bounds for numbers read from a project: seconds and pixels beyond these are cut to them.
    static constexpr double kMaxSeconds = 24 * 3600, kMaxPixels = 1e7;

    TextItemModel() = default;
    explicit TextItemModel(const Rect& frame) : m_frame(frame) {}
    // A record from a project. Numbers that are not finite read as 0; times are held to
    // 0..kMaxSeconds with the end not before the start, the frame to 0..kMaxPixels.
    explicit TextItemModel(KeyedUnarchiver& coder);
    ~TextItemModel() override;

    // The caption becomes a new TextLineItem with the text.
    void loadTextFromString(const QString& text);
    // Applies a text template to the caption, when there is one.
    void setTextTemplateDicInfo(const QVariantMap& info);

    std::shared_ptr<TextLineItem> textLineItem() const { return m_textLineItem; }
    void setTextLineItem(std::shared_ptr<TextLineItem> item);
    // The caption's text, or "Add Text Here" without a caption.
    QString strText_() const;

    float startTime_() const { return m_startTime; }
    float endTime_() const { return m_endTime; }
    // A time that is not a finite number is refused (the item keeps its time).
    void setStartTime_(float seconds);
    void setEndTime_(float seconds);

    bool isAccept_() const { return m_isAccept; }
    void setIsAccept_(bool accept);

    // On the track, in the track view's coordinates.
    Rect frame() const { return m_frame; }
    void setFrame(const Rect& frame);
    void setFrameOrigin(const Point& origin)
    {
        setFrame(makeRect(origin.x, origin.y, m_frame.size.width, m_frame.size.height));
    }

    TextItemDelegate* delegate() const { return m_delegate; }
    void setDelegate(TextItemDelegate* delegate) { m_delegate = delegate; }
    // Called when the item should redraw or move (the view sets them).
    void setDisplayHook(std::function<void()> hook) { m_displayHook = std::move(hook); }
    void setFrameHook(std::function<void()> hook) { m_frameHook = std::move(hook); }

    // Cmd and Shift go to the track, which decides.
    void commandChooseTheItem();
    void shiftChooseTheItem();

    // A gallery template dropped on the item: only a text template on an item with a caption.
    bool canAcceptTemplate(const QVariantMap& info) const;
    // Applies it and tells the track; false (nothing changed) when it is not acceptable.
    bool applyDroppedTemplate(const QVariantMap& info);

    QString archiveClassName() const override { return QStringLiteral("TextItemView"); }
    void encodeWithCoder(KeyedArchiver& coder) override;

protected:
    void choiceStateDidChange() override { display(); }
    void reportChoiceToContainer(bool chosen) override;

private:
    void display() const;
    void updateRenderDuration();

    std::shared_ptr<TextLineItem> m_textLineItem;
    float m_startTime = 0;
    float m_endTime = 0;
    bool m_isAccept = false;
    Rect m_frame = makeRect(0, 0, kNewItemWidth, kItemHeight);
    TextItemDelegate* m_delegate = nullptr;
    std::function<void()> m_displayHook;
    std::function<void()> m_frameHook;
};
