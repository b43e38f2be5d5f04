#pragma once
// The inspector: in place of the media panel while a timeline item is edited, it stacks the
// edit panels of the item's kind as collapsible sections from the top of a scroll view, fills
// them from the item's records, and has them write their values when editing ends. It relays
// the panels' messages to its delegate (the main window) unchanged and hands the main window's
// template gallery to the panels' pickers.
//
// Owns its ten panels; neither the gallery nor the delegate. Main thread only. The records it
// edits are the model's own: the panels write them through their locked setters while the
// render thread reads them.
#include "foundation/Geometry.h"
#include "appkit/ScrollView.h"
#include "appkit/ViewAnimation.h"
#include "appkit/ViewController.h"
#include "editors/ItemEditViewControllerDelegate.h"
#include "editors/TopTitleView.h"
#include "render/gallery/QuartzPreviewController.h"

#include <QList>
#include <QPointer>
#include <array>
#include <memory>

class FilterViewController;
class MaskViewController;
class NormalTextViewController;
class PhotoLineItem;
class PhotoMotionViewController;
class PhotoTextViewController;
class SlideLineItem;
class SlideshowBGViewController;
class SlideshowViewController;
class TemplateViewController;
class TextLineItem;
class TextMotionViewController;
class TransitionViewController;

class ItemEditViewController : public ViewController,
                               public ItemEditViewControllerDelegate,
                               public TopTitleViewDelegate,
                               public AnimationDelegate {
    Q_OBJECT
public:
    enum EditType {
        EditNothing = 0,
        EditPhoto,
        EditClip,
        EditTextSlide,
        EditSlideshow,
        EditSlideshowPhoto,
        EditTextItem
    };
    static constexpr double kAnimationSeconds = 0.3;

    explicit ItemEditViewController(QObject* parent = nullptr);
    ~ItemEditViewController() override;

    // Both before the view is first loaded.
    void setVCtrlQuartzPreviewController(QuartzPreviewController* gallery) { m_vCtrlQuartzPreviewController = gallery; }
    QuartzPreviewController* vCtrlQuartzPreviewController() const { return m_vCtrlQuartzPreviewController; }
    ItemEditViewControllerDelegate* oDelegate() const { return m_oDelegate; }
    void setODelegate(ItemEditViewControllerDelegate* delegate) { m_oDelegate = delegate; }

    int enumEditType() const { return m_enumEditType; }

    // Entry points of the main window.
    void startEdittingPhotoLineItem(const std::shared_ptr<PhotoLineItem>& item);
    void startEdittingSlideLineItem(const std::shared_ptr<SlideLineItem>& item);
    void startEdittingSlideshowPhoto(const std::shared_ptr<PhotoLineItem>& item);
    void startEdittingTextLineItem(const std::shared_ptr<TextLineItem>& item);
    void endEditting();
    void updateDisplaySize(const Size& size);
    void becomeCustomMotion();
    void previewMotionInMotionCrop();

    // Single-panel refills after the main window replaced a template.
    void startEdittingPhotoMotion(const std::shared_ptr<PhotoLineItem>& item);
    void endEdittingPhotoMotion();
    void startEdittingTextMotion(const std::shared_ptr<PhotoLineItem>& item);
    void endEdittingTextMotion();
    void startEdittingPhotoLineItemTransition(const std::shared_ptr<PhotoLineItem>& item);
    void startEdittingSlideLineItemTransition(const std::shared_ptr<SlideLineItem>& item);
    void endEdittingTransition();
    void startEdittingSlideshow(const std::shared_ptr<SlideLineItem>& item);
    void endEdittingSlideshow();
    void startEdittingTemplate(const std::shared_ptr<TextLineItem>& item);
    void endEdittingTemplate();

    // Shows the stack of an edit type and lays it out at once.
    void displayWithType(int type);
    // Lays the current stack out from the top; animated, the headers are frozen until it ends.
    void flushDisplayFrameWithAnimation(bool animate) override;
    // The headers of a type's stack, top to bottom (none for 0 or an unknown type).
    QList<TopTitleView*> currentTopTitleViewsOfType(int type) const;
    void topTitlesEnableOrNot(bool enable);

    // The panels' messages, passed on to the delegate.
    void updatePhotoMotionName(const QString& name) override;
    void updateTransitionName(const QString& name) override;
    void updateTextMotionName(const QString& name) override;
    void updateSlideshowName(const QString& name) override;
    void updateTemplateName(const QString& name) override;
    void filterDidChange() override;
    void updatePhotoTextItem() override;
    void updateNormalTextItem() override;

    void animationDidEnd(ViewAnimation* animation) override;

    ScrollView* slvDisplayView() { return view(), m_slvDisplayView; }
    View* vBackgroundView() { return view(), m_vBackgroundView; }
    ViewAnimation* oViewsAnimations() const { return m_oViewsAnimations.get(); }
    const QList<TopTitleView*>& mtAryTopTitleViews() const { return m_mtAryTopTitleViews; }

    PhotoMotionViewController* vCtrlPhotoMotionViewController() const { return m_vCtrlPhotoMotionViewController; }
    TransitionViewController* vCtrlTransitionViewController() const { return m_vCtrlTransitionViewController; }
    FilterViewController* vCtrlFilterViewController() const { return m_vCtrlFilterViewController; }
    MaskViewController* vCtrlMaskViewController() const { return m_vCtrlMaskViewController; }
    SlideshowViewController* vCtrlSlideshowViewController() const { return m_vCtrlSlideshowViewController; }
    SlideshowBGViewController* vCtrlSlideshowBGViewController() const { return m_vCtrlSlideshowBGViewController; }
    PhotoTextViewController* vCtrlPhotoTextViewController() const { return m_vCtrlPhotoTextViewController; }
    TextMotionViewController* vCtrlTextMotionViewController() const { return m_vCtrlTextMotionViewController; }
    NormalTextViewController* vCtrlNormalTextViewController() const { return m_vCtrlNormalTextViewController; }
    TemplateViewController* vCtrlTemplateViewController() const { return m_vCtrlTemplateViewController; }

protected:
    void awakeFromNib() override;

private:
    class EditPanelController* panelOfHeader(const TopTitleView* header) const;
    QList<class EditPanelController*> panels() const;
    void showInspector();

    PhotoMotionViewController* m_vCtrlPhotoMotionViewController = nullptr;
    TransitionViewController* m_vCtrlTransitionViewController = nullptr;
    FilterViewController* m_vCtrlFilterViewController = nullptr;
    MaskViewController* m_vCtrlMaskViewController = nullptr;
    SlideshowViewController* m_vCtrlSlideshowViewController = nullptr;
    SlideshowBGViewController* m_vCtrlSlideshowBGViewController = nullptr;
    PhotoTextViewController* m_vCtrlPhotoTextViewController = nullptr;
    TextMotionViewController* m_vCtrlTextMotionViewController = nullptr;
    NormalTextViewController* m_vCtrlNormalTextViewController = nullptr;
    TemplateViewController* m_vCtrlTemplateViewController = nullptr;

    QPointer<QuartzPreviewController> m_vCtrlQuartzPreviewController;
    ItemEditViewControllerDelegate* m_oDelegate = nullptr;
    QPointer<ScrollView> m_slvDisplayView;
    QPointer<View> m_vBackgroundView;
    QList<TopTitleView*> m_mtAryTopTitleViews;
    // Stacks of edit types 1 to 6.
    std::array<QList<TopTitleView*>, 7> m_stacks;
    std::unique_ptr<ViewAnimation> m_oViewsAnimations;
    int m_enumEditType = EditNothing;
};
