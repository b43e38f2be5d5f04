#pragma once
// The template gallery panel: four scrolling galleries (slideshows 0, motions 1, transitions 3,
// texts 4), one shown at a time and switched with a 0.3 s slide. It is the delegate of every
// gallery cell and of the single template pickers' cells: it serves their hover previews with
// one shared 100 x 75 renderer drawn on the render thread, and their drag data.
#include "appkit/ScrollView.h"
#include "appkit/ViewAnimation.h"
#include "appkit/ViewController.h"
#include "render/gallery/QuartzBackView.h"
#include "render/gallery/QuartzPreviewView.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <mutex>

class PlenvorRenderer;
class QuartzController;
class QuartzItem;
class RenderController;

class QuartzPreviewController : public ViewController, public QuartzPreviewViewDelegate, public AnimationDelegate {
    Q_OBJECT
public:
    // Loads the layout "QuartzPreviewController"; the sample pictures are read by name now.
    explicit QuartzPreviewController(QObject* parent = nullptr);
    ~QuartzPreviewController() override;

    // The view classes the gallery layouts name. The constructors of both controllers call it.
    static void registerViewClasses();
    // Takes the frames a layout file gave its views before autoresizing masks are set; a mask set
    // first would treat the layout's own placing as a resize.
    static void adoptLayoutFrames(View* root);

    // The size every hover preview is rendered at.
    static constexpr double kRenderingWidth = 100;
    static constexpr double kRenderingHeight = 75;
    static constexpr double kAnimationSeconds = 0.3;

    // Before the view is loaded.
    RenderController* oRenderController() const { return m_oRenderController; }
    void setORenderController(RenderController* store) { m_oRenderController = store; }

    // The gallery shown: 0, 1, 3 or 4.
    int enumQuartzType() const { return m_enumQuartzType; }
    ScrollView* scvCurrentDisplayScrollView() const { return m_scvCurrentDisplayScrollView; }

    // Switching; nothing when the kind is already shown.
    void quartzSlideshowWithAnimation(bool animate) { switchToQuartzType(0, animate); }
    void quartzMotionWithAnimation(bool animate) { switchToQuartzType(1, animate); }
    void quartzTransitionWithAnimation(bool animate) { switchToQuartzType(3, animate); }
    void quartzTextWithAnimation(bool animate) { switchToQuartzType(4, animate); }
    void quartzSlideshow() { quartzSlideshowWithAnimation(true); }
    void quartzMotion() { quartzMotionWithAnimation(true); }
    void quartzTransition() { quartzTransitionWithAnimation(true); }
    void quartzText() { quartzTextWithAnimation(true); }
    ViewAnimation* oViewsAnimation() const { return m_oViewsAnimation.get(); }

    // Lays the four galleries out again for the panel's size (also done when the panel resizes).
    void superDisplayViewDidResize();
    // Stops every gallery cell and lets them preview, or not.
    void previewsEnableOrNot(bool enable);

    // Lookups for 0, 1, 3 and 4; nothing otherwise.
    View* quartzSubViewOfType(int type) const;
    ScrollView* quartzScrollViewOfType(int type) const;
    QuartzController* quartzControllerOfType(int type) const;
    // The cells of a gallery, in template order (empty for other kinds).
    QList<QuartzPreviewView*> previewsOfType(int type) const;

    // The template a cell shows, found by its kind and title.
    const QuartzItem* quartzItemOfPreview(const QuartzPreviewView* cell) const;
    // Gives a cell the loop length and clock speed of its template's kind: slideshows loop over
    // their "BestDuration" at twice real time, texts over 6 s, the other kinds over 3 s.
    static void setupPreviewTiming(QuartzPreviewView* cell, const QuartzItem& item);

    // Hover state.
    std::shared_ptr<PlenvorRenderer> oCurrentRender() const;
    const QVariantList& mtArySlideshowImages() const { return m_mtArySlideshowImages; }
    const QImage& imgMotionImage() const { return m_imgMotionImage; }
    const QImage& imgTransitionImageA() const { return m_imgTransitionImageA; }
    const QImage& imgTransitionImageB() const { return m_imgTransitionImageB; }

    // Outlets.
    QuartzBackView* vBackgroundView() const { return m_vBackgroundView; }
    View* vQuartzSettingSubview() const { return m_vQuartzSettingSubview; }

    // Cell delegate.
    void didEnterQuartzPreview(QuartzPreviewView* cell) override;
    void didExitQuartzPreview(QuartzPreviewView* cell) override;
    void makeQuartzRendererImageOf(QuartzPreviewView* cell, double time) override;
    QByteArray getQuartzInformationOf(QuartzPreviewView* cell) override;

    // Animation delegate.
    void animationDidEnd(ViewAnimation* animation) override;

protected:
    void awakeFromNib() override;

private:
    // The renderer of the hover running now and the cell it was made for. The render thread
    // takes its own reference under the lock; a renderer is published only once set up.
    struct HoverSlot {
        std::mutex mutex;
        std::shared_ptr<PlenvorRenderer> renderer;
        quint64 cellId = 0;
    };

    void switchToQuartzType(int type, bool animate);
    void hideGalleriesBut(int type);
    void buildGallery(int type);
    void adjustQuartzPreviews(int type);
    void scrollToTop(int type);
    QList<QPointer<QuartzPreviewView>>* cellListOfType(int type);
    const QList<QPointer<QuartzPreviewView>>* cellListOfType(int type) const;
    QVariantMap hoverInputsOf(const QuartzItem& item, int type);
    void publishRenderer(std::shared_ptr<PlenvorRenderer> renderer, quint64 cellId);

    QPointer<QuartzBackView> m_vBackgroundView;
    QPointer<View> m_vQuartzSettingSubview;
    QPointer<View> m_vSubViews[5];
    QPointer<ScrollView> m_scvScrollViews[5];
    RenderController* m_oRenderController = nullptr;
    int m_enumQuartzType = 0;
    QPointer<ScrollView> m_scvCurrentDisplayScrollView;
    std::shared_ptr<HoverSlot> m_hover;
    QPointer<QuartzPreviewView> m_previewingCell;
    std::unique_ptr<ViewAnimation> m_oViewsAnimation;
    QList<QPointer<QuartzPreviewView>> m_mtArySlideshowPreviews;
    QList<QPointer<QuartzPreviewView>> m_mtAryMotionPreviews;
    QList<QPointer<QuartzPreviewView>> m_mtAryTransitionPreviews;
    QList<QPointer<QuartzPreviewView>> m_mtAryTextPreviews;
    QVariantList m_mtArySlideshowImages;
    QImage m_imgMotionImage;
    QImage m_imgTransitionImageA;
    QImage m_imgTransitionImageB;
};
