#pragma once
// The editor laid over the preview picture while one photo-track item is edited: in motion mode
// (0) the start and end frames of a single photo's, clip's or text slide's pan and zoom; in crop
// mode (1) the crop of a photo or clip inside a slideshow segment. It fits the item's picture
// into an area of the output's shape, places the editing views over it from the record, writes
// the record back from them, rotates the picture in quarter turns, resets the record, switches
// the crop between free and output-shaped, and plays the motion through a PreviewMotionControl.
//
// Ownership: the item and its records are shared with the timeline and written in place on the
// main thread; the controller holds them only while editing. It owns the running preview player.
// While the picture rectangle is not positive (no picture yet) or no output size has arrived,
// nothing is laid out or written, so no record ever takes a non-finite value. Main thread only.
#include "appkit/ViewController.h"
#include "editors/CropFrameView.h"
#include "editors/MotionEditView.h"
#include "model/services/ItemEditServices.h"

#include <functional>
#include <memory>

class ColorWell;
class CropDisplayView;
class ImageCropItem;
class MotionStatusItem;
class NormalDisplayView;
class PhotoLineItem;
class PopUpButton;
class PreviewMotionControl;
class QPushButton;

// What the main window hears of the editor; each message has a "does not answer" default.
class MotionCropViewControllerDelegate {
public:
    virtual ~MotionCropViewControllerDelegate() = default;
    // The motion was changed by hand.
    virtual void didChangeToCustomStatus() {}
    // Play was pressed: the frames are written; the motion panel should commit its durations.
    virtual void previewMotionInMotionCrop() {}
    // Done was pressed.
    virtual void doneInMotionCrop() {}
};

class MotionCropViewController : public ViewController,
                                 public MotionEditViewDelegate,
                                 public CropFrameViewDelegate,
                                 public PreviewMotionControlDelegate {
    Q_OBJECT
public:
    enum EditFunctionType { EditFunctionMotion = 0, EditFunctionCrop = 1 };

    explicit MotionCropViewController(QObject* parent = nullptr);
    ~MotionCropViewController() override;

    // Called by the main window.
    void startEdittingMotionOn(const std::shared_ptr<PhotoLineItem>& item);
    void startEdittingCropOn(const std::shared_ptr<PhotoLineItem>& item);
    // Writes the record being edited, forgets the item and hides the editor.
    void endEditting();
    // The output size in pixels; a size without a positive width and height is ignored.
    void updateDisplaySize(const Size& size);
    void updateMotionContentOf(const std::shared_ptr<PhotoLineItem>& item);
    void updateCropContentOf(const std::shared_ptr<PhotoLineItem>& item);
    // The item's motion is a template motion again.
    void becomeStandardMotion();
    int enumEditFunctionType() const { return m_enumEditFunctionType; }
    int enumRotationDegree() const { return m_enumRotationDegree; }
    bool bIsPreviewingMotion() const { return m_bIsPreviewingMotion; }
    void setODelegate(MotionCropViewControllerDelegate* delegate) { m_oDelegate = delegate; }
    std::shared_ptr<PhotoLineItem> oCurrentPhotoLineItem() const { return m_oCurrentPhotoLineItem; }

    // The player a preview creates; the default plays through the template library. Tests hand
    // in players with their own renderers.
    using PreviewFactory = std::function<std::unique_ptr<PreviewMotionControl>()>;
    void setPreviewMotionControlFactory(PreviewFactory factory) { m_previewFactory = std::move(factory); }

    // Actions of the tool strip.
    void setStartColor();
    void setEndColor();
    void cropOption();
    void turnLeft();
    void turnRight();
    void reset();
    void previewMotionOrNot();
    void done();

    // Lays the output-shaped area, the picture and the editing views out again.
    void superviewDidReisze();

    // A text slide's picture letterboxed on black to the aspect r; none for no picture.
    static QImage makeSizedImageOfTextPhoto(const QImage& image, double r);

    // From the motion frames view and the crop frame view.
    void updateMotionStatusInfomation() override;
    void didChangeToCustomStatus() override;
    void updateCropRatioRectInformation() override;
    // From the preview player.
    void showPlayImage(const CIImage& image) override;
    void previewTheMotionEnd() override;

    // Outlets.
    NormalDisplayView* vFreeBackgroundView() { return m_vFreeBackgroundView; }
    NormalDisplayView* vSizedBackgroundView() { return m_vSizedBackgroundView; }
    NormalDisplayView* vDisplayImageView() { return m_vDisplayImageView; }
    MotionEditView* vMotionEditView() { return m_vMotionEditView; }
    CropFrameView* vCropFrameView() { return m_vCropFrameView; }
    CropDisplayView* vCropDisplayView() { return m_vCropDisplayView; }
    PopUpButton* ppbtnCropOption() { return m_ppbtnCropOption; }
    ColorWell* clwlStartColor() { return m_clwlStartColor; }
    ColorWell* clwlEndColor() { return m_clwlEndColor; }
    QPushButton* btnTurnLeft() { return m_btnTurnLeft; }
    QPushButton* btnTurnRight() { return m_btnTurnRight; }
    QPushButton* btnMotionPreview() { return m_btnMotionPreview; }
    QPushButton* btnReset() { return m_btnReset; }
    QPushButton* btnDone() { return m_btnDone; }
    View* vColorBackView_() { return m_vColorBackView; }
    View* vControlBackView_() { return m_vControlBackView; }

protected:
    void awakeFromNib() override;

private:
    bool isReady();
    void layoutEditorArea();
    void switchEditMode();
    void startEdittingMotionStatusItem(const std::shared_ptr<MotionStatusItem>& record);
    void startEdittingImageCropItem(const std::shared_ptr<ImageCropItem>& record);
    void updateDisplayImage(const QImage& image);
    void updateDisplayImageFrame();
    Rect pictureRect() const;
    bool canWrite() const;
    Rect cropRectOfRecord() const;
    void placeCropFrameOnPicture();
    void turnToNewDegree();
    void makeCropFree();
    void makeCropSized();
    void startMotion();
    void endMotion();
    void setToolButtonsEnabled(bool enabled);

    NormalDisplayView* m_vFreeBackgroundView = nullptr;
    NormalDisplayView* m_vSizedBackgroundView = nullptr;
    NormalDisplayView* m_vDisplayImageView = nullptr;
    MotionEditView* m_vMotionEditView = nullptr;
    CropFrameView* m_vCropFrameView = nullptr;
    CropDisplayView* m_vCropDisplayView = nullptr;
    View* m_vBackView = nullptr;
    View* m_vColorBackView = nullptr;
    View* m_vControlBackView = nullptr;
    ColorWell* m_clwlStartColor = nullptr;
    ColorWell* m_clwlEndColor = nullptr;
    PopUpButton* m_ppbtnCropOption = nullptr;
    QPushButton* m_btnTurnLeft = nullptr;
    QPushButton* m_btnTurnRight = nullptr;
    QPushButton* m_btnMotionPreview = nullptr;
    QPushButton* m_btnReset = nullptr;
    QPushButton* m_btnDone = nullptr;

    bool m_bReady = false; // the layout held every outlet
    int m_enumEditFunctionType = EditFunctionMotion;
    int m_enumRotationDegree = 0;
    std::shared_ptr<PhotoLineItem> m_oCurrentPhotoLineItem;
    std::shared_ptr<MotionStatusItem> m_oCurrentMotionStatusItem;
    std::shared_ptr<ImageCropItem> m_oCurrentImageCropItem;
    bool m_bIsPreviewingMotion = false;
    std::unique_ptr<PreviewMotionControl> m_oPreviewMotionControl;
    PreviewFactory m_previewFactory;
    MotionCropViewControllerDelegate* m_oDelegate = nullptr;
};
