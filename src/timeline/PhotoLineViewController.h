#pragma once
// The controller of the photo/video track, the master time axis of the timeline. It owns the
// track's model (PhotoLineModel: entries, layout, time axis, choice) and the views that show it,
// keeps the two in step after every change, reports to the main window, and answers the
// players as their PhotoTrackSource from published snapshots.
//
// Threads: everything runs on the main thread except the PhotoTrackSource lookups, which the
// render thread calls for every preview and export frame. The entry lookup takes the latest
// snapshot; the local time and previous-entry lookups that follow it on the same thread answer
// from that same snapshot, so a frame is consistent even when an edit lands between the calls.
//
// Views: made, placed, re-parented and removed by this controller only; nothing else may take
// an entry's or a tile's view out of the track.
#include "appkit/ViewController.h"
#include "model/services/MainWndServices.h"
#include "render/TimelineSources.h"
#include "timeline/PhotoLineModel.h"

#include <QPointer>
#include <QStringList>
#include <memory>
#include <vector>

class InsertLineDrawView;
class PhotoImportWork;
class PhotoItemModel;
class PhotoItemView;
class PhotoLineBackView;
class PhotoTemplateView;
class TransitionViewItem;

class PhotoLineViewController : public ViewController, public PhotoTrackSource, public PhotoTemplateDelegate {
    Q_OBJECT
public:
    explicit PhotoLineViewController(QObject* parent = nullptr);
    ~PhotoLineViewController() override;

    // The main window (not owned); it answers what it implements, the defaults stand for the rest.
    void setDelegate(MainWndServices* delegate) { m_delegate = delegate; }
    MainWndServices* delegate() const { return m_delegate; }

    PhotoLineModel& model() { return m_model; }
    const PhotoLineModel& model() const { return m_model; }
    PhotoLineBackView* photoLineBackView();
    // The views of an entry and a tile, or null.
    PhotoTemplateView* viewForTemplate(const PhotoTemplateModel* entry) const;
    TransitionViewItem* transitionViewForTemplate(const PhotoTemplateModel* entry) const;
    PhotoItemView* viewForPhotoItem(const PhotoItemModel* tile) const;

    // Entries in and out, for imports and drags; each call ends with a layout.
    void insertTemplateItems(const PhotoLineModel::Entries& entries, int insertPort);
    void removeTemplateItems(const PhotoLineModel::Entries& entries);

    // Imports (PhotoLineImport.cpp): one single entry per usable file, read on a thread of its
    // own and placed here in file order from the position on (negative: the end). The position
    // advances with each entry and is held to the list as it is then, since entries may go while
    // an import runs. Progress goes to the delegate. True at once, before any file is read.
    bool loadTemplateFromPaths(const QStringList& paths, int insertPort) override;
    // The files of a drop on an entry, read the same way and put into that entry in file order
    // from the position on; every file counts in the progress, skipped or not.
    void loadPhotosIntoTemplateItem(const std::shared_ptr<PhotoTemplateModel>& entry, const QStringList& paths,
                                    int insertPort) override;
    // Imports started here whose entries are not all placed yet.
    int runningImports() const { return int(m_imports.size()); }
    // A new single entry's motion ("ZoomIn.qtz" on an even clock, "ZoomOut.qtz" on an odd one)
    // and transition (aryTransNames_ by the clock), and a transition unless it goes in at 0.
    void applyNewEntryDefaults(PhotoTemplateModel& entry, int insertPort) const;
    // The transition part of those defaults (a new slideshow segment takes only this).
    void applyNewTransition(PhotoTemplateModel& entry, int insertPort) const;
    static const QStringList& aryTransNames_();
    // The entries at the ascending indexes dropped at the insertion index; false (no change)
    // unless every index is in the list and unique.
    bool moveTemplateItems(const QList<int>& indexes, int insertIndex) override;

    // Drag and drop (PhotoLineDrag.cpp).
    // One new chosen single entry per tile (taken out of its segment before), from the position on.
    void loadTemplateFromPhotoItems(const TileList& tiles, int insertPort) override;
    void clearTemplateViewFromNumberAry(const QList<int>& positions) override;
    // The run of single entries a slideshow template dragged over the track would merge.
    void dragIntoTemplateNum(int index) override;
    void clearAllDragChoose() override;
    void flushDragTemplateDraw();
    // Merges the run into one new slideshow segment with the template (a segment at its start
    // takes the template instead); nothing without a run.
    void finishTemplateDraged(const QVariantMap& info) override;
    void createNewSlideTemplateWithPhotoItems(const TileList& tiles, int insertPort, const QVariantMap& info);
    // The insertion marker at an entry index (-1 hides it).
    void drawInsertLineAtNum(int num) override;
    int insert() const { return m_insert; }
    InsertLineDrawView* insertLineDrawView() const { return m_insertLineDrawView; }
    void draggingExited(const DraggingInfo* info) override;
    // The drag of the chosen entries: their positions, their picture and its left edge in an entry.
    QVariantMap getDargTemplatePhotoDicInfo() override;
    QImage getDragTemplatePhotoImage() override;
    float getDragTemplatePhotoPointX(const PhotoTemplateModel* entry) override;
    TileList draggedPhotoItems(const PhotoTrackDrag::TileDrag& drag) override;
    std::optional<QList<int>> draggedTemplatePositions(const QList<int>& positions) override;

    // Layout and size.
    void refreshTemplateItemPoint() override;
    void flushZoomValue();
    float getPhotoLinePixelLength() const { return m_model.getPhotoLinePixelLength(); }
    float getPhotoLineTimeLength() const { return m_model.getPhotoLineTimeLength(); }

    // Time axis (main thread, live layout).
    float getScalePixelForTime(float t) const { return m_model.getScalePixelForTime(t); }
    float getTimeForScalePixel(float x) const { return m_model.getTimeForScalePixel(x); }
    void flushDrawLineSacle();

    // The players' side (any thread, latest snapshot).
    PhotoTemplateEntry getPhotoTemplateForTime(float t) override;
    float getTimeForTemplateTime(float t) override;
    PhotoTemplateEntry getPreTemplateItemForItem(const PhotoTemplateEntry& entry) override;

    // Lookup.
    int getNumFromAryForItem(const PhotoTemplateModel* entry) override { return m_model.getNumFromAryForItem(entry); }
    int getTempleLocalNum(const PhotoTemplateModel* entry) override { return m_model.getNumFromAryForItem(entry); }
    std::shared_ptr<PhotoTemplateModel> getTemplateItemAtIndex(int index) override
    {
        return m_model.getTemplateItemAtIndex(index);
    }
    int getInsertPhotoNumFromPointX(float x) override { return m_model.getInsertPhotoNumFromPointX(x); }

    // Choice.
    void chooseTemplate(const std::shared_ptr<PhotoTemplateModel>& entry, bool isPhotoSuperItem) override;
    void templateItemCommandChoose(const std::shared_ptr<PhotoTemplateModel>& entry) override;
    void templateItemShiftChoose(const std::shared_ptr<PhotoTemplateModel>& entry) override;
    void flushChooseItemType();
    PhotoTemplateEntry getChoosePhotoTemplateData() const { return m_model.getChoosePhotoTemplateData(); }
    std::shared_ptr<PhotoLineItem> getChoosePhotoItemViewData() const { return m_model.getChoosePhotoItemViewData(); }

    // Editing and project.
    bool deleteChosenItem();
    void clearAllData();
    void saveAllDateIntoDic(QVariantMap& dictionary) const { m_model.saveAllDateIntoDic(dictionary); }
    void readAllDateFromDic(const QVariantMap& dictionary);
    QImage projectImage() const { return m_model.projectImage(); }
    void flushPhotoLineAudioItem();

    // Forwarded from the entries to the main window.
    bool isEditing() override;
    void editISelectItem() override;
    void deleteSelectItem() override;
    void changeTheProject() override;
    void startLoadPhoto(int count) override;
    void finishOneItemAdd() override;
    void endLoadPhoto() override;

protected:
    void loadView() override;

private:
    // The views of one entry, in the model's order at the last sync. They are children of the
    // track's view (tiles of their entry's view) and die only with it or by our deleteLater, so
    // plain pointers serve while m_viewsParent lives.
    struct EntryViews {
        const PhotoTemplateModel* entry = nullptr;
        PhotoTemplateView* view = nullptr;
        TransitionViewItem* transition = nullptr; // made once the entry has a transition
        std::vector<std::pair<const PhotoItemModel*, PhotoItemView*>> tiles;
    };

    // Views for every entry and tile of the model, placed at the model's frames; views of what
    // left the model go (tiles moved between entries are re-parented first).
    void syncViews();
    void becomeFirstResponder();

    PhotoLineModel m_model;
    MainWndServices* m_delegate = nullptr;
    bool viewsMatchModel() const;
    void rebuildViews();
    void placeViews();

    std::vector<EntryViews> m_views;
    QPointer<View> m_viewsParent;

    // One running import: its work (read on its thread) and where its next entry goes; a drop
    // on an entry puts the tiles into that entry instead.
    struct Import {
        std::shared_ptr<PhotoImportWork> work;
        int insertPort = 0;
        std::weak_ptr<PhotoTemplateModel> into;
        bool intoEntry = false;
        bool tookFile = false;
    };
    void startImport(const QStringList& paths, Import import);
    void placeImportedTile(Import& import, const std::shared_ptr<PhotoTemplateModel>& loaded);
    void placeImportedEntry(const PhotoImportWork& work, const std::shared_ptr<PhotoTemplateModel>& entry);
    void finishImport(const PhotoImportWork& work);
    void cancelImports();
    std::vector<Import> m_imports;

    InsertLineDrawView* m_insertLineDrawView = nullptr; // a child of the track's view
    int m_insert = -1;                                  // the index the marker shows
};
