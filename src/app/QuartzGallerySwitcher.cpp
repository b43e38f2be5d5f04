/*
 * Keeps one gallery kind and one visibility flag, and places the timeline's scroll view and the
 * gallery holder by that flag. A bar message first switches the content, then starts a slide if
 * the visibility changed; a resize sets the same end frames without a slide. At most one animation
 * is held, and it is dropped before a new slide, on a resize and when it ends.
 */
#include "app/QuartzGallerySwitcher.h"

#include "render/gallery/QuartzPreviewController.h"

QuartzGallerySwitcher::QuartzGallerySwitcher(View* timelineBack, View* leftColumn, View* timelineScroll, View* holder,
                                             QuartzPreviewController* gallery, QObject* parent)
    : QObject(parent), vTimelineBackView_(timelineBack), vTimeLeftSortBackView_(leftColumn),
      vTimelineScrollView_(timelineScroll), vQuartzHolder_(holder), vCtrlQuartzPreview_(gallery)
{
}

QuartzGallerySwitcher::~QuartzGallerySwitcher() = default;

void QuartzGallerySwitcher::showKind(int kind, bool show)
{
    enumQuartzPreviewType_ = kind;
    // Runs before the flag changes, so it animates only if the gallery was already visible; a
    // hidden one gets its content at once and then slides in.
    switchQuartzToWithAnimation(bIsQuartzVisible_);
    if (show != bIsQuartzVisible_) {
        bIsQuartzVisible_ = show;
        moveInOrOutQuartz();
    }
}

void QuartzGallerySwitcher::switchQuartzToWithAnimation(bool animate)
{
    QuartzPreviewController* gallery = vCtrlQuartzPreview_;
    if (!gallery)
        return;
    switch (enumQuartzPreviewType_) {
    case 0:
        gallery->quartzSlideshowWithAnimation(animate);
        break;
    case 1:
        gallery->quartzMotionWithAnimation(animate);
        break;
    case 2:
        gallery->quartzTransitionWithAnimation(animate);
        break;
    case 3:
        gallery->quartzTextWithAnimation(animate);
        break;
    default:
        break;
    }
}

Rect QuartzGallerySwitcher::scrollViewFrame(bool visible) const
{
    if (!vTimelineBackView_)
        return zeroRect();
    const Size t = vTimelineBackView_->bounds().size;
    const double l = vTimeLeftSortBackView_ ? vTimeLeftSortBackView_->frame().size.width : 0;
    const double g = vQuartzHolder_ ? vQuartzHolder_->frame().size.width : 0;
    // With T 1000, L 120 and G 300 wide, the scroll view is 580 wide beside a visible gallery and
    // 880 without it.
    return makeRect(l, 0, visible ? t.width - l - g : t.width - l, t.height);
}

Rect QuartzGallerySwitcher::holderFrame(bool visible) const
{
    if (!vTimelineBackView_ || !vQuartzHolder_)
        return zeroRect();
    const Size t = vTimelineBackView_->bounds().size;
    const double g = vQuartzHolder_->frame().size.width;
    // The holder keeps its width and only moves: with T 1000 and G 300 wide, x is 700 when shown
    // and 1000 when hidden.
    return makeRect(visible ? t.width - g : t.width, 0, g, t.height);
}

void QuartzGallerySwitcher::dropAnimation()
{
    if (!oViewsAnimation_)
        return;
    // Cleared before the stop, so stopping cannot come back through animationDidEnd and drop the
    // animation a second time.
    oViewsAnimation_->setDelegate(nullptr);
    oViewsAnimation_->stopAnimation();
    // It may be the one calling us back: let it return first.
    oViewsAnimation_.release()->deleteLater();
}

void QuartzGallerySwitcher::moveInOrOutQuartz()
{
    dropAnimation();
    std::vector<ViewAnimation::Entry> entries;
    if (vTimelineScrollView_)
        entries.push_back({vTimelineScrollView_, vTimelineScrollView_->frame(), scrollViewFrame(bIsQuartzVisible_)});
    if (vQuartzHolder_)
        entries.push_back({vQuartzHolder_, vQuartzHolder_->frame(), holderFrame(bIsQuartzVisible_)});
    if (entries.empty())
        return;
    oViewsAnimation_ = std::make_unique<ViewAnimation>(std::move(entries), kSlideSeconds);
    oViewsAnimation_->setDelegate(this);
    oViewsAnimation_->startAnimation();
}

void QuartzGallerySwitcher::windowDidResize()
{
    // A running slide would carry the views to end frames worked out from the old size.
    dropAnimation();
    if (vTimelineScrollView_)
        vTimelineScrollView_->setFrame(scrollViewFrame(bIsQuartzVisible_));
    if (vQuartzHolder_)
        vQuartzHolder_->setFrame(holderFrame(bIsQuartzVisible_));
}

void QuartzGallerySwitcher::animationDidEnd(ViewAnimation* animation)
{
    // An end reported by an earlier animation must not drop the current one.
    if (animation == oViewsAnimation_.get())
        dropAnimation();
}
