#pragma once
// The data of one photo tile: the photo or clip item it owns, its cell count, the clip's length,
// its flags, its frame inside its entry, and its side of the choice protocol. Widget-free: the
// tile view (PhotoItemView) draws it and hands it its clicks; the entry lays it out.
// Archived as "PhotoItemView", the class name stored projects carry.
//
// Threads: made and loaded on an import thread before anything else sees it; afterwards main
// thread only. The render thread reads only the PhotoLineItem, which guards itself.
#include "foundation/Geometry.h"
#include "foundation/KeyedArchiver.h"
#include "timeline/ChooseTimeLineItem.h"

#include <QImage>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

class KeyedUnarchiver;
class PhotoItemModel;
class PhotoLineItem;

// What a tile asks of its entry; the defaults are the answers of an entry that does not answer.
class PhotoItemDelegate {
public:
    virtual ~PhotoItemDelegate() = default;
    virtual void choosePhotoItem(const std::shared_ptr<PhotoItemModel>& tile) { (void)tile; }
    virtual void photoItemCommandChoose(const std::shared_ptr<PhotoItemModel>& tile) { (void)tile; }
    virtual void photoItemShiftChoose(const std::shared_ptr<PhotoItemModel>& tile) { (void)tile; }
    virtual void clearPhotoViewFromView(const std::shared_ptr<PhotoItemModel>& tile) { (void)tile; }
    virtual bool isEditing() { return false; }
    virtual void editISelectItem() {}
    virtual void deleteSelectItem() {}
    virtual float showDuration() { return 0; }
    virtual QVariantMap getDargDicInfo() { return {}; }
    virtual QImage getDragImage() { return {}; }
    virtual float getDragPointX(const std::shared_ptr<PhotoItemModel>& tile)
    {
        (void)tile;
        return 0;
    }
};

class PhotoItemModel : public Archivable,
                       public ChoosableTimelineItem,
                       public std::enable_shared_from_this<PhotoItemModel> {
public:
    // A cell of a photo tile is this wide at zoom 1; a clip tile this wide whatever its length.
    static constexpr double kCellWidth = 70, kClipWidth = 80, kTileHeight = 70, kTileY = 4;
    // Cell counts beyond this (from absurd durations) are cut to it.
    static constexpr int kMaxCells = 100000;

    // Off-screen and 1 wide until laid out; single-photo, not chosen, no item.
    PhotoItemModel();
    explicit PhotoItemModel(KeyedUnarchiver& coder);
    ~PhotoItemModel() override;

    // Copies the photo (or links the clip) into g_TempPath and makes the item; false (logged,
    // no item) when the copy failed. Nothing for an empty path.
    bool loadImageFromPath(const QString& path);
    bool loadVideoFromPath(const QString& path);

    std::shared_ptr<PhotoLineItem> photoLineItem() const { return m_photoLineItem; }
    void setPhotoLineItem(std::shared_ptr<PhotoLineItem> item);
    int showImageCount_() const { return m_showImageCount; }
    float videoLength() const { return m_videoLength; }
    void setVideoLength(float length);
    bool isSinglePhoto_() const { return m_isSinglePhoto; }
    void setIsSinglePhoto_(bool single) { m_isSinglePhoto = single; }
    bool isAccept_() const { return m_isAccept; }
    void setIsAccept_(bool accept);
    bool isVideoItem() const { return m_isVideoItem; }

    QImage thumbnailImage_() const;
    QString videoPath_() const;
    // 0 for a photo; the entry's show time for a clip.
    float videoShowLength_();

    // In the entry's coordinates.
    Rect frame() const { return m_frame; }
    void setFrame(const Rect& frame) { m_frame = frame; }
    void setFrameOrigin(const Point& origin) { m_frame.origin = origin; }

    // Width for the entry's show duration at the current zoom.
    void flushZoomValue();
    void flushShowForDuration(float duration);
    // Cells of a photo shown for d seconds: (int)((d - 0.1) / 3 + 1), none for 0 s or less.
    static int cellCountForDuration(double duration);
    // The zoom in use: g_TimeLineRate, or 1 when it is not a positive finite number.
    static double timeLineRate();

    PhotoItemDelegate* delegate() const { return m_delegate; }
    void setDelegate(PhotoItemDelegate* delegate) { m_delegate = delegate; }
    // Called when the tile should redraw (the view sets it).
    void setDisplayHook(std::function<void()> hook) { m_displayHook = std::move(hook); }

    // The tile's side of the choice protocol: Cmd and Shift go to the entry, which decides.
    void commandChooseTheItem();
    void shiftChooseTheItem();
    void clearPhotoViewFromView();

    QString archiveClassName() const override { return QStringLiteral("PhotoItemView"); }
    void encodeWithCoder(KeyedArchiver& coder) override;

protected:
    void choiceStateDidChange() override { display(); }
    void reportChoiceToContainer(bool chosen) override;

private:
    void display() const;

    std::shared_ptr<PhotoLineItem> m_photoLineItem;
    int m_showImageCount = 0;
    float m_videoLength = 0;
    bool m_isSinglePhoto = true;
    bool m_isAccept = false;
    bool m_isVideoItem = false;
    Rect m_frame = makeRect(-1000, kTileY, 1, kTileHeight);
    PhotoItemDelegate* m_delegate = nullptr;
    std::function<void()> m_displayHook;
};
