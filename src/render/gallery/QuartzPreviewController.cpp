/*
 * Runs a panel of four template galleries and the live preview of the cell under the pointer.
 * awakeFromNib() collects the views, gives each gallery the panel's size, then builds and lays out
 * its cells; switchToQuartzType() later swaps galleries, at once or with a slide. On hover,
 * didEnterQuartzPreview() prepares a renderer and publishes it with the cell's id in a slot
 * guarded by a mutex. makeQuartzRendererImageOf() queues a job that reads the slot, draws one
 * frame and delivers it to the cell on the main thread.
 */
#include "render/gallery/QuartzPreviewController.h"

#include "foundation/Bundle.h"
#include "foundation/MainThread.h"
#include "foundation/NotificationCenter.h"
#include "appkit/ViewRegistry.h"
#include "model/OperationThreadQueue.h"
#include "render/PlenvorRenderer.h"
#include "render/RenderController.h"
#include "render/gallery/QuartzBackView.h"
#include "render/gallery/QuartzPreviewDrag.h"

#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kCellWidth = 100;
constexpr double kCellHeight = 105;
// Type 2 has no gallery, so loops use this list instead of counting from 0 to 4. isGalleryType()
// and the switches by type have to name the same values.
constexpr int kGalleryTypes[] = {0, 1, 3, 4};

// Guards the lookups that use a type directly as an index into m_vSubViews and m_scvScrollViews.
bool isGalleryType(int type)
{
    return type == 0 || type == 1 || type == 3 || type == 4;
}

const char* subViewName(int type)
{
    switch (type) {
    case 0:
        return "vSlideshowQuartzSubView";
    case 1:
        return "vMotionQuartzSubView";
    case 3:
        return "vTransitionQuartzSubView";
    case 4:
        return "vTextQuartzSubView";
    default:
        return "";
    }
}

const char* scrollViewName(int type)
{
    switch (type) {
    case 0:
        return "scvSlideshowQuartzScrollView";
    case 1:
        return "scvMotionQuartzScrollView";
    case 3:
        return "scvTransitionQuartzScrollView";
    case 4:
        return "scvTextQuartzScrollView";
    default:
        return "";
    }
}

} // namespace

// Runs for each controller constructed, hence the checks that keep a class from being registered
// twice.
void QuartzPreviewController::registerViewClasses()
{
    if (!ViewRegistry::isRegistered(QStringLiteral("QuartzBackView")))
        ViewRegistry::registerView<QuartzBackView>(QStringLiteral("QuartzBackView"));
    if (!ViewRegistry::isRegistered(QStringLiteral("QuartzPreviewView")))
        ViewRegistry::registerView<QuartzPreviewView>(QStringLiteral("QuartzPreviewView"));
}

// Calls frame() on the root and on the View objects at any depth below it and drops the results,
// so just the effect of the call counts. awakeFromNib() does this before it sets resizing masks or
// moves views.
void QuartzPreviewController::adoptLayoutFrames(View* root)
{
    if (!root)
        return;
    (void)root->frame();
    for (View* v : root->findChildren<View*>())
        (void)v->frame();
}

QuartzPreviewController::QuartzPreviewController(QObject* parent)
    : ViewController(QStringLiteral("QuartzPreviewController"), parent), m_hover(std::make_shared<HoverSlot>()),
      m_imgMotionImage(Bundle::imageNamed(QStringLiteral("MotionImage.png"))),
      m_imgTransitionImageA(Bundle::imageNamed(QStringLiteral("TransitionImageA.png"))),
      m_imgTransitionImageB(Bundle::imageNamed(QStringLiteral("TransitionImageB.png")))
{
    registerViewClasses();
}

QuartzPreviewController::~QuartzPreviewController()
{
    // Frames still queued keep the slot alive and find no renderer for any cell.
    publishRenderer(nullptr, 0);
    // The observer's block captures this, so it must not outlive the controller.
    NotificationCenter::defaultCenter().removeObserver(this);
}

// ---- lookups ----

View* QuartzPreviewController::quartzSubViewOfType(int type) const
{
    return isGalleryType(type) ? m_vSubViews[type].data() : nullptr;
}

ScrollView* QuartzPreviewController::quartzScrollViewOfType(int type) const
{
    return isGalleryType(type) ? m_scvScrollViews[type].data() : nullptr;
}

QuartzController* QuartzPreviewController::quartzControllerOfType(int type) const
{
    if (!m_oRenderController || !isGalleryType(type))
        return nullptr;
    return m_oRenderController->quartzControllerOfType(type);
}

QList<QPointer<QuartzPreviewView>>* QuartzPreviewController::cellListOfType(int type)
{
    // Casting const away is sound here: this overload runs on a non-const controller, so the list
    // it points to is not const either.
    return const_cast<QList<QPointer<QuartzPreviewView>>*>(std::as_const(*this).cellListOfType(type));
}

const QList<QPointer<QuartzPreviewView>>* QuartzPreviewController::cellListOfType(int type) const
{
    switch (type) {
    case 0:
        return &m_mtArySlideshowPreviews;
    case 1:
        return &m_mtAryMotionPreviews;
    case 3:
        return &m_mtAryTransitionPreviews;
    case 4:
        return &m_mtAryTextPreviews;
    default:
        return nullptr;
    }
}

// A QPointer reads null once its cell is deleted, and such entries are skipped. Positions in the
// result can therefore differ from those in the stored list.
QList<QuartzPreviewView*> QuartzPreviewController::previewsOfType(int type) const
{
    QList<QuartzPreviewView*> cells;
    if (const auto* list = cellListOfType(type))
        for (const auto& cell : *list)
            if (cell)
                cells.append(cell.data());
    return cells;
}

// Finds the item by the cell's own type and title, not by its place in a gallery, so it also works
// for a cell that belongs to none.
const QuartzItem* QuartzPreviewController::quartzItemOfPreview(const QuartzPreviewView* cell) const
{
    if (!cell || !m_oRenderController)
        return nullptr;
    const QuartzController* folder = m_oRenderController->quartzControllerOfType(cell->enumQuartzType());
    return folder ? folder->getQuartzItemByName(cell->strTitle()) : nullptr;
}

void QuartzPreviewController::setupPreviewTiming(QuartzPreviewView* cell, const QuartzItem& item)
{
    const int type = item.enumQuartzType();
    cell->setDTimeRatio(1.0);
    if (type == 0) {
        cell->setDBestDuration(item.dicInformation().value(QStringLiteral("BestDuration")).toDouble());
        cell->setDTimeRatio(2.0);
    } else if (type == 4) {
        cell->setDBestDuration(6.0);
    } else {
        cell->setDBestDuration(3.0);
    }
}

// ---- loading ----

void QuartzPreviewController::awakeFromNib()
{
    m_vBackgroundView = outlet<QuartzBackView>(QStringLiteral("vBackgroundView"));
    m_vQuartzSettingSubview = outlet<View>(QStringLiteral("vQuartzSettingSubview"));
    View* root = view();
    adoptLayoutFrames(root);
    const unsigned fill = ViewWidthSizable | ViewHeightSizable;
    if (m_vBackgroundView)
        m_vBackgroundView->setAutoresizingMask(fill);
    if (m_vQuartzSettingSubview)
        m_vQuartzSettingSubview->setAutoresizingMask(fill);
    for (int type : kGalleryTypes) {
        m_vSubViews[type] = outlet<View>(QString::fromLatin1(subViewName(type)));
        m_scvScrollViews[type] = outlet<ScrollView>(QString::fromLatin1(scrollViewName(type)));
        if (View* sub = m_vSubViews[type]) {
            // The galleries have to share one parent, since a switch places them all in the same
            // coordinates.
            if (m_vQuartzSettingSubview && sub->superview() != m_vQuartzSettingSubview)
                m_vQuartzSettingSubview->addSubview(sub);
            sub->setHidden(true);
        }
        if (ScrollView* scroll = m_scvScrollViews[type]) {
            scroll->setAutoresizingMask(fill);
            scroll->setDrawsBackground(false);
            scroll->setHasHorizontalScroller(true);
            scroll->setHasVerticalScroller(true);
        }
    }
    // Leaves the slideshow gallery shown, filling the panel.
    m_enumQuartzType = 0;
    // Type 0 has to come last. It is already the current type, so a switch to it at the start
    // would return early and the loop would end on type 4. In this order each gallery is given the
    // panel's bounds once and 0 ends up visible.
    for (int type : {1, 3, 4, 0})
        switchToQuartzType(type, false);
    for (int type : kGalleryTypes) {
        buildGallery(type);
        scrollToTop(type);
    }
    // A panel placed at another size than its layout's lays its galleries out again.
    root->setPostsFrameChangedNotifications(true);
    NotificationCenter::defaultCenter().addObserver(this, kViewFrameDidChangeNotification, root,
                                                    [this](const Notification&) { superDisplayViewDidResize(); });
}

// Expects the type's cell list to be empty: cells are appended, and the second loop pairs cell i
// with item i.
void QuartzPreviewController::buildGallery(int type)
{
    ScrollView* scroll = quartzScrollViewOfType(type);
    QuartzController* folder = quartzControllerOfType(type);
    auto* cells = cellListOfType(type);
    if (!scroll || !folder || !cells)
        return;
    const auto& items = folder->mtAryQuartzItems();
    for (size_t i = 0; i < items.size(); ++i) {
        auto* cell = new QuartzPreviewView(makeRect(0, 0, kCellWidth, kCellHeight), scroll->documentView());
        cell->setODelegate(this);
        cell->setEnumQuartzType(type);
        cell->show();
        cells->append(cell);
    }
    // Needs all the cells in the list, because the number of rows and the document height follow
    // from their count.
    adjustQuartzPreviews(type);
    for (size_t i = 0; i < items.size(); ++i) {
        QuartzPreviewView* cell = (*cells)[qsizetype(i)];
        const QuartzItem& item = *items[i];
        cell->setImgThumbnailImage(item.imgThumbnailImage());
        cell->makeDraggedImageOfAlpha(0.5);
        cell->setImgRenderingImage(QImage());
        setupPreviewTiming(cell, item);
        cell->setBCanPreview(true);
        cell->initInterfaceWithTitle(item.strQuartzName());
    }
}

// ---- layout ----

void QuartzPreviewController::adjustQuartzPreviews(int type)
{
    ScrollView* scroll = quartzScrollViewOfType(type);
    const auto* list = cellListOfType(type);
    if (!scroll || !list)
        return;
    const QList<QuartzPreviewView*> cells = previewsOfType(type);
    const qsizetype n = cells.size();
    const Size panel = view()->bounds().size;

    // At least one column, also in a panel narrower than a cell. A vertical scroller, when the
    // rows overflow, takes its width from the columns, so no sideways scrolling is needed.
    auto columnsFor = [](double width) { return std::max<qsizetype>(1, qsizetype(std::max(0.0, width) / kCellWidth)); };
    // Rounds up: 10 cells in 3 columns fill 3 rows, and as 9 < 10 one more is added. No cells give
    // 0 rows.
    auto rowsFor = [n](qsizetype c) { return n / c + (c * (n / c) < n ? 1 : 0); };
    double available = panel.width;
    qsizetype c = columnsFor(available);
    qsizetype r = rowsFor(c);
    if (r * kCellHeight > panel.height) {
        available -= scroll->scrollArea()->verticalScrollBar()->sizeHint().width();
        c = columnsFor(available);
        r = rowsFor(c);
    }
    // The document is at least as high as the panel, so a few cells still start at its top. In a
    // panel narrower than one cell the width stays at 100.
    const double W = std::trunc(std::max(double(c) * kCellWidth, available));
    const double H = std::trunc(std::max(double(r) * kCellHeight, panel.height));
    scroll->documentView()->setFrameSize(makeSize(W, H));

    // The space left over is spread evenly: between the cells and at both ends.
    const double gap = std::trunc((W - double(c) * kCellWidth) / double(c + 1));
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype col = i % c, row = i / c;
        const double x = std::trunc(double(col) * kCellWidth + double(col + 1) * gap);
        // y grows upwards, so row 0 gets the highest y. In the example above cell 4 is in column
        // 1, row 1: x = 100 + 2 * 8 = 116 and y = 420 - 210 = 210.
        const double y = std::trunc(H - double(row + 1) * kCellHeight);
        // The inset leaves 3 units free at the left and right and 3.15 above and below, so
        // neighbours stay apart even with a gap of 0.
        cells[i]->setFrame(insetRect(makeRect(x, y, kCellWidth, kCellHeight), kCellWidth * 0.03, kCellHeight * 0.03));
    }
}

// With y growing upwards the top is at the far end: a document 420 high in a visible area of 300
// scrolls to y = 120.
void QuartzPreviewController::scrollToTop(int type)
{
    if (ScrollView* scroll = quartzScrollViewOfType(type)) {
        const double docHeight = scroll->documentView()->frame().size.height;
        scroll->scrollToPoint(makePoint(0, docHeight - scroll->contentSize().height));
    }
}

void QuartzPreviewController::superDisplayViewDidResize()
{
    // During a slide the animation owns the frames, so the shown gallery is left alone;
    // animationDidEnd() then fits it to the new size.
    if (View* shown = quartzSubViewOfType(m_enumQuartzType); shown && !m_oViewsAnimation)
        shown->setFrame(view()->bounds());
    for (int type : kGalleryTypes)
        adjustQuartzPreviews(type);
}

void QuartzPreviewController::previewsEnableOrNot(bool enable)
{
    for (int type : kGalleryTypes) {
        for (QuartzPreviewView* cell : previewsOfType(type)) {
            // Previews stop in both cases, so enabling does not resume one that was running.
            cell->stopPreviewing();
            cell->setBCanPreview(enable);
        }
    }
}

// ---- switching ----

void QuartzPreviewController::hideGalleriesBut(int type)
{
    for (int t : kGalleryTypes)
        if (View* sub = quartzSubViewOfType(t))
            sub->setHidden(t != type);
}

// m_enumQuartzType changes when a slide starts, not when it ends. A second request for the gallery
// now sliding in therefore does nothing, and a request for another one starts from it.
void QuartzPreviewController::switchToQuartzType(int type, bool animate)
{
    if (!isGalleryType(type) || type == m_enumQuartzType)
        return;
    View* current = quartzSubViewOfType(m_enumQuartzType);
    View* next = quartzSubViewOfType(type);
    const Rect B = view()->bounds();
    if (!animate) {
        // A running slide has to go first, or it would go on moving the frames set below.
        if (m_oViewsAnimation) {
            m_oViewsAnimation->stopAnimation();
            m_oViewsAnimation.reset();
        }
        if (current)
            current->setHidden(true);
        m_enumQuartzType = type;
        m_scvCurrentDisplayScrollView = quartzScrollViewOfType(type);
        if (next) {
            next->setFrame(B);
            next->setHidden(false);
        }
        // Catches a third gallery. If a slide from 0 to 1 is cut short by a direct switch to 3,
        // current is 1, and gallery 0 would otherwise stay visible.
        hideGalleriesBut(type);
        return;
    }
    if (m_oViewsAnimation) {
        // A slide cut short leaves its outgoing gallery half way: only the one it brought in stays.
        m_oViewsAnimation->stopAnimation();
        m_oViewsAnimation.reset();
        hideGalleriesBut(m_enumQuartzType);
    }
    const double w = B.size.width, h = B.size.height;
    const Rect L = makeRect(-w, 0, w, h);
    const Rect R = makeRect(w, 0, w, h);
    // A higher kind comes in from the right, a lower one from the left.
    const bool fromRight = m_enumQuartzType < type;
    std::vector<ViewAnimation::Entry> entries;
    // In a panel 400 wide, going from 0 to 3 moves the current gallery from x = 0 to -400 and the
    // next from 400 to 0; going from 3 to 0 mirrors both.
    if (current)
        entries.push_back({current, B, fromRight ? L : R});
    if (next)
        entries.push_back({next, fromRight ? R : L, B});
    // The frames are set before next is unhidden, so it does not show up at its old place first.
    for (const auto& e : entries)
        e.view->setFrame(e.startFrame);
    if (next)
        next->setHidden(false);
    m_enumQuartzType = type;
    m_scvCurrentDisplayScrollView = quartzScrollViewOfType(type);
    m_oViewsAnimation = std::make_unique<ViewAnimation>(std::move(entries), kAnimationSeconds);
    // The delegate is set before the start, because animationDidEnd() does the hiding and the
    // clean-up.
    m_oViewsAnimation->setDelegate(this);
    m_oViewsAnimation->startAnimation();
}

void QuartzPreviewController::animationDidEnd(ViewAnimation* animation)
{
    // Ignores the end of an animation that is no longer the current one.
    if (!m_oViewsAnimation || animation != m_oViewsAnimation.get())
        return;
    hideGalleriesBut(m_enumQuartzType);
    // The panel may have been resized during the slide.
    if (View* shown = quartzSubViewOfType(m_enumQuartzType))
        shown->setFrame(view()->bounds());
    // Ends inside the animation's own signal: let it go once that is over.
    m_oViewsAnimation.release()->deleteLater();
}

// ---- hover previews ----

std::shared_ptr<PlenvorRenderer> QuartzPreviewController::oCurrentRender() const
{
    // The copy made under the lock keeps the renderer alive for the caller, even if another one is
    // published right after.
    std::lock_guard lock(m_hover->mutex);
    return m_hover->renderer;
}

// Renderer and cell id change under one lock, so a queued frame cannot pair one cell's id with
// another's renderer. A null renderer with id 0 ends the hover.
void QuartzPreviewController::publishRenderer(std::shared_ptr<PlenvorRenderer> renderer, quint64 cellId)
{
    std::shared_ptr<PlenvorRenderer> previous;
    {
        std::lock_guard lock(m_hover->mutex);
        previous = std::move(m_hover->renderer);
        m_hover->renderer = std::move(renderer);
        m_hover->cellId = cellId;
    }
    // previous goes here, outside the lock, unless a queued frame still holds it.
}

QVariantMap QuartzPreviewController::hoverInputsOf(const QuartzItem& item, int type)
{
    QVariantMap inputs;
    const QVariantMap& info = item.dicInformation();
    switch (type) {
    case 0: {
        m_mtArySlideshowImages.clear();
        // A missing BestCount gives 0 images, -2 gives 0 as well and 1500 is cut to 1000, which
        // bounds the loading done on a hover.
        const qint64 count = std::clamp<qint64>(info.value(QStringLiteral("BestCount")).toLongLong(), 0, 1000);
        for (qint64 i = 0; i < count; ++i) {
            const QImage image = Bundle::imageNamed(QStringLiteral("Preview%1.jpg").arg(i));
            QVariantMap entry;
            if (!image.isNull())
                entry.insert(QStringLiteral("Image"), image);
            // An image that cannot be loaded still adds an empty entry, so the list keeps the
            // requested length and order.
            m_mtArySlideshowImages.append(entry);
        }
        inputs.insert(QStringLiteral("Images"), m_mtArySlideshowImages);
        break;
    }
    case 1: {
        inputs.insert(QStringLiteral("Image"), m_imgMotionImage);
        const QVariantMap args = info.value(QStringLiteral("DefaultArguments")).toMap();
        // Just the keys present in the template's default arguments are passed on; for an absent
        // one nothing is set.
        for (const QString& key : {QStringLiteral("FromInfo"), QStringLiteral("ToInfo"), QStringLiteral("MaskInfo")})
            if (args.contains(key))
                inputs.insert(key, args.value(key));
        break;
    }
    case 3:
        inputs.insert(QStringLiteral("ImageA"), m_imgTransitionImageA);
        inputs.insert(QStringLiteral("ImageB"), m_imgTransitionImageB);
        break;
    // Type 4 gets no pictures, just the start time below.
    default:
        break;
    }
    inputs.insert(QStringLiteral("Time"), 0.0);
    return inputs;
}

void QuartzPreviewController::didEnterQuartzPreview(QuartzPreviewView* cell)
{
    if (!cell)
        return;
    // This stops the entered cell too if it is in the shown gallery; it is started again at the
    // end.
    for (QuartzPreviewView* other : previewsOfType(m_enumQuartzType))
        other->stopPreviewing();
    // A picker's cell is in no gallery: it is stopped as well.
    if (m_previewingCell && m_previewingCell != cell)
        m_previewingCell->stopPreviewing();

    std::shared_ptr<PlenvorRenderer> renderer;
    if (const QuartzItem* item = quartzItemOfPreview(cell)) {
        // A copy, so the rendering size is not written into the item's own information.
        QVariantMap info = item->dicInformation();
        info.insert(QStringLiteral("RenderingWidth"), kRenderingWidth);
        info.insert(QStringLiteral("RenderingHeight"), kRenderingHeight);
        // m_oRenderController is set here, since quartzItemOfPreview() finds no item without it.
        renderer = m_oRenderController->renderWithInformation(info);
        if (renderer) {
            const QVariantMap inputs = hoverInputsOf(*item, cell->enumQuartzType());
            for (auto it = inputs.begin(); it != inputs.end(); ++it)
                renderer->setValue(it.value(), it.key());
        }
    }
    // Only now, set up, may the render thread see it.
    publishRenderer(std::move(renderer), cell->cellId());
    m_previewingCell = cell;
    // Comes after publishing, so the first frame the cell asks for already finds its id in the
    // slot. That holds without a renderer too: the id is published with null, and the frame is
    // then empty.
    cell->startPreviewing();
}

// Example: the pointer moves from cell 7 to cell 8, and the exit of 7 arrives after the entry of
// 8. The slot then holds 8, so cell 7 stops but the renderer and m_previewingCell stay.
void QuartzPreviewController::didExitQuartzPreview(QuartzPreviewView* cell)
{
    if (!cell)
        return;
    cell->stopPreviewing();
    // A late exit of the cell left before must not take the next cell's renderer.
    bool own = false;
    {
        std::lock_guard lock(m_hover->mutex);
        own = m_hover->cellId == cell->cellId();
    }
    if (own)
        publishRenderer(nullptr, 0);
    if (m_previewingCell == cell)
        m_previewingCell = nullptr;
}

// The job runs on the queue and may outlast both the cell and the controller. It therefore carries
// the cell's id as a number, a QPointer that is tested on the main thread, and its own share of
// the slot instead of this.
void QuartzPreviewController::makeQuartzRendererImageOf(QuartzPreviewView* cell, double time)
{
    if (!cell)
        return;
    QPointer<QuartzPreviewView> target(cell);
    const quint64 cellId = cell->cellId();
    std::shared_ptr<HoverSlot> slot = m_hover;
    OperationThreadQueue::share()->addOperationWithBlock([slot, target, cellId, time]() {
        std::shared_ptr<PlenvorRenderer> renderer;
        bool forThisCell = false;
        {
            // The lock covers just the copying of the pointer. Drawing happens outside it, so a
            // change of hover does not wait for a frame.
            std::lock_guard lock(slot->mutex);
            forThisCell = slot->cellId == cellId;
            if (forThisCell)
                renderer = slot->renderer;
        }
        // The cell's hover has no renderer (its template did not load): an empty frame.
        QImage frame;
        if (renderer) {
            // The moment to draw goes in through the "Time" input, while renderAtTime() is given 0
            // each time. The input has to be set before rendering, and the snapshot taken after
            // it.
            renderer->setValue(time, QStringLiteral("Time"));
            renderer->renderAtTime(0.0);
            frame = renderer->snapshotImage();
        }
        // Cells are widgets, which Qt allows to be touched on the main thread only.
        performOnMainThread(
            [target, frame, forThisCell]() {
                if (!target)
                    return;
                // A frame of another cell's hover is not this cell's picture.
                if (forThisCell)
                    target->setImgRenderingImage(frame);
                target->setNeedsDisplay();
                // Set for a dropped frame as well, so the flag does not depend on whether the
                // hover has moved on.
                target->setBCanRender(true);
            },
            false);
    });
}

// Answers an empty array when no item matches the cell, for instance before a render controller is
// set.
QByteArray QuartzPreviewController::getQuartzInformationOf(QuartzPreviewView* cell)
{
    const QuartzItem* item = quartzItemOfPreview(cell);
    return item ? QuartzPreviewDrag::dragDataOfInformation(item->dicInformation()) : QByteArray();
}
