/*
 * Runs the inspector: ten edit panels stacked in one scrolling column, of which those fitting the
 * edited item are shown. A start call hands the item's parts to the panels and then chooses a
 * stack with displayWithType; flushDisplayFrameWithAnimation places that stack from the top down.
 * endEditting closes the panels of the current stack, tells the delegate and hides the view.
 * Changes reported by panels travel the other way, through the relays at the end. The current
 * type, m_enumEditType, decides both the layout and which panels are ended, so it has to match the
 * records that were started.
 */
#include "editors/ItemEditViewController.h"

#include "foundation/NotificationCenter.h"
#include "appkit/ScrollView.h"
#include "editors/EditorViews.h"
#include "editors/FilterViewController.h"
#include "editors/MaskViewController.h"
#include "editors/NormalTextViewController.h"
#include "editors/PhotoMotionViewController.h"
#include "editors/PhotoTextViewController.h"
#include "editors/SlideshowBGViewController.h"
#include "editors/SlideshowViewController.h"
#include "editors/TemplateViewController.h"
#include "editors/TextMotionViewController.h"
#include "editors/TransitionViewController.h"
#include "model/items/PhotoLineItemImage.h"
#include "model/items/PhotoLineItemText.h"
#include "model/items/PhotoLineItemVideo.h"
#include "model/items/SlideLineItem.h"
#include "model/items/TextLineItem.h"

#include <cmath>
#include <typeinfo>

ItemEditViewController::ItemEditViewController(QObject* parent)
    : ViewController(QStringLiteral("ItemEditViewController"), parent)
{
    // Registration precedes the panels because their layouts name these view classes.
    registerEditorViews();
    // In the order of their views and of the header list.
    m_vCtrlPhotoMotionViewController = new PhotoMotionViewController(this);
    m_vCtrlTransitionViewController = new TransitionViewController(this);
    m_vCtrlFilterViewController = new FilterViewController(this);
    m_vCtrlMaskViewController = new MaskViewController(this);
    m_vCtrlSlideshowViewController = new SlideshowViewController(this);
    m_vCtrlSlideshowBGViewController = new SlideshowBGViewController(this);
    m_vCtrlPhotoTextViewController = new PhotoTextViewController(this);
    m_vCtrlTextMotionViewController = new TextMotionViewController(this);
    m_vCtrlNormalTextViewController = new NormalTextViewController(this);
    m_vCtrlTemplateViewController = new TemplateViewController(this);
}

ItemEditViewController::~ItemEditViewController()
{
    // The frame observer added in awakeFromNib captures this, so it must not outlive the
    // controller.
    NotificationCenter::defaultCenter().removeObserver(this);
    // Cut off first, so that the animation cannot call back into a controller being destroyed.
    if (m_oViewsAnimations)
        m_oViewsAnimations->setDelegate(nullptr);
    // The headers live in this controller's view: when the window took it down first, they are gone.
    if (isViewLoaded())
        for (TopTitleView* header : m_mtAryTopTitleViews)
            if (header)
                header->setODelegate(nullptr);
}

// Order of creation, and the order in which awakeFromNib adds the panel views and collects their
// headers. The vertical order on screen comes from m_stacks instead.
QList<EditPanelController*> ItemEditViewController::panels() const
{
    return {m_vCtrlPhotoMotionViewController, m_vCtrlTransitionViewController, m_vCtrlFilterViewController,
            m_vCtrlMaskViewController,        m_vCtrlSlideshowViewController,  m_vCtrlSlideshowBGViewController,
            m_vCtrlPhotoTextViewController,   m_vCtrlTextMotionViewController, m_vCtrlNormalTextViewController,
            m_vCtrlTemplateViewController};
}

void ItemEditViewController::awakeFromNib()
{
    View* root = view();
    m_slvDisplayView = outlet<ScrollView>(QStringLiteral("slvDisplayView"));
    m_vBackgroundView = outlet<View>(QStringLiteral("vBackgroundView"));
    // A layout lacking the scroll view or the column still gets a working inspector, with both
    // made here.
    if (!m_slvDisplayView) {
        m_slvDisplayView = new ScrollView(root->bounds(), root);
    }
    if (!m_vBackgroundView)
        m_vBackgroundView = new View(makeRect(0, 0, 300, root->bounds().size.height));
    m_slvDisplayView->setFrame(root->bounds());
    m_slvDisplayView->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    m_slvDisplayView->setHasHorizontalScroller(false);
    m_slvDisplayView->setDocumentView(m_vBackgroundView);

    // Each resize of the root lays the column out again without animation. One that arrives while
    // panels are moving therefore ends the movement and puts them straight at their final places.
    root->setPostsFrameChangedNotifications(true);
    NotificationCenter::defaultCenter().addObserver(
        this, kViewFrameDidChangeNotification, root,
        [this](const Notification&) { flushDisplayFrameWithAnimation(false); });

    for (EditPanelController* panel : panels()) {
        // The picker lists its templates when the panel's view loads: the gallery comes first.
        panel->setGallery(m_vCtrlQuartzPreviewController);
        View* panelView = panel->view();
        m_vBackgroundView->addSubview(panelView);
        // These two panels do not report to the inspector, so no relay below is reached from them.
        if (panel != m_vCtrlMaskViewController && panel != m_vCtrlSlideshowBGViewController)
            panel->setODelegate(this);
        TopTitleView* header = panel->vTopTitleView();
        if (header)
            header->setODelegate(this);
        // May append null for a panel without a header; the nulls are removed after the loop,
        // since topTitlesEnableOrNot calls every entry unchecked.
        m_mtAryTopTitleViews.append(header);
    }

    auto headerOf = [](EditPanelController* panel) { return panel->vTopTitleView(); };
    // Each list runs from top to bottom. A header may belong to several stacks, as the
    // transition's does, because only one stack is shown at a time and there is a single view per
    // panel.
    const QList<TopTitleView*> photo{headerOf(m_vCtrlPhotoMotionViewController),
                                     headerOf(m_vCtrlTransitionViewController), headerOf(m_vCtrlFilterViewController),
                                     headerOf(m_vCtrlMaskViewController)};
    m_stacks[EditPhoto] = photo;
    m_stacks[EditClip] = photo;
    m_stacks[EditTextSlide] = {headerOf(m_vCtrlPhotoTextViewController), headerOf(m_vCtrlTextMotionViewController),
                               headerOf(m_vCtrlTransitionViewController), headerOf(m_vCtrlMaskViewController)};
    m_stacks[EditSlideshow] = {headerOf(m_vCtrlSlideshowViewController), headerOf(m_vCtrlTransitionViewController),
                               headerOf(m_vCtrlSlideshowBGViewController)};
    m_stacks[EditSlideshowPhoto] = {headerOf(m_vCtrlFilterViewController)};
    m_stacks[EditTextItem] = {headerOf(m_vCtrlNormalTextViewController), headerOf(m_vCtrlTemplateViewController)};
    for (auto& stack : m_stacks)
        stack.removeAll(nullptr);
    m_mtAryTopTitleViews.removeAll(nullptr);

    // No stack is filled for EditNothing, so this hides every panel.
    displayWithType(EditNothing);
    // Shown by the first start call.
    root->setHidden(true);
}

EditPanelController* ItemEditViewController::panelOfHeader(const TopTitleView* header) const
{
    // The loaded check comes first, so that a search does not ask an unloaded panel for its
    // header.
    for (EditPanelController* panel : panels())
        if (panel->isViewLoaded() && panel->vTopTitleView() == header)
            return panel;
    return nullptr;
}

QList<TopTitleView*> ItemEditViewController::currentTopTitleViewsOfType(int type) const
{
    // The type indexes m_stacks, so a value outside the known kinds gives an empty list instead of
    // reading past the array.
    if (type < EditPhoto || type > EditTextItem)
        return {};
    return m_stacks[std::size_t(type)];
}

void ItemEditViewController::topTitlesEnableOrNot(bool enable)
{
    for (TopTitleView* header : m_mtAryTopTitleViews)
        header->setBEnable(enable);
}

void ItemEditViewController::displayWithType(int type)
{
    view();
    // Set before the layout call, which takes its stack from this field and not from an argument.
    m_enumEditType = type;
    const QList<TopTitleView*> stack = currentTopTitleViewsOfType(type);
    // A panel without a header is hidden too, because the stacks hold no nulls for contains to
    // match.
    for (EditPanelController* panel : panels())
        panel->view()->setHidden(!stack.contains(panel->vTopTitleView()));
    flushDisplayFrameWithAnimation(false);
}

// Sizes the column to its panels and places them from the top down, at once or by animation.
// Coordinates run upwards, so the first panel gets the highest y. With heights 164, 20 and 100 in
// a scroll view 400.7 high, the column is 400 high and the panels start at y 236, 216 and 116.
void ItemEditViewController::flushDisplayFrameWithAnimation(bool animate)
{
    if (!m_vBackgroundView || !m_slvDisplayView)
        return;
    if (m_oViewsAnimations) {
        // A new layout takes over from one still moving: its end is no longer where views go.
        ViewAnimation* running = m_oViewsAnimations.release();
        // Cleared before stopping, so that the stop cannot reach animationDidEnd.
        running->setDelegate(nullptr);
        running->stopAnimation();
        running->deleteLater();
        // The stopped animation will no longer do this itself, and without it the headers would
        // stay disabled.
        topTitlesEnableOrNot(true);
    }
    // Headers are disabled while panels move; animationDidEnd enables them again.
    if (animate)
        topTitlesEnableOrNot(false);

    const QList<TopTitleView*> stack = currentTopTitleViewsOfType(m_enumEditType);
    double H = 0;
    for (const TopTitleView* header : stack)
        H += double(header->currentBackViewHeight());
    // A stack shorter than the visible area gets a column of that height, which keeps the panels
    // at the top and not at the bottom.
    const double scrollHeight = m_slvDisplayView->frame().size.height;
    if (scrollHeight > H)
        H = std::trunc(scrollHeight);

    const Rect old = m_vBackgroundView->frame();
    // The top edge stays where it was: a column at y 0 growing from 284 to 400 moves to y -116,
    // and its top remains at 284.
    m_vBackgroundView->setFrame(makeRect(old.origin.x, old.origin.y + old.size.height - H, old.size.width, H));

    std::vector<ViewAnimation::Entry> entries;
    double S = 0;
    for (TopTitleView* header : stack) {
        // The header's parent is the panel's view, and that is what has to move; moving the header
        // alone would leave the body behind.
        auto* panelView = qobject_cast<View*>(header->parentWidget());
        if (!panelView)
            continue;
        const double h = double(header->currentBackViewHeight());
        const Rect current = panelView->frame();
        const Rect target = makeRect(0, H - S - h, current.size.width, h);
        if (animate)
            entries.push_back({panelView, current, target});
        else
            panelView->setFrame(target);
        S += h;
    }
    if (!animate)
        return;
    m_oViewsAnimations = std::make_unique<ViewAnimation>(std::move(entries), kAnimationSeconds);
    m_oViewsAnimations->setDelegate(this);
    m_oViewsAnimations->startAnimation();
}

void ItemEditViewController::animationDidEnd(ViewAnimation* animation)
{
    // Ignores an animation that a newer layout has already replaced, which would otherwise enable
    // the headers too early.
    if (animation != m_oViewsAnimations.get())
        return;
    // Ownership passes to the event loop because the animation is still inside the call that led
    // here; destroying it now would pull the object from under its own code.
    m_oViewsAnimations.release()->deleteLater();
    topTitlesEnableOrNot(true);
}

void ItemEditViewController::showInspector()
{
    view()->setHidden(false);
}

void ItemEditViewController::startEdittingPhotoLineItem(const std::shared_ptr<PhotoLineItem>& item)
{
    // Comes before the null check, so a null item still shows the inspector, with the stack and
    // records it had before.
    showInspector();
    if (!item)
        return;
    // Compares the exact class, so a subclass of one of these three kinds matches no branch and
    // would need its own. For such an item the panels and the stack stay as they are.
    const std::type_info& kind = typeid(*item);
    if (kind == typeid(PhotoLineItemImage) || kind == typeid(PhotoLineItemVideo)) {
        m_vCtrlPhotoMotionViewController->startEdittingPhotoLineItem(item);
        m_vCtrlTransitionViewController->startEdittingTransitionItem(item->oTransitionItem());
        m_vCtrlFilterViewController->startEdittingFilterItem(item->oFilterItem());
        m_vCtrlMaskViewController->startEdittingMaskItem(item->oMaskItem());
        displayWithType(kind == typeid(PhotoLineItemImage) ? EditPhoto : EditClip);
    } else if (kind == typeid(PhotoLineItemText)) {
        // The exact type match above makes this unchecked cast valid.
        const auto& slide = static_cast<const PhotoLineItemText&>(*item);
        m_vCtrlPhotoTextViewController->startEdittingTextItem(slide.oTextItem());
        m_vCtrlTextMotionViewController->startEdittingPhotoLineItem(item);
        m_vCtrlTransitionViewController->startEdittingTransitionItem(item->oTransitionItem());
        m_vCtrlMaskViewController->startEdittingMaskItem(item->oMaskItem());
        // This stack has no filter panel, which is why no filter record is started for a text
        // slide.
        displayWithType(EditTextSlide);
    }
}

void ItemEditViewController::startEdittingSlideLineItem(const std::shared_ptr<SlideLineItem>& item)
{
    showInspector();
    if (!item)
        return;
    m_vCtrlSlideshowViewController->startEdittingSlideshowItem(item->oSlideshowItem());
    m_vCtrlTransitionViewController->startEdittingTransitionItem(item->oTransitionItem());
    m_vCtrlSlideshowBGViewController->startEdittingSlideshowBGItem(item->oSlideshowBGItem());
    displayWithType(EditSlideshow);
}

void ItemEditViewController::startEdittingSlideshowPhoto(const std::shared_ptr<PhotoLineItem>& item)
{
    showInspector();
    // Text slides are turned away, since the only panel shown here is the filter and they are not
    // edited with one.
    if (!item || typeid(*item) == typeid(PhotoLineItemText))
        return;
    m_vCtrlFilterViewController->startEdittingFilterItem(item->oFilterItem());
    displayWithType(EditSlideshowPhoto);
}

void ItemEditViewController::startEdittingTextLineItem(const std::shared_ptr<TextLineItem>& item)
{
    showInspector();
    if (!item)
        return;
    m_vCtrlNormalTextViewController->startEdittingTextItem(item->oTextItem());
    m_vCtrlTemplateViewController->startEdittingTemplateItem(item->oTemplateItem());
    displayWithType(EditTextItem);
}

// Ends only the panels of the current stack. A panel started on its own through one of the
// single-panel calls below, while outside that stack, keeps its record until its own end call.
void ItemEditViewController::endEditting()
{
    for (TopTitleView* header : currentTopTitleViewsOfType(m_enumEditType))
        if (EditPanelController* panel = panelOfHeader(header))
            panel->endEditting();
    // Told after the panels have ended, so the delegate finds the values they wrote, and before
    // the view is hidden. The type is not reset: a second call runs through the same stack and
    // notifies the delegate again.
    if (m_oDelegate)
        m_oDelegate->itemEditViewControllerWillEndEditting();
    view()->setHidden(true);
}

void ItemEditViewController::updateDisplaySize(const Size& size)
{
    // Passed on whatever is being edited, so the mask panel knows the size even before its stack
    // is shown.
    m_vCtrlMaskViewController->updateDisplaySize(size);
}

void ItemEditViewController::becomeCustomMotion()
{
    // Photos and clips share one motion panel and text slides have another; for the remaining
    // types the call does nothing.
    if (m_enumEditType == EditPhoto || m_enumEditType == EditClip)
        m_vCtrlPhotoMotionViewController->becomeCustomMotion();
    else if (m_enumEditType == EditTextSlide)
        m_vCtrlTextMotionViewController->becomeCustomMotion();
}

void ItemEditViewController::previewMotionInMotionCrop()
{
    if (m_enumEditType == EditPhoto || m_enumEditType == EditClip)
        m_vCtrlPhotoMotionViewController->previewMotionInMotionCrop();
    else if (m_enumEditType == EditTextSlide)
        m_vCtrlTextMotionViewController->previewMotionInMotionCrop();
}

// From here to the relays, each call starts or ends one panel alone. None of them shows the
// inspector or changes the stack, so the caller has to see to it that the right stack is
// displayed.
void ItemEditViewController::startEdittingPhotoMotion(const std::shared_ptr<PhotoLineItem>& item)
{
    m_vCtrlPhotoMotionViewController->startEdittingPhotoLineItem(item);
}

void ItemEditViewController::endEdittingPhotoMotion()
{
    m_vCtrlPhotoMotionViewController->endEditting();
}

void ItemEditViewController::startEdittingTextMotion(const std::shared_ptr<PhotoLineItem>& item)
{
    m_vCtrlTextMotionViewController->startEdittingPhotoLineItem(item);
}

void ItemEditViewController::endEdittingTextMotion()
{
    m_vCtrlTextMotionViewController->endEditting();
}

void ItemEditViewController::startEdittingPhotoLineItemTransition(const std::shared_ptr<PhotoLineItem>& item)
{
    // A null item is handed on as a null record, so the panel is still called.
    m_vCtrlTransitionViewController->startEdittingTransitionItem(item ? item->oTransitionItem() : nullptr);
}

void ItemEditViewController::startEdittingSlideLineItemTransition(const std::shared_ptr<SlideLineItem>& item)
{
    // Photos and slideshows share the one transition panel, so starting either replaces the record
    // the other had there.
    m_vCtrlTransitionViewController->startEdittingTransitionItem(item ? item->oTransitionItem() : nullptr);
}

void ItemEditViewController::endEdittingTransition()
{
    m_vCtrlTransitionViewController->endEditting();
}

void ItemEditViewController::startEdittingSlideshow(const std::shared_ptr<SlideLineItem>& item)
{
    m_vCtrlSlideshowViewController->startEdittingSlideshowItem(item ? item->oSlideshowItem() : nullptr);
}

void ItemEditViewController::endEdittingSlideshow()
{
    m_vCtrlSlideshowViewController->endEditting();
}

void ItemEditViewController::startEdittingTemplate(const std::shared_ptr<TextLineItem>& item)
{
    // Touches only the template panel; the text panel beside it keeps the record it has.
    m_vCtrlTemplateViewController->startEdittingTemplateItem(item ? item->oTemplateItem() : nullptr);
}

void ItemEditViewController::endEdittingTemplate()
{
    m_vCtrlTemplateViewController->endEditting();
}

// ---- relays ----

void ItemEditViewController::updatePhotoMotionName(const QString& name)
{
    // Like the other name relays, this carries no item: the receiver has to know which one is
    // being edited. Without a delegate the message is dropped.
    if (m_oDelegate)
        m_oDelegate->updatePhotoMotionName(name);
}

void ItemEditViewController::updateTransitionName(const QString& name)
{
    if (m_oDelegate)
        m_oDelegate->updateTransitionName(name);
}

void ItemEditViewController::updateTextMotionName(const QString& name)
{
    if (m_oDelegate)
        m_oDelegate->updateTextMotionName(name);
}

void ItemEditViewController::updateSlideshowName(const QString& name)
{
    if (m_oDelegate)
        m_oDelegate->updateSlideshowName(name);
}

void ItemEditViewController::updateTemplateName(const QString& name)
{
    if (m_oDelegate)
        m_oDelegate->updateTemplateName(name);
}

void ItemEditViewController::filterDidChange()
{
    // The filter panel has already written its record when this arrives, so the receiver can
    // redraw from it directly.
    if (m_oDelegate)
        m_oDelegate->filterDidChange();
}

void ItemEditViewController::updatePhotoTextItem()
{
    if (m_oDelegate)
        m_oDelegate->updatePhotoTextItem();
}

void ItemEditViewController::updateNormalTextItem()
{
    if (m_oDelegate)
        m_oDelegate->updateNormalTextItem();
}
