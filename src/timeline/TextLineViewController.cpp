/*
 * Joins the text track's model to its views and to the delegate that stands for the rest of the
 * timeline. Adding or deleting items changes the model first, then syncViews gives it matching
 * views, then refreshTextItemPoint lays the items out, publishes the snapshot and reports the
 * change. Changes of choice skip that path and just report the new choice type. Item views are
 * paired with models by address, so their order in m_views does not matter for lookups. Most calls
 * to the delegate are guarded, as the track also works without one.
 */
#include "timeline/TextLineViewController.h"

#include "foundation/MainThread.h"
#include "model/Globals.h"
#include "render/RenderController.h"
#include "render/TemplateResources.h"
#include "timeline/TextItemView.h"
#include "timeline/TimelineDrawing.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// The text template a new item takes: the second of the store's text templates.
constexpr int kNewItemTemplateIndex = 1;
} // namespace

TextLineViewController::TextLineViewController(QObject* parent)
    : ViewController(QStringLiteral("TextLineViewController"), parent)
{
    // Done at construction so that the archive classes are known before readAllDateFromDic can be
    // called.
    registerTextArchiveClasses();
}

TextLineViewController::~TextLineViewController()
{
    // The views may outlive us in a window; their models must not call back into a dead track.
    for (const auto& item : m_model.aryTextItems()) {
        item->onlyChooseTheItem(false);
        item->setDelegate(nullptr);
    }
    if (isViewLoaded())
        if (auto* back = qobject_cast<TextLineBackView*>(view()))
            back->setDelegate(nullptr);
}

void TextLineViewController::loadView()
{
    // Comes before the base class loads the layout file, which may name TextLineBackView and needs
    // it registered by then.
    registerTextTrackViews();
    ViewController::loadView();
    // The cast also gives null when the loaded view is of another class; the fallback below then
    // replaces it.
    auto* back = isViewLoaded() ? qobject_cast<TextLineBackView*>(view()) : nullptr;
    if (!back) {
        // Without the layout file the track builds its view itself.
        back = new TextLineBackView;
        back->setFrameSize(makeSize(1200, TextLineModel::kDefaultTrackHeight));
        setView(back);
    }
    back->setDelegate(this);
}

TextLineBackView* TextLineViewController::textLineBackView()
{
    return qobject_cast<TextLineBackView*>(view());
}

TextItemView* TextLineViewController::viewForTextItem(const TextItemModel* item) const
{
    for (const auto& [model, view] : m_views)
        if (model == item)
            return view;
    return nullptr;
}

void TextLineViewController::syncViews()
{
    View* track = view();
    // Item y is derived from this height, so the model has to follow the view's real one.
    m_model.setTrackHeight(track->frame().size.height);
    std::vector<std::pair<const TextItemModel*, QPointer<TextItemView>>> kept;
    kept.reserve(m_model.aryTextItems().size());
    for (const auto& item : m_model.aryTextItems()) {
        // An entry whose view has been destroyed does not match, because its QPointer is null, and
        // the item gets a new view.
        const auto it = std::find_if(m_views.begin(), m_views.end(),
                                     [&](const auto& v) { return v.first == item.get() && v.second; });
        if (it != m_views.end()) {
            kept.push_back(std::move(*it));
            // Taking matched entries out leaves just the views whose items are gone, which the
            // loop further down removes.
            m_views.erase(it);
            continue;
        }
        // The track view is the parent and owns the new view; m_views keeps a QPointer that turns
        // null if the view goes first.
        auto* itemView = new TextItemView(item, track);
        itemView->show();
        kept.emplace_back(item.get(), itemView);
    }
    // What is left went out of the model.
    for (auto& [model, itemView] : m_views) {
        if (itemView) {
            itemView->hide();
            // The removal may have started in this view's own event handler, so destruction waits
            // for the event loop, while hide takes the view off the screen at once.
            itemView->deleteLater();
        }
    }
    m_views = std::move(kept);
    for (const auto& [model, itemView] : m_views)
        if (itemView)
            itemView->setFrame(model->frame());
}

void TextLineViewController::flushCursorRects()
{
    for (const auto& [model, itemView] : m_views)
        if (itemView)
            itemView->flushCursorRectForDrag();
}

void TextLineViewController::becomeFirstResponder()
{
    if (isViewLoaded())
        view()->makeFirstResponder();
}

void TextLineViewController::addTextHere()
{
    // Without a delegate the item is asked for at 0, and the layout pass moves it to the first
    // free place. Without a render controller it gets an empty template.
    const float x = m_delegate ? m_delegate->getCurrentPointx() : 0;
    const RenderController* store = g_renderController.load();
    addTextItemInPoint(x, store ? store->informationOfQuartzType(TemplateResources::Text, kNewItemTemplateIndex)
                                : QVariantMap());
}

void TextLineViewController::addTextItemInPoint(float x, const QVariantMap& templateInfo)
{
    view();
    // Set before the item is made, because its y is worked out from the track height.
    m_model.setTrackHeight(view()->frame().size.height);
    m_model.addTextItemInPoint(x, templateInfo, this);
    // The new item's view must exist before the layout pass, which also renews the cursor areas of
    // the views.
    syncViews();
    refreshTextItemPoint();
}

void TextLineViewController::dragTextItemsInsrtPointX(float x)
{
    // Re-ordering neither adds nor removes items, so the views are kept as they are and syncViews
    // is not needed.
    m_model.dragTextItemsInsrtPointX(x);
    refreshTextItemPoint();
}

void TextLineViewController::refreshTextItemPoint()
{
    view();
    m_model.refreshTextItemPoint(m_delegate);
    flushCursorRects();
    // Published after the layout pass, so the render thread gets the final seconds, and before the
    // early return, so that it also happens without a delegate.
    m_model.publishSnapshot();
    if (!m_delegate)
        return;
    m_delegate->flushTimeLineBackViewSize();
    changeTheProject();
}

void TextLineViewController::refreshTextItemTime()
{
    m_model.refreshTextItemTime(m_delegate);
    // The frames stay put here, so neither the cursor areas nor the timeline's size need renewing.
    m_model.publishSnapshot();
}

void TextLineViewController::flushZoomValue()
{
    // Zooming changes frames and leaves the seconds as they are, and no project change is
    // reported.
    m_model.flushZoomValue(m_delegate);
    flushCursorRects();
    m_model.publishSnapshot();
    if (m_delegate)
        m_delegate->flushTimeLineBackViewSize();
}

void TextLineViewController::flushChooseItemType()
{
    if (m_delegate)
        m_delegate->chooseItemType(m_model.chooseItemType());
}

bool TextLineViewController::deleteChosenItem()
{
    // An empty answer means the model changed nothing, so views, snapshot and project are left
    // alone.
    if (m_model.deleteChosenItem().empty())
        return false;
    // Drops the views of the deleted items before the layout pass goes over the remaining ones.
    if (isViewLoaded())
        syncViews();
    flushChooseItemType();
    refreshTextItemPoint();
    becomeFirstResponder();
    return true;
}

void TextLineViewController::clearAllData()
{
    m_model.clearAllData();
    if (isViewLoaded())
        syncViews();
    // Without this the render thread would go on finding the removed items in the old snapshot.
    m_model.publishSnapshot();
    flushChooseItemType();
    becomeFirstResponder();
}

void TextLineViewController::readAllDateFromDic(const QVariantMap& dictionary)
{
    // Takes the old items' views away and reports the empty choice before new items arrive.
    clearAllData();
    view();
    // The model centres the items it reads by this height, so it is set before reading.
    m_model.setTrackHeight(view()->frame().size.height);
    m_model.readAllDateFromDic(dictionary, this);
    syncViews();
    flushCursorRects();
    // No layout pass runs after loading: the items keep their stored x, and the snapshot takes the
    // seconds they hold.
    m_model.publishSnapshot();
}

void TextLineViewController::chooseTextItem(const std::shared_ptr<TextItemModel>& item)
{
    m_model.chooseTextItem(item);
    flushChooseItemType();
}

void TextLineViewController::textItemCommandChoose(const std::shared_ptr<TextItemModel>& item)
{
    m_model.textItemCommandChoose(item);
    flushChooseItemType();
}

void TextLineViewController::textItemShiftChoose(const std::shared_ptr<TextItemModel>& item)
{
    m_model.textItemShiftChoose(item);
    flushChooseItemType();
}

QImage TextLineViewController::getDragImage()
{
    const Rect span = m_model.chosenSpan();
    return TimelineDrawing::dragPicture(span.size.width, m_model.trackHeight(), [&](QPainter& p) {
        for (const auto& item : m_model.aryChooseTextItem()) {
            const Rect f = item->frame();
            p.save();
            // Moves from track to picture coordinates: with the span starting at 154, an item at
            // 304 is drawn at 150. Gaps between chosen items stay in the picture, and save and
            // restore keep the shifts from adding up.
            p.translate(f.origin.x - span.origin.x, f.origin.y);
            TextItemView::drawViewItemInRect(p, makeRect(0, 0, f.size.width, f.size.height), f.size, item->strText_(),
                                             item->isChoose_());
            p.restore();
        }
    });
}

void TextLineViewController::changeTheProject()
{
    if (!m_delegate)
        return;
    // The lambda copies this pointer instead of capturing the controller, so running it does not
    // touch the controller.
    MainWndServices* delegate = m_delegate;
    performOnMainThread([delegate] { delegate->changeTheProject(); }, true);
}

bool TextLineViewController::isEditing()
{
    return m_delegate && m_delegate->isEditing();
}

void TextLineViewController::editISelectItem()
{
    if (m_delegate)
        m_delegate->editISelectItem();
}

void TextLineViewController::deleteSelectItem()
{
    if (m_delegate)
        m_delegate->deleteSelectItem();
}
