/*
 * Keeps the track's widgets and its delegate in step with the model. An edit changes the model
 * first and then goes through refreshTemplateItemPoint, which lays out the entries, matches the
 * views to them, publishes a snapshot and informs the delegate, in that order. m_views runs
 * parallel to the model's entries by index; rebuildViews restores that pairing, and placeViews
 * relies on it. The playback lookups leave the live entries alone and read published snapshots,
 * remembering the last one per thread.
 */
#include "timeline/PhotoLineViewController.h"

#include "foundation/MainThread.h"
#include "timeline/InsertLineDrawView.h"
#include "timeline/PhotoItemView.h"
#include "timeline/PhotoLineBackView.h"
#include "timeline/PhotoTemplateView.h"
#include "timeline/TransitionViewItem.h"

#include <unordered_map>

namespace {
// The snapshot a thread's last entry lookup used: a player asks for the entry, then its local
// time, then perhaps the entry before it, and all three must come from one snapshot even when an
// edit lands between the calls.
struct FrameLookup {
    const void* track = nullptr;
    float time = 0;
    std::shared_ptr<const PhotoTrackSnapshot> snapshot;
};
// One per thread, so it needs no lock. It keeps its snapshot alive until that thread's next entry
// lookup replaces it.
thread_local FrameLookup t_frameLookup;
} // namespace

PhotoLineViewController::PhotoLineViewController(QObject* parent)
    : ViewController(QStringLiteral("PhotoLineViewController"), parent)
{
    registerTimelineArchiveClasses();
}

PhotoLineViewController::~PhotoLineViewController()
{
    // Lets go of the snapshot held by this thread, where a later track at the same address then
    // cannot be taken for this one.
    if (t_frameLookup.track == this)
        t_frameLookup = {};
    cancelImports();
    // The views may outlive us in a window; their models must not call back into a dead track.
    for (const auto& entry : m_model.aryTemplateItems()) {
        entry->onlyChooseTheItem(false);
        entry->setDelegate(nullptr);
    }
}

void PhotoLineViewController::loadView()
{
    registerTimelineViews();
    ViewController::loadView();
    if (!isViewLoaded()) {
        auto* back = new PhotoLineBackView;
        back->setFrameSize(makeSize(1200, PhotoLineModel::kDefaultTrackHeight));
        setView(back);
    }
    View* track = view();
    if (auto* back = photoLineBackView())
        back->setDelegate(this);
    // The drop marker: 2 px wide and as high as the track, shown while a drop is offered.
    m_insertLineDrawView = new InsertLineDrawView(makeRect(0, 0, 2, track->frame().size.height), track);
    m_insertLineDrawView->setAutoresizingMask(ViewHeightSizable);
    m_insertLineDrawView->hide();
    m_insert = -1;
}

PhotoLineBackView* PhotoLineViewController::photoLineBackView()
{
    return qobject_cast<PhotoLineBackView*>(view());
}

// Answers from the last syncViews, so an entry inserted since then gives null.
PhotoTemplateView* PhotoLineViewController::viewForTemplate(const PhotoTemplateModel* entry) const
{
    for (const auto& views : m_views)
        if (views.entry == entry)
            return views.view;
    return nullptr;
}

TransitionViewItem* PhotoLineViewController::transitionViewForTemplate(const PhotoTemplateModel* entry) const
{
    for (const auto& views : m_views)
        if (views.entry == entry)
            return views.transition;
    return nullptr;
}

PhotoItemView* PhotoLineViewController::viewForPhotoItem(const PhotoItemModel* tile) const
{
    for (const auto& views : m_views)
        for (const auto& [model, view] : views.tiles)
            if (model == tile)
                return view;
    return nullptr;
}

void PhotoLineViewController::syncViews()
{
    if (m_viewsParent != view()) {
        // The track's view went (and its children with it): start afresh.
        m_views.clear();
        m_viewsParent = view();
    }
    m_model.setTrackHeight(view()->frame().size.height);
    // A zoom or a re-layout keeps the structure: only frames change.
    if (!viewsMatchModel())
        rebuildViews();
    placeViews();
}

// Compares by address and position, so a mere change of order also counts as a mismatch. So does a
// null view, for which rebuildViews then makes a new one.
bool PhotoLineViewController::viewsMatchModel() const
{
    const auto& entries = m_model.aryTemplateItems();
    if (entries.size() != m_views.size())
        return false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const EntryViews& views = m_views[i];
        const auto& tiles = entries[i]->aryPhotoItems();
        if (views.entry != entries[i].get() || !views.view || views.tiles.size() != tiles.size())
            return false;
        // Only a missing transition view matters. One left from a removed transition may stay,
        // since placeViews hides it by the model's flag.
        if (entries[i]->isContainTransition_() && !views.transition)
            return false;
        for (std::size_t j = 0; j < tiles.size(); ++j)
            if (views.tiles[j].first != tiles[j].get() || !views.tiles[j].second)
                return false;
    }
    return true;
}

void PhotoLineViewController::rebuildViews()
{
    View* track = view();
    std::unordered_map<const PhotoTemplateModel*, EntryViews> oldEntries;
    std::unordered_map<const PhotoItemModel*, PhotoItemView*> oldTiles;
    for (auto& views : m_views) {
        // All tile views go into one map, whatever their entry, so a tile that moved to another
        // entry finds its view again.
        for (auto& [model, tileView] : views.tiles)
            oldTiles.emplace(model, tileView);
        // The reused record must start without tiles: they are added again below in the model's
        // order.
        views.tiles.clear();
        oldEntries.emplace(views.entry, std::move(views));
    }
    m_views.clear();
    m_views.reserve(m_model.aryTemplateItems().size());
    for (const auto& entry : m_model.aryTemplateItems()) {
        EntryViews views;
        if (const auto it = oldEntries.find(entry.get()); it != oldEntries.end()) {
            views = std::move(it->second);
            oldEntries.erase(it);
        }
        views.entry = entry.get();
        if (!views.view) {
            views.view = new PhotoTemplateView(entry, track);
            views.view->show();
        }
        if (!views.transition && entry->isContainTransition_()) {
            // Not shown here: placeViews sets its visibility from the model.
            views.transition = new TransitionViewItem(entry, track);
            views.transition->setEntryView(views.view);
        }
        for (const auto& tile : entry->aryPhotoItems()) {
            PhotoItemView* tileView = nullptr;
            if (const auto it = oldTiles.find(tile.get()); it != oldTiles.end()) {
                tileView = it->second;
                oldTiles.erase(it);
            }
            if (!tileView) {
                tileView = new PhotoItemView(tile, views.view);
                tileView->show();
            } else if (tileView->parentWidget() != views.view) {
                // Moved to another entry: re-parented before its old entry's view can go.
                tileView->setParent(views.view);
                // Qt hides a widget when its parent changes, so it has to be shown again.
                tileView->show();
            }
            views.tiles.emplace_back(tile.get(), tileView);
        }
        m_views.push_back(std::move(views));
    }
    // What is left went out of the model (tiles first: their old entry's view may go too).
    for (auto& [model, tileView] : oldTiles) {
        if (tileView) {
            // Hiding takes effect at once, while the deletion waits for the event loop, so a view
            // whose own event led to this edit can still finish its handler.
            tileView->hide();
            tileView->deleteLater();
        }
    }
    for (auto& [model, views] : oldEntries) {
        for (View* v : {static_cast<View*>(views.view), static_cast<View*>(views.transition)}) {
            if (v) {
                v->hide();
                v->deleteLater();
            }
        }
    }
}

// Needs m_views to match the entries index by index with no null views, as viewsMatchModel checks
// or rebuildViews leaves it.
void PhotoLineViewController::placeViews()
{
    const auto& entries = m_model.aryTemplateItems();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& entry = entries[i];
        EntryViews& views = m_views[i];
        // Tiles first: the entry's resize then finds them in place.
        const auto& tiles = entry->aryPhotoItems();
        for (std::size_t j = 0; j < tiles.size(); ++j)
            views.tiles[j].second->setFrame(tiles[j]->frame());
        views.view->setFrame(entry->frame());
        views.view->syncDraggedTypes(); // a segment left with one clip turns single
        if (TransitionViewItem* transition = views.transition) {
            const auto& model = entry->transitionViewItem();
            transition->setFrame(model->frame());
            if (transition->isHidden() != model->isHidden())
                transition->setVisible(!model->isHidden());
        }
    }
}

void PhotoLineViewController::becomeFirstResponder()
{
    if (isViewLoaded())
        view()->makeFirstResponder();
}

void PhotoLineViewController::insertTemplateItems(const PhotoLineModel::Entries& entries, int insertPort)
{
    view(); // the track's height places the entries
    m_model.setTrackHeight(view()->frame().size.height);
    m_model.insertTemplateItems(entries, insertPort, this);
    refreshTemplateItemPoint();
}

// All entries go before the one refresh. The argument must not be the model's own list, which
// shrinks during the loop.
void PhotoLineViewController::removeTemplateItems(const PhotoLineModel::Entries& entries)
{
    for (const auto& entry : entries)
        m_model.removeTemplateItem(entry);
    refreshTemplateItemPoint();
}

// Each step builds on the one before: the layout may drop emptied entries, so the views are
// matched after it, and the snapshot is published before the delegate hears of the change, so that
// a lookup made from its callbacks finds the new state. Without a delegate the views and the
// snapshot are still brought up to date.
void PhotoLineViewController::refreshTemplateItemPoint()
{
    view();
    m_model.layoutEntries();
    syncViews();
    m_model.publishSnapshot();
    if (!m_delegate)
        return;
    m_delegate->flushTimeLineBackViewSize();
    flushDrawLineSacle();
    changeTheProject();
}

void PhotoLineViewController::flushZoomValue()
{
    for (const auto& entry : m_model.aryTemplateItems())
        entry->flushZoomValue();
    refreshTemplateItemPoint();
}

void PhotoLineViewController::flushDrawLineSacle()
{
    if (m_delegate)
        m_delegate->flushDrawLine(m_model.endTimes());
}

PhotoTemplateEntry PhotoLineViewController::getPhotoTemplateForTime(float t)
{
    // Each entry lookup takes the newest snapshot and remembers it with its time for the two
    // methods below.
    t_frameLookup = {this, t, m_model.snapshot()};
    return t_frameLookup.snapshot->entryForTime(t);
}

float PhotoLineViewController::getTimeForTemplateTime(float t)
{
    // The exact comparison works when a player passes the same t to both calls. After
    // getPhotoTemplateForTime(4), a call with 4 uses that snapshot, while 4.5 reads the newest.
    if (t_frameLookup.track == this && t_frameLookup.time == t && t_frameLookup.snapshot)
        return t_frameLookup.snapshot->localTime(t);
    return m_model.snapshot()->localTime(t);
}

PhotoTemplateEntry PhotoLineViewController::getPreTemplateItemForItem(const PhotoTemplateEntry& entry)
{
    std::shared_ptr<const PhotoTrackSnapshot> snapshot;
    // The remembered snapshot serves only if it contains this model; otherwise the entry belongs
    // to another state and the newest is asked.
    if (t_frameLookup.track == this && t_frameLookup.snapshot
        && t_frameLookup.snapshot->indexOfModel.count(entry.playData_()))
        snapshot = t_frameLookup.snapshot;
    else
        snapshot = m_model.snapshot();
    return snapshot->previous(entry);
}

void PhotoLineViewController::chooseTemplate(const std::shared_ptr<PhotoTemplateModel>& entry, bool isPhotoSuperItem)
{
    m_model.chooseTemplate(entry, isPhotoSuperItem);
    flushChooseItemType();
}

void PhotoLineViewController::templateItemCommandChoose(const std::shared_ptr<PhotoTemplateModel>& entry)
{
    m_model.templateItemCommandChoose(entry);
    flushChooseItemType();
}

void PhotoLineViewController::templateItemShiftChoose(const std::shared_ptr<PhotoTemplateModel>& entry)
{
    m_model.templateItemShiftChoose(entry);
    flushChooseItemType();
}

// Also forgets the drag range before it reports the type. With no delegate, neither happens.
void PhotoLineViewController::flushChooseItemType()
{
    if (!m_delegate)
        return;
    clearAllDragChoose();
    m_delegate->chooseItemType(m_model.chooseItemType());
}

bool PhotoLineViewController::deleteChosenItem()
{
    if (!m_model.deleteChosenItem())
        return false;
    flushChooseItemType();
    refreshTemplateItemPoint();
    becomeFirstResponder();
    return true;
}

void PhotoLineViewController::clearAllData()
{
    cancelImports(); // their entries belong to what is cleared
    m_model.clearAllData();
    // The widgets are touched only when a view exists, so clearing an unloaded track does not need
    // one.
    if (isViewLoaded()) {
        syncViews();
        drawInsertLineAtNum(-1);
        flushDragTemplateDraw();
    }
    // Without this a player would go on finding the cleared entries. Unlike
    // refreshTemplateItemPoint, this path sends no changeTheProject.
    m_model.publishSnapshot();
    flushChooseItemType();
    becomeFirstResponder();
}

void PhotoLineViewController::readAllDateFromDic(const QVariantMap& dictionary)
{
    clearAllData();
    view();
    // The model sets each entry's y as it inserts, so the height must be right before the read.
    m_model.setTrackHeight(view()->frame().size.height);
    m_model.readAllDateFromDic(dictionary, this);
    // Widths are not stored: they follow the current zoom.
    for (const auto& entry : m_model.aryTemplateItems())
        entry->flushZoomValue();
    refreshTemplateItemPoint();
}

void PhotoLineViewController::flushPhotoLineAudioItem()
{
    if (!m_delegate)
        return;
    // Start and end times are worked out from the frames, so this has to follow a layout with the
    // current widths.
    for (const auto& sound : m_model.clipSounds())
        m_delegate->addPhotoLineMusicItem(sound.path, sound.audioLength, sound.startTime, sound.endTime);
}

bool PhotoLineViewController::isEditing()
{
    return m_delegate && m_delegate->isEditing();
}

void PhotoLineViewController::editISelectItem()
{
    if (m_delegate)
        m_delegate->editISelectItem();
}

void PhotoLineViewController::deleteSelectItem()
{
    if (m_delegate)
        m_delegate->deleteSelectItem();
}

void PhotoLineViewController::changeTheProject()
{
    if (!m_delegate)
        return;
    clearAllDragChoose();
    // The lambda holds the delegate and not the controller, so it reads no member when it runs.
    MainWndServices* delegate = m_delegate;
    performOnMainThread([delegate] { delegate->changeTheProject(); }, true);
}

// Like the two methods below, passes the progress of a load on and does nothing without a
// delegate.
void PhotoLineViewController::startLoadPhoto(int count)
{
    if (m_delegate)
        m_delegate->startLoadPhoto(count);
}

void PhotoLineViewController::finishOneItemAdd()
{
    if (m_delegate)
        m_delegate->finishOneItemAdd();
}

void PhotoLineViewController::endLoadPhoto()
{
    if (m_delegate)
        m_delegate->endLoadPhoto();
}
