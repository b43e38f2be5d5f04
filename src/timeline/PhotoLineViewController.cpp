#include "timeline/PhotoLineViewController.h"

#include "foundation/MainThread.h"
#include "timeline/PhotoItemView.h"
#include "timeline/PhotoLineBackView.h"
#include "timeline/PhotoTemplateView.h"
#include "timeline/TransitionViewItem.h"

#include <unordered_set>

PhotoLineViewController::PhotoLineViewController(QObject* parent)
    : ViewController(QStringLiteral("PhotoLineViewController"), parent)
{
    registerTimelineArchiveClasses();
}

PhotoLineViewController::~PhotoLineViewController()
{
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
}

PhotoLineBackView* PhotoLineViewController::photoLineBackView() { return qobject_cast<PhotoLineBackView*>(view()); }

PhotoTemplateView* PhotoLineViewController::viewForTemplate(const PhotoTemplateModel* entry) const
{
    const auto it = m_entryViews.find(entry);
    return it == m_entryViews.end() ? nullptr : it->second.view.data();
}

TransitionViewItem* PhotoLineViewController::transitionViewForTemplate(const PhotoTemplateModel* entry) const
{
    const auto it = m_entryViews.find(entry);
    return it == m_entryViews.end() ? nullptr : it->second.transition.data();
}

PhotoItemView* PhotoLineViewController::viewForPhotoItem(const PhotoItemModel* tile) const
{
    const auto it = m_tileViews.find(tile);
    return it == m_tileViews.end() ? nullptr : it->second.data();
}

void PhotoLineViewController::syncViews()
{
    View* track = view();
    m_model.setTrackHeight(track->frame().size.height);
    std::unordered_set<const PhotoTemplateModel*> liveEntries;
    std::unordered_set<const PhotoItemModel*> liveTiles;
    liveEntries.reserve(m_model.aryTemplateItems().size());
    for (const auto& entry : m_model.aryTemplateItems()) {
        liveEntries.insert(entry.get());
        EntryViews& views = m_entryViews[entry.get()];
        if (!views.view) {
            views.view = new PhotoTemplateView(entry, track);
            views.view->show();
        }
        if (!views.transition) {
            views.transition = new TransitionViewItem(entry, track);
            views.transition->setEntryView(views.view);
        }
        if (views.view->frame() != entry->frame())
            views.view->setFrame(entry->frame());
        const auto& transition = entry->transitionViewItem();
        if (views.transition->frame() != transition->frame())
            views.transition->setFrame(transition->frame());
        if (views.transition->isHidden() != transition->isHidden())
            views.transition->setVisible(!transition->isHidden());
        for (const auto& tile : entry->aryPhotoItems()) {
            liveTiles.insert(tile.get());
            QPointer<PhotoItemView>& tileView = m_tileViews[tile.get()];
            if (!tileView) {
                tileView = new PhotoItemView(tile, views.view);
                tileView->show();
            } else if (tileView->parentWidget() != views.view) {
                // Moved to another entry: re-parented before its old entry's view can go.
                tileView->setParent(views.view);
                tileView->show();
            }
            if (tileView->frame() != tile->frame())
                tileView->setFrame(tile->frame());
        }
    }
    for (auto it = m_tileViews.begin(); it != m_tileViews.end();) {
        if (liveTiles.count(it->first)) {
            ++it;
            continue;
        }
        if (it->second) {
            it->second->hide();
            it->second->deleteLater();
        }
        it = m_tileViews.erase(it);
    }
    for (auto it = m_entryViews.begin(); it != m_entryViews.end();) {
        if (liveEntries.count(it->first)) {
            ++it;
            continue;
        }
        for (View* v : {static_cast<View*>(it->second.view.data()), static_cast<View*>(it->second.transition.data())}) {
            if (v) {
                v->hide();
                v->deleteLater();
            }
        }
        it = m_entryViews.erase(it);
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

void PhotoLineViewController::removeTemplateItems(const PhotoLineModel::Entries& entries)
{
    for (const auto& entry : entries)
        m_model.removeTemplateItem(entry);
    refreshTemplateItemPoint();
}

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

PhotoTemplateEntry PhotoLineViewController::getPhotoTemplateForTime(float t) { return m_model.snapshot()->entryForTime(t); }

float PhotoLineViewController::getTimeForTemplateTime(float t) { return m_model.snapshot()->localTime(t); }

PhotoTemplateEntry PhotoLineViewController::getPreTemplateItemForItem(const PhotoTemplateEntry& entry)
{
    return m_model.snapshot()->previous(entry);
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

void PhotoLineViewController::flushChooseItemType()
{
    if (!m_delegate)
        return;
    m_model.clearAllDragChoose();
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
    m_model.clearAllData();
    if (isViewLoaded())
        syncViews();
    m_model.publishSnapshot();
    flushChooseItemType();
    becomeFirstResponder();
}

void PhotoLineViewController::readAllDateFromDic(const QVariantMap& dictionary)
{
    clearAllData();
    view();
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
    for (const auto& sound : m_model.clipSounds())
        m_delegate->addPhotoLineMusicItem(sound.path, sound.audioLength, sound.startTime, sound.endTime);
}

bool PhotoLineViewController::isEditing() { return m_delegate && m_delegate->isEditing(); }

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
    m_model.clearAllDragChoose();
    MainWndServices* delegate = m_delegate;
    performOnMainThread([delegate] { delegate->changeTheProject(); }, true);
}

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
