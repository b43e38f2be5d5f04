#pragma once
// The data of one photo-track entry: a single photo or clip, or a slideshow segment of several
// tiles. It owns its tiles, its segment record and its transition tile's data, lays its tiles
// out, maps local times to track x and back, adds and removes tiles (keeping the segment's photo
// list in step, a lone photo held twice), applies templates, and runs the choice of the entry
// and of its tiles. Widget-free: PhotoTemplateView draws it. Archived as "PhotoTemplateView".
//
// Threads: filled on an import thread while nothing else sees it; afterwards main thread only.
// The render thread reads the models (PhotoLineItem / SlideLineItem) through the track's
// snapshots, never this object.
#include "foundation/Geometry.h"
#include "foundation/KeyedArchiver.h"
#include "render/TimelineSources.h"
#include "timeline/ChooseTimeLineItem.h"
#include "timeline/PhotoItemModel.h"
#include "timeline/PhotoTrackDrag.h"
#include "timeline/TransitionViewItemModel.h"

#include <QImage>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DraggingInfo;
class KeyedUnarchiver;
class PhotoLineItem;
class PhotoTemplateModel;
class SlideLineItem;

// What an entry asks of its track; the defaults are the answers of a track that does not answer.
class PhotoTemplateDelegate {
public:
    virtual ~PhotoTemplateDelegate() = default;
    virtual void chooseTemplate(const std::shared_ptr<PhotoTemplateModel>& entry, bool isPhotoSuperItem)
    {
        (void)entry, (void)isPhotoSuperItem;
    }
    virtual void templateItemCommandChoose(const std::shared_ptr<PhotoTemplateModel>& entry) { (void)entry; }
    virtual void templateItemShiftChoose(const std::shared_ptr<PhotoTemplateModel>& entry) { (void)entry; }
    virtual bool isEditing() { return false; }
    virtual void editISelectItem() {}
    virtual void deleteSelectItem() {}
    virtual void changeTheProject() {}
    virtual void refreshTemplateItemPoint() {}
    virtual void startLoadPhoto(int count) { (void)count; }
    virtual void finishOneItemAdd() {}
    virtual void endLoadPhoto() {}
    virtual int getNumFromAryForItem(const PhotoTemplateModel* entry)
    {
        (void)entry;
        return -1;
    }
    virtual int getTempleLocalNum(const PhotoTemplateModel* entry)
    {
        (void)entry;
        return -1;
    }
    virtual std::shared_ptr<PhotoTemplateModel> getTemplateItemAtIndex(int index)
    {
        (void)index;
        return nullptr;
    }
    virtual int getInsertPhotoNumFromPointX(float x)
    {
        (void)x;
        return -1;
    }

    // Drag and drop: the entries and the track's view ask these of the track.
    using TileList = std::vector<std::shared_ptr<PhotoItemModel>>;
    virtual bool loadTemplateFromPaths(const QStringList& paths, int insertPort)
    {
        (void)paths, (void)insertPort;
        return false;
    }
    // The files of a drop on an entry, read on a thread and put into the entry from the position on.
    virtual void loadPhotosIntoTemplateItem(const std::shared_ptr<PhotoTemplateModel>& entry, const QStringList& paths,
                                            int insertPort)
    {
        (void)entry, (void)paths, (void)insertPort;
    }
    virtual void loadTemplateFromPhotoItems(const TileList& tiles, int insertPort) { (void)tiles, (void)insertPort; }
    // The entries at the ascending positions move to the insertion index (counted before the move).
    virtual bool moveTemplateItems(const QList<int>& positions, int insertIndex)
    {
        (void)positions, (void)insertIndex;
        return false;
    }
    // The entries at the ascending positions leave the track.
    virtual void clearTemplateViewFromNumberAry(const QList<int>& positions) { (void)positions; }
    virtual void dragIntoTemplateNum(int index) { (void)index; }
    virtual void clearAllDragChoose() {}
    virtual void finishTemplateDraged(const QVariantMap& info) { (void)info; }
    virtual void drawInsertLineAtNum(int num) { (void)num; }
    virtual void draggingExited(const DraggingInfo* info) { (void)info; }
    virtual QVariantMap getDargTemplatePhotoDicInfo() { return {}; }
    virtual QImage getDragTemplatePhotoImage() { return {}; }
    virtual float getDragTemplatePhotoPointX(const PhotoTemplateModel* entry)
    {
        (void)entry;
        return -1;
    }
    // The tiles a tile drag names, as they are now: empty unless its entry is on the track and its
    // positions are unique, inside that entry and name exactly the entry's chosen tiles.
    virtual TileList draggedPhotoItems(const PhotoTrackDrag::TileDrag& drag)
    {
        (void)drag;
        return {};
    }
    // The ascending positions of an entry drag, when they are unique, on the track and name
    // exactly the track's chosen entries.
    virtual std::optional<QList<int>> draggedTemplatePositions(const QList<int>& positions)
    {
        (void)positions;
        return std::nullopt;
    }
};

class PhotoTemplateModel : public Archivable,
                           public ChoosableTimelineItem,
                           public PhotoItemDelegate,
                           public std::enable_shared_from_this<PhotoTemplateModel> {
public:
    using Tiles = std::vector<std::shared_ptr<PhotoItemModel>>;
    static constexpr double kEntryHeight = 94;

    // A single entry with no tile yet; the frame is in the track's coordinates.
    explicit PhotoTemplateModel(const Rect& frame = makeRect(0, 0, 0, kEntryHeight));
    explicit PhotoTemplateModel(KeyedUnarchiver& coder);
    ~PhotoTemplateModel() override;

    // Kind.
    bool isSinglePhotoTemplate_() const { return m_isSinglePhotoTemplate; }
    void setIsSinglePhotoTemplate_(bool single);
    bool slideOnlyOnePhoto_() const { return m_slideOnlyOnePhoto; }
    // The one-photo rule: a segment holding one tile holds its item twice, and a segment left
    // with one clip becomes that clip's single entry.
    void setSlideOnlyOnePhoto_(bool only);

    // Models.
    std::shared_ptr<SlideLineItem> slideLineItem() const { return m_slideLineItem; }
    std::shared_ptr<PhotoLineItem> photoLineItem() const { return m_photoLineItem; }
    // What the renderers play: the photo of a single entry or the segment; none without tiles.
    PhotoTemplateEntry playData_() const;
    const Tiles& aryPhotoItems() const { return m_aryPhotoItems; }
    const Tiles& aryChoosePhotoItems() const { return m_aryChoosePhotoItems; }
    const std::shared_ptr<TransitionViewItemModel>& transitionViewItem() const { return m_transitionViewItem; }

    // Durations in seconds (finite and not negative, whatever the records hold).
    float fShowDuration_() const;
    float fTransDuration_() const;
    float fSlideDuration_() const;
    float getDuration() const;
    float showDuration() override { return getDuration(); }
    float getVideoStartRate() const;
    QImage transThumbnailImage() const;
    bool isContainTransition_() const;
    void setIsContainTransition_(bool contains);

    // Geometry, in the track's coordinates.
    Rect frame() const { return m_frame; }
    void setFrame(const Rect& frame) { m_frame = frame; }
    void setFrameOrigin(const Point& origin) { m_frame.origin = origin; }

    // Tile layout: a single entry's tile at 2 (entry = tile + 4), a segment's tiles from 4 with
    // 2 between them (entry ends 4 after the last).
    void refreshPhotoItemPoint();
    void flushZoomValue();
    void flushAllphotoItemDuration(float duration);

    // Local seconds (transition included) to track x, and back.
    float getXPointForTime(float t) const;
    float getTimeForXPoint(float x) const;
    // The slot of tile i of a segment, in seconds.
    double slotDuration(std::size_t i) const;

    // Photos. Pictures and clips of known length are taken, others skipped; a failed copy makes
    // no tile. True when at least one file was taken. A negative position is the end.
    bool loadPhotosFromPaths(const QStringList& paths, int insertPort);
    void insertPhotoItems(const Tiles& tiles, int insertPort);
    // Tiles of a file drop: inserted from the position on (held to the list), nothing chosen.
    void insertLoadedPhotoItems(const Tiles& tiles, int insertPort);
    // The insertion position among the tiles for x in the entry: before the first tile whose
    // centre lies strictly right of x.
    int dragInsertPointXDrawLine(float x) const;
    // Tiles dropped into this entry at the position, out of other entries (each leaves its own
    // entry first) or out of this one (moved within it, the one-photo rule applied once after the
    // move). The moved tiles end up the entry's chosen tiles, in their old order.
    void dragAcceptPhotoItems(const Tiles& tiles, int insertPort);
    void clearPhotoViewFromView(const std::shared_ptr<PhotoItemModel>& tile) override;
    // Deletes the chosen tiles; false when none was chosen.
    bool deleteChosenItem();

    // Templates.
    bool canAcceptInfoDic(const QVariantMap& info) const;
    void setSlideTemplateDicInfo(const QVariantMap& info);
    void setTransTemplateDicInfo(const QVariantMap& info);

    // Choice, as an item of the track.
    void setIsChoose_(bool chosen) { onlyChooseTheItem(chosen); }
    bool isAccept_() const { return m_isAccept; }
    void setIsAccept_(bool accept);
    void commandChooseTheItem();
    void shiftChooseTheItem();
    // As the container of its tiles.
    void choosePhotoItem(const std::shared_ptr<PhotoItemModel>& tile) override;
    void photoItemCommandChoose(const std::shared_ptr<PhotoItemModel>& tile) override;
    void photoItemShiftChoose(const std::shared_ptr<PhotoItemModel>& tile) override;
    // The only chosen tile; none when none or several are chosen.
    std::shared_ptr<PhotoItemModel> choosePhotoItem() const;

    int insertLineNum_() const { return m_insertLineNum; }
    void setInsertLineNum_(int num)
    {
        m_insertLineNum = num;
        display();
    }

    // Forwarded to the track.
    PhotoTemplateDelegate* delegate() const { return m_delegate; }
    void setDelegate(PhotoTemplateDelegate* delegate) { m_delegate = delegate; }
    bool isEditing() override;
    void editISelectItem() override;
    void deleteSelectItem() override;
    void changeTheProject();
    int getTempleLocalNum();

    // The tiles' drag: the positions of the chosen tiles and the entry's place on the track.
    QVariantMap getDargDicInfo() override;
    QImage getDragImage() override;
    float getDragPointX(const std::shared_ptr<PhotoItemModel>& tile) override;

    // Hooks of the view: redraw, and the drag picture.
    void setDisplayHook(std::function<void()> hook) { m_displayHook = std::move(hook); }
    void setDragImageHook(std::function<QImage()> hook) { m_dragImageHook = std::move(hook); }

    QString archiveClassName() const override { return QStringLiteral("PhotoTemplateView"); }
    void encodeWithCoder(KeyedArchiver& coder) override;

protected:
    void choiceStateDidChange() override;
    void reportChoiceToContainer(bool chosen) override;

private:
    enum class ChooseInserted { WhenNotEmpty, Never, Always };
    void insertTiles(const Tiles& tiles, int insertPort, ChooseInserted choose);
    void adoptTile(const std::shared_ptr<PhotoItemModel>& tile);
    void releaseTile(const std::shared_ptr<PhotoItemModel>& tile);
    void removeTileAndItem(const std::shared_ptr<PhotoItemModel>& tile);
    void applyOnePhotoRuleAfterChange();
    void reportTileChoice();
    void display() const;

    std::shared_ptr<SlideLineItem> m_slideLineItem;
    std::shared_ptr<PhotoLineItem> m_photoLineItem;
    std::shared_ptr<TransitionViewItemModel> m_transitionViewItem;
    Tiles m_aryChoosePhotoItems;
    Tiles m_aryPhotoItems;
    bool m_isSinglePhotoTemplate = true;
    bool m_slideOnlyOnePhoto = false;
    bool m_isAccept = false;
    int m_insertLineNum = -1;
    Rect m_frame;
    PhotoTemplateDelegate* m_delegate = nullptr;
    std::function<void()> m_displayHook;
    std::function<QImage()> m_dragImageHook;
};
