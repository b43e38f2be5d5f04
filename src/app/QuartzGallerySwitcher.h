#pragma once
// The main window's part of the template galleries: the theme-tab bar's messages choose the
// gallery's kind (0 slideshow themes, 1 motion themes, 2 transitions, 3 text themes) and slide
// the gallery holder in over the right end of the timeline, or out past the window's edge, in
// 0.2 s, narrowing or widening the timeline's scroll view with it. The content changes with an
// animation only when the gallery is already on screen.
// Main thread only. The views and the gallery controller are the main window's; held, not owned.
#include "app/TemplateButtonBackView.h"
#include "appkit/ViewAnimation.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QuartzPreviewController;

class QuartzGallerySwitcher : public QObject, public TemplateButtonBackDelegate, public AnimationDelegate {
    Q_OBJECT
public:
    static constexpr double kSlideSeconds = 0.2;

    // timelineBack: the timeline area (its bounds are T); leftColumn: the track-name column (its
    // width is L); timelineScroll: the tracks' scroll view; holder: the gallery holder (width G).
    QuartzGallerySwitcher(View* timelineBack, View* leftColumn, View* timelineScroll, View* holder,
                          QuartzPreviewController* gallery, QObject* parent = nullptr);
    ~QuartzGallerySwitcher() override;

    // The bar's messages, kinds 0 to 3.
    void slideQuartzShow(bool show) override { showKind(0, show); }
    void motionQuartzShow(bool show) override { showKind(1, show); }
    void transQuartzShow(bool show) override { showKind(2, show); }
    void textQuartzShow(bool show) override { showKind(3, show); }

    // Shows the current kind's gallery, animated or not.
    void switchQuartzToWithAnimation(bool animate);
    // Slides the holder and the scroll view to bIsQuartzVisible's place.
    void moveInOrOutQuartz();
    // The window resized: both placed at once.
    void windowDidResize();

    // Where the scroll view and the holder end for a visibility.
    Rect scrollViewFrame(bool visible) const;
    Rect holderFrame(bool visible) const;

    int enumQuartzPreviewType() const { return enumQuartzPreviewType_; }
    bool isQuartzVisible() const { return bIsQuartzVisible_; }
    ViewAnimation* viewsAnimation() const { return oViewsAnimation_.get(); }

    void animationDidEnd(ViewAnimation* animation) override;

private:
    void showKind(int kind, bool show);
    void dropAnimation();

    QPointer<View> vTimelineBackView_;
    QPointer<View> vTimeLeftSortBackView_;
    QPointer<View> vTimelineScrollView_;
    QPointer<View> vQuartzHolder_;
    QPointer<QuartzPreviewController> vCtrlQuartzPreview_;
    int enumQuartzPreviewType_ = 0;
    bool bIsQuartzVisible_ = false;
    std::unique_ptr<ViewAnimation> oViewsAnimation_;
};
