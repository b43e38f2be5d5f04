/*
 * Runs an editor with two modes over one shared picture: the mode decides which overlay is shown
 * and which record is read and written. Starting an edit sets the mode, renders the item's
 * picture, fits it into an area of the output's shape, and then turns the stored ratios into
 * on-screen rectangles. Writing goes the other way, from the rectangles back to ratios of the same
 * picture rectangle. That rectangle is kept in the motion edit view and serves both modes, so it
 * must be current before a record is placed or written. Ending the edit writes the active record
 * and lets go of it.
 */
#include "editors/MotionCropViewController.h"

#include "appkit/ColorWell.h"
#include "appkit/PopUpButton.h"
#include "appkit/ViewRegistry.h"
#include "editors/CropDisplayView.h"
#include "editors/EditorViews.h"
#include "editors/MotionCropGeometry.h"
#include "editors/MotionTopBackView.h"
#include "editors/NormalDisplayView.h"
#include "foundation/NotificationCenter.h"
#include "model/items/PhotoLineItemText.h"
#include "render/PreviewMotionControl.h"

#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <typeinfo>

using namespace MotionCropGeometry;

namespace {

// Makes the view classes known under their string names. The once flag is shared by the whole
// process, so creating a second controller does not register them again.
void registerMotionCropViews()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ViewRegistry::registerView<MotionEditView>(QStringLiteral("MotionEditView"));
        ViewRegistry::registerView<CropFrameView>(QStringLiteral("CropFrameView"));
        ViewRegistry::registerView<CropDisplayView>(QStringLiteral("CropDisplayView"));
        ViewRegistry::registerView<MotionTopBackView>(QStringLiteral("MotionTopBackView"));
        ViewRegistry::registerView<ColorView>(QStringLiteral("ColorView"));
    });
}

// Compares the exact dynamic type, so an item of a class derived from PhotoLineItemText does not
// count as a text slide. The null test has to come first because typeid needs a real object to
// look at.
bool isTextSlide(const std::shared_ptr<PhotoLineItem>& item)
{
    return item && typeid(*item) == typeid(PhotoLineItemText);
}

// One NaN or infinity among the three ratios is enough to reject the whole key frame.
bool isFiniteStatus(const _MotionStatus_& s)
{
    return std::isfinite(s.dXRatio) && std::isfinite(s.dYRatio) && std::isfinite(s.dZoomRatio);
}

} // namespace

// The view names are registered here, before this class first asks for its view, and the preview
// factory gets a default that setPreviewMotionControlFactory can replace.
MotionCropViewController::MotionCropViewController(QObject* parent)
    : ViewController(QStringLiteral("MotionCropViewController"), parent),
      m_previewFactory([] { return std::make_unique<PreviewMotionControl>(); })
{
    registerEditorViews();
    registerMotionCropViews();
}

// The frame observer's callback captures this, and a running player holds this as its delegate.
// Both ties are cut here, before the members go away.
MotionCropViewController::~MotionCropViewController()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    if (m_oPreviewMotionControl)
        m_oPreviewMotionControl->stop();
}

// Fetches the outlets, gives the views their fixed settings, wires the controls and does the first
// layout. The order matters: nothing is touched until all the outlets have been checked, and the
// resize observer is added only after that.
void MotionCropViewController::awakeFromNib()
{
    m_vFreeBackgroundView = outlet<NormalDisplayView>(QStringLiteral("vFreeBackgroundView"));
    m_vSizedBackgroundView = outlet<NormalDisplayView>(QStringLiteral("vSizedBackgroundView"));
    m_vDisplayImageView = outlet<NormalDisplayView>(QStringLiteral("vDisplayImageView"));
    m_vMotionEditView = outlet<MotionEditView>(QStringLiteral("vMotionEditView"));
    m_vCropFrameView = outlet<CropFrameView>(QStringLiteral("vCropFrameView"));
    m_vCropDisplayView = outlet<CropDisplayView>(QStringLiteral("vCropDisplayView"));
    m_vBackView = outlet<View>(QStringLiteral("vBackView_"));
    m_vColorBackView = outlet<View>(QStringLiteral("vColorBackView_"));
    m_vControlBackView = outlet<View>(QStringLiteral("vControlBackView_"));
    m_clwlStartColor = outlet<ColorWell>(QStringLiteral("clwlStartColor"));
    m_clwlEndColor = outlet<ColorWell>(QStringLiteral("clwlEndColor"));
    m_ppbtnCropOption = outlet<PopUpButton>(QStringLiteral("ppbtnCropOption"));
    m_btnTurnLeft = outlet<QPushButton>(QStringLiteral("btnTurnLeft"));
    m_btnTurnRight = outlet<QPushButton>(QStringLiteral("btnTurnRight"));
    m_btnMotionPreview = outlet<QPushButton>(QStringLiteral("btnMotionPreview"));
    m_btnReset = outlet<QPushButton>(QStringLiteral("btnReset"));
    m_btnDone = outlet<QPushButton>(QStringLiteral("btnDone"));
    if (!m_vFreeBackgroundView || !m_vSizedBackgroundView || !m_vDisplayImageView || !m_vMotionEditView
        || !m_vCropFrameView || !m_vCropDisplayView || !m_vBackView || !m_vColorBackView || !m_vControlBackView
        || !m_clwlStartColor || !m_clwlEndColor || !m_ppbtnCropOption || !m_btnTurnLeft || !m_btnTurnRight
        || !m_btnMotionPreview || !m_btnReset || !m_btnDone) {
        qWarning("The layout \"MotionCropViewController\" lacks one of the editor's outlets");
        return; // the editor stays inert rather than reach a missing view
    }
    // Set only past the outlet check. Methods that test isReady() can therefore use the outlets
    // without testing each pointer.
    m_bReady = true;

    // Content type 0 is paired with a display colour here and type 1 with an image. startMotion
    // relies on the same pairing when it switches the sized background to 1 to show the played
    // frames.
    m_vFreeBackgroundView->setEnumContentType(0);
    m_vFreeBackgroundView->setClDisplayColor(QColor::fromRgbF(0.12, 0.12, 0.12, 1));
    m_vSizedBackgroundView->setEnumDisplayType(0);
    m_vSizedBackgroundView->setEnumContentType(0);
    m_vSizedBackgroundView->setClDisplayColor(Qt::black);
    m_vDisplayImageView->setEnumContentType(1);
    m_vDisplayImageView->setEnumDisplayType(0);

    m_vMotionEditView->setODelegate(this);
    m_vCropFrameView->setODelegate(this);
    m_vCropDisplayView->setVWatchedCropFrameView(m_vCropFrameView);
    // The wells take their first colours from the edit view, so the strip and the frames agree
    // before the user picks anything.
    m_clwlStartColor->setColor(m_vMotionEditView->clStartColor());
    m_clwlEndColor->setColor(m_vMotionEditView->clEndColor());
    // Both mode-specific strips start hidden; switchEditMode shows the one that belongs to the
    // mode being started.
    m_vColorBackView->setHidden(true);
    m_vControlBackView->setHidden(true);
    // Titles are added only if the layout supplied none. The order is fixed: cropOption,
    // makeCropFree and makeCropSized treat index 0 as free and index 1 as the output's aspect.
    if (m_ppbtnCropOption->numberOfItems() == 0) {
        m_ppbtnCropOption->addItemWithTitle(QStringLiteral("Free"));
        m_ppbtnCropOption->addItemWithTitle(QStringLiteral("Output Aspect"));
    }

    m_clwlStartColor->setAction([this] { setStartColor(); });
    m_clwlEndColor->setAction([this] { setEndColor(); });
    m_ppbtnCropOption->setAction([this] { cropOption(); });
    connect(m_btnTurnLeft, &QPushButton::clicked, this, [this] { turnLeft(); });
    connect(m_btnTurnRight, &QPushButton::clicked, this, [this] { turnRight(); });
    connect(m_btnReset, &QPushButton::clicked, this, [this] { reset(); });
    connect(m_btnMotionPreview, &QPushButton::clicked, this, [this] { previewMotionOrNot(); });
    connect(m_btnDone, &QPushButton::clicked, this, [this] { done(); });

    View* root = view();
    root->setPostsFrameChangedNotifications(true);
    // Listens to the root view alone. The strip and the free background are resized first, because
    // superviewDidReisze fits the output-shaped area into the free background's new bounds.
    NotificationCenter::defaultCenter().addObserver(this, kViewFrameDidChangeNotification, root,
                                                    [this](const Notification&) {
                                                        layoutEditorArea();
                                                        superviewDidReisze();
                                                    });
    layoutEditorArea();
    m_enumEditFunctionType = EditFunctionMotion;
    m_enumRotationDegree = 0;
}

// ---- layout ----

bool MotionCropViewController::isReady()
{
    // Called for its effect, since the result is dropped: m_bReady turns true only in
    // awakeFromNib, so the view is asked for before the flag is read.
    view();
    return m_bReady;
}

void MotionCropViewController::layoutEditorArea()
{
    // The tool strip runs along the bottom, the picture area fills the rest; Play and Done keep
    // to the strip's right end.
    const Rect b = view()->bounds();
    // The strip keeps its own height and gets only a new width. With a view 600 high and a strip
    // of 40, the picture area starts at y 40 and is 560 high; a view lower than the strip gives a
    // height of 0, not a negative one.
    const double strip = m_vBackView->frame().size.height;
    m_vBackView->setFrame(makeRect(0, 0, b.size.width, strip));
    m_vFreeBackgroundView->setFrame(makeRect(0, strip, b.size.width, std::max(0.0, b.size.height - strip)));
    const int w = int(b.size.width);
    // Done is placed first because the Play button's position is derived from it. In a view 1000
    // wide with both buttons 80 wide, Done lands at x 910 and Play at x 820.
    m_btnDone->move(w - 10 - m_btnDone->width(), m_btnDone->y());
    m_btnMotionPreview->move(m_btnDone->x() - 10 - m_btnMotionPreview->width(), m_btnMotionPreview->y());
}

// The one source for the picture's place, used in crop mode as well. Without the edit view it
// gives the zero rectangle, which has no positive side and so blocks writing.
Rect MotionCropViewController::pictureRect() const
{
    return m_vMotionEditView ? m_vMotionEditView->rctWatchedFrame() : zeroRect();
}

// Motion frames need both a picture rectangle and an output aspect to be converted. Crop ratios do
// not depend on the aspect, so updateCropRatioRectInformation tests the rectangle alone.
bool MotionCropViewController::canWrite() const
{
    return isUsableRect(pictureRect()) && m_vMotionEditView->displayRatio() > 0;
}

// Rebuilds the geometry from the outside in: output-shaped area, overlays, picture, then the
// frames or the crop. The on-screen crop has to be saved before the picture rectangle changes, as
// its ratios are only right against the rectangle it was drawn on.
void MotionCropViewController::superviewDidReisze()
{
    if (!isReady())
        return;
    const Rect V = m_vFreeBackgroundView->bounds();
    const double r = m_vMotionEditView->displayRatio();
    // Written as a negated comparison so that a NaN aspect is turned away along with zero and
    // negative ones.
    if (!(r > 0) || isEmptyRect(V))
        return; // no output size or no room yet: nothing to shape the area by
    // The crop is placed again from its record below: keep what is on screen (a fitted or
    // nudged crop is otherwise written only when editing ends).
    if (m_enumEditFunctionType == EditFunctionCrop)
        updateCropRatioRectInformation();
    // For free space of 800 x 600 and an aspect of 16:9 the area is 800 x 450, leaving 75 above
    // and below.
    const Rect area = fittedRect(makeRect(0, 0, V.size.width, V.size.height), r);
    m_vSizedBackgroundView->setFrame(area);
    // The overlays cover the whole area, so this rectangle starts at 0,0. The picture rectangle is
    // worked out from the sized background's bounds and thus shares these coordinates.
    const Rect inside = makeRect(0, 0, area.size.width, area.size.height);
    m_vMotionEditView->setFrame(inside);
    m_vCropDisplayView->setFrame(inside);
    // Must come before the records are placed, since their ratios are converted against the new
    // picture rectangle.
    updateDisplayImageFrame();
    if (!canWrite())
        return;
    if (m_enumEditFunctionType == EditFunctionMotion) {
        if (m_oCurrentMotionStatusItem)
            m_vMotionEditView->updateWithMotionStatusStart(m_oCurrentMotionStatusItem->sMotionStatusStart(),
                                                           m_oCurrentMotionStatusItem->sMotionStatusEnd());
    } else {
        placeCropFrameOnPicture();
    }
}

// Fits the picture into the output-shaped area and publishes the result as the rectangle that all
// conversions use. A 400 x 300 picture in an 800 x 450 area becomes 600 x 450, starting at x 100.
void MotionCropViewController::updateDisplayImageFrame()
{
    const QImage image = m_vDisplayImageView->imgDisplayImage();
    const Rect B = m_vSizedBackgroundView->bounds();
    Rect picture;
    if (!image.isNull())
        picture = fittedRect(B, double(image.width()) / image.height());
    else if (isTextSlide(m_oCurrentPhotoLineItem))
        picture = B; // the model draws no text-slide picture: edit over the output-shaped area
    else
        return; // no picture: the rectangle keeps its previous value
    // The image view and the edit view get the same rectangle, which keeps the frames aligned with
    // the pixels under them.
    m_vDisplayImageView->setFrame(picture);
    m_vMotionEditView->setRctWatchedFrame(picture);
    m_vMotionEditView->setNeedsDisplay();
    m_vCropDisplayView->setNeedsDisplay();
}

// The image is stored before the frame is computed, because updateDisplayImageFrame reads its
// aspect back from the view.
void MotionCropViewController::updateDisplayImage(const QImage& image)
{
    m_vDisplayImageView->setImgDisplayImage(image);
    m_vDisplayImageView->setNeedsDisplay();
    updateDisplayImageFrame();
}

// Pads the picture with black bars and never scales it. A 400 x 300 picture at aspect 1 goes on a
// 400 x 400 canvas, 50 down from the top; at 16:9 the canvas is 533 x 300 and the picture starts
// at x 66.5.
QImage MotionCropViewController::makeSizedImageOfTextPhoto(const QImage& image, double r)
{
    if (image.isNull() || image.width() < 1 || image.height() < 1 || !(r > 0) || !std::isfinite(r))
        return {};
    const double w = image.width(), h = image.height(), p = w / h;
    // A picture that already has the wanted aspect is returned as it is, with no new canvas.
    if (p == r)
        return image;
    // Only one side grows. When p > r, w / r is greater than h, so the height is extended;
    // otherwise h * r is at least w and the width is extended.
    const QSize canvasSize = p > r ? QSize(image.width(), int(std::lround(w / r)))
                                   : QSize(int(std::lround(h * r)), image.height());
    if (canvasSize.width() < 1 || canvasSize.height() < 1)
        return {};
    QImage canvas(canvasSize, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    painter.drawImage(QPointF((canvasSize.width() - w) / 2, (canvasSize.height() - h) / 2), image);
    return canvas;
}

void MotionCropViewController::updateMotionContentOf(const std::shared_ptr<PhotoLineItem>& item)
{
    if (!item || !isReady())
        return;
    // The rotation is taken from the motion record, not from m_enumRotationDegree, which may still
    // belong to the item edited before.
    QImage image = PhotoLineItem::NSImageFromCIImage(
        item->smallFilterCIImageWith(item->oMotionStatusItem()->enumRotationDegree()));
    // Padding a text slide to the output's aspect makes its picture rectangle fill the whole area.
    if (isTextSlide(item))
        image = makeSizedImageOfTextPhoto(image, m_vMotionEditView->displayRatio());
    updateDisplayImage(image);
}

// Works like updateMotionContentOf, but uses the crop record's own rotation and adds no padding.
void MotionCropViewController::updateCropContentOf(const std::shared_ptr<PhotoLineItem>& item)
{
    if (!item || !isReady())
        return;
    updateDisplayImage(
        PhotoLineItem::NSImageFromCIImage(item->smallFilterCIImageWith(item->oImageCropItem()->enumRotationDegree())));
}

// Changes visibility only. The caller sets m_enumEditFunctionType first, and
// placeCropFrameOnPicture may hide the crop frame again when there is no picture.
void MotionCropViewController::switchEditMode()
{
    const bool motion = m_enumEditFunctionType == EditFunctionMotion;
    m_vColorBackView->setHidden(!motion);
    m_vMotionEditView->setHidden(!motion);
    m_vControlBackView->setHidden(motion);
    m_vCropFrameView->setHidden(motion);
    m_vCropDisplayView->setHidden(motion);
}

// ---- starting and ending ----

void MotionCropViewController::startEdittingMotionOn(const std::shared_ptr<PhotoLineItem>& item)
{
    if (!item || !isReady())
        return;
    m_vMotionEditView->setBIsCustomStatus(item->isCustomMotion());
    // Set before the picture is loaded: updateDisplayImageFrame looks at the current item to
    // decide whether a missing picture is a text slide.
    m_oCurrentPhotoLineItem = item;
    updateMotionContentOf(item);
    startEdittingMotionStatusItem(item->oMotionStatusItem());
    m_btnMotionPreview->setHidden(false);
    view()->setHidden(false);
}

// The mode is set first because both switchEditMode and the layout branch on it. The frames are
// placed once the picture rectangle is settled, and the arrow is made after the frames.
void MotionCropViewController::startEdittingMotionStatusItem(const std::shared_ptr<MotionStatusItem>& record)
{
    m_enumEditFunctionType = EditFunctionMotion;
    switchEditMode();
    superviewDidReisze();
    m_oCurrentMotionStatusItem = record;
    m_enumRotationDegree = record->enumRotationDegree();
    updateDisplayImageFrame();
    m_vMotionEditView->updateWithMotionStatusStart(record->sMotionStatusStart(), record->sMotionStatusEnd());
    m_vMotionEditView->makeArrowVector();
}

void MotionCropViewController::startEdittingCropOn(const std::shared_ptr<PhotoLineItem>& item)
{
    if (!item || !isReady())
        return;
    m_oCurrentPhotoLineItem = item;
    updateCropContentOf(item);
    // Places the stored crop on the new picture, ready for the free or output-shaped adjustment
    // that follows.
    startEdittingImageCropItem(item->oImageCropItem());
    // The crop is fitted to the output's aspect only once it stands on this item's picture, so
    // it never acts on the previous item's frame.
    if (item->isCropFree())
        makeCropFree();
    else
        makeCropSized();
    m_btnMotionPreview->setHidden(true);
    view()->setHidden(false);
}

// The record is taken over only after the layout. In crop mode the layout first writes the
// on-screen crop to the current record, so assigning earlier would overwrite the new record with a
// crop left on screen from before.
void MotionCropViewController::startEdittingImageCropItem(const std::shared_ptr<ImageCropItem>& record)
{
    m_enumEditFunctionType = EditFunctionCrop;
    switchEditMode();
    superviewDidReisze();
    m_oCurrentImageCropItem = record;
    m_enumRotationDegree = record->enumRotationDegree();
    updateDisplayImageFrame();
    placeCropFrameOnPicture();
}

// Without a record the crop is the whole picture.
Rect MotionCropViewController::cropRectOfRecord() const
{
    const Rect W = pictureRect();
    return m_oCurrentImageCropItem ? cropRectFromRatios(W, m_oCurrentImageCropItem->cropRectangle()) : W;
}

// The frame and its limit come from the same picture rectangle, so both are renewed together
// whenever the picture moves or changes size.
void MotionCropViewController::placeCropFrameOnPicture()
{
    m_vCropFrameView->setDisplayRect(cropRectOfRecord());
    m_vCropFrameView->setLimitedRect(pictureRect());
    // Without a picture there is nothing to crop: no frame to press.
    m_vCropFrameView->setHidden(m_enumEditFunctionType != EditFunctionCrop || !isUsableRect(pictureRect()));
}

// The item is dropped first, but its record is held separately and can still be written below. The
// order after that is to stop a preview, write the record, release it and hide the editor.
void MotionCropViewController::endEditting()
{
    if (!isReady())
        return;
    m_oCurrentPhotoLineItem.reset();
    // The image is cleared directly on the view, not through updateDisplayImage, so the picture
    // rectangle stays as it was for the conversion below.
    m_vDisplayImageView->setImgDisplayImage(QImage());
    m_vDisplayImageView->setNeedsDisplay();
    if (m_bIsPreviewingMotion)
        endMotion();
    if (m_enumEditFunctionType == EditFunctionMotion) {
        if (m_oCurrentMotionStatusItem) {
            updateMotionStatusInfomation();
            m_oCurrentMotionStatusItem.reset();
        }
    } else if (m_oCurrentImageCropItem) {
        // The write reads the rectangle from the crop frame view, so it has to precede clear().
        updateCropRatioRectInformation();
        m_vCropFrameView->clear();
        m_oCurrentImageCropItem.reset();
    }
    view()->setHidden(true);
}

// The new size is handed to the edit view before the layout, which takes its aspect from there.
void MotionCropViewController::updateDisplaySize(const Size& size)
{
    if (!(aspectOf(size) > 0) || !isReady())
        return;
    m_vMotionEditView->setSzDisplaySize(size);
    superviewDidReisze();
    m_vMotionEditView->updateDisplaySize(size);
    // A text slide's bars were drawn for the old aspect, so its picture is made again.
    if (m_enumEditFunctionType == EditFunctionMotion && isTextSlide(m_oCurrentPhotoLineItem))
        updateMotionContentOf(m_oCurrentPhotoLineItem);
    // An output-shaped crop must follow the new aspect; a free crop keeps the shape the layout
    // gave it from its record.
    if (m_enumEditFunctionType == EditFunctionCrop && m_oCurrentPhotoLineItem && !m_oCurrentPhotoLineItem->isCropFree())
        makeCropSized();
}

// Only the custom mark is cleared; the frames on screen are left as they are.
void MotionCropViewController::becomeStandardMotion()
{
    if (!isReady())
        return;
    m_vMotionEditView->setBIsCustomStatus(false);
}

// ---- writing the records ----

void MotionCropViewController::updateMotionStatusInfomation()
{
    if (!m_oCurrentMotionStatusItem)
        return;
    // The rotation needs no geometry, so it is stored even when there is no picture or output
    // size.
    m_oCurrentMotionStatusItem->setEnumRotationDegree(m_enumRotationDegree);
    if (!canWrite())
        return;
    const MotionStatusPair status = statusFromFrames(pictureRect(), m_vMotionEditView->displayRatio(),
                                                     m_vMotionEditView->rctStartFrame(),
                                                     m_vMotionEditView->rctEndFrame());
    // Both key frames are checked before either is stored, so the record never gets a new start
    // with an old end.
    if (!isFiniteStatus(status.start) || !isFiniteStatus(status.end))
        return;
    m_oCurrentMotionStatusItem->setSMotionStatusStart(status.start);
    m_oCurrentMotionStatusItem->setSMotionStatusEnd(status.end);
}

// Stores the crop as its centre and size relative to the picture. All four values are checked
// before the first is set, so a bad one leaves the record unchanged.
void MotionCropViewController::updateCropRatioRectInformation()
{
    if (!m_oCurrentImageCropItem || !isUsableRect(pictureRect()))
        return;
    const ImageCropItem::Rectangle ratios = ratiosFromCropRect(pictureRect(), m_vCropFrameView->getDisplayRect());
    if (!std::isfinite(ratios.centerX) || !std::isfinite(ratios.centerY) || !std::isfinite(ratios.width)
        || !std::isfinite(ratios.height))
        return;
    m_oCurrentImageCropItem->setDCenterXRatio(ratios.centerX);
    m_oCurrentImageCropItem->setDCenterYRatio(ratios.centerY);
    m_oCurrentImageCropItem->setDWidthRatio(ratios.width);
    m_oCurrentImageCropItem->setDHeightRatio(ratios.height);
}

void MotionCropViewController::didChangeToCustomStatus()
{
    if (m_oDelegate)
        m_oDelegate->didChangeToCustomStatus();
}

// ---- tool strip ----

void MotionCropViewController::setStartColor()
{
    if (!isReady())
        return;
    m_vMotionEditView->setClStartColor(m_clwlStartColor->color());
    m_vMotionEditView->setNeedsDisplay();
}

void MotionCropViewController::setEndColor()
{
    if (!isReady())
        return;
    m_vMotionEditView->setClEndColor(m_clwlEndColor->color());
    m_vMotionEditView->setNeedsDisplay();
}

// Updates the pop-up and the crop frame only. The item's own choice is stored by cropOption, when
// the user makes it.
void MotionCropViewController::makeCropFree()
{
    m_ppbtnCropOption->selectItemAtIndex(0);
    m_vCropFrameView->updateDisplayForFree();
}

// Needs the crop frame to stand on the current picture already, since the output's aspect is
// applied to whatever frame is there.
void MotionCropViewController::makeCropSized()
{
    m_ppbtnCropOption->selectItemAtIndex(1);
    m_vCropFrameView->updateDisplayForRatio(m_vMotionEditView->displayRatio());
    m_vCropFrameView->setNeedsDisplay();
}

// The choice is saved on the item first, which is what startEdittingCropOn and updateDisplaySize
// read later to decide between the two forms.
void MotionCropViewController::cropOption()
{
    if (!isReady())
        return;
    if (!m_oCurrentPhotoLineItem)
        return;
    if (m_ppbtnCropOption->indexOfSelectedItem() == 0) {
        m_oCurrentPhotoLineItem->setCropFreeOrNot(true);
        makeCropFree();
    } else {
        m_oCurrentPhotoLineItem->setCropFreeOrNot(false);
        makeCropSized();
    }
}

void MotionCropViewController::turnLeft()
{
    if (!isReady())
        return;
    // Rotation is counted in quarter turns from 0 to 3, and the mask wraps it: 3 + 1 = 4 becomes
    // 0.
    m_enumRotationDegree = (m_enumRotationDegree + 1) & 3;
    turnToNewDegree();
}

void MotionCropViewController::turnRight()
{
    if (!isReady())
        return;
    // Adding 3 is the same as taking 1 away modulo 4 but never goes negative: 0 becomes 3, and 2
    // becomes 5 & 3 = 1.
    m_enumRotationDegree = (m_enumRotationDegree + 3) & 3;
    turnToNewDegree();
}

// Renders the picture at the new rotation and stores that rotation in the active record. The modes
// then part: motion frames are left alone, while a crop starts again from the whole picture.
void MotionCropViewController::turnToNewDegree()
{
    if (!m_oCurrentPhotoLineItem)
        return;
    const QImage picture = PhotoLineItem::NSImageFromCIImage(
        m_oCurrentPhotoLineItem->smallFilterCIImageWith(m_enumRotationDegree));
    if (m_enumEditFunctionType == EditFunctionMotion) {
        if (m_oCurrentMotionStatusItem)
            m_oCurrentMotionStatusItem->setEnumRotationDegree(m_enumRotationDegree);
        updateDisplayImage(picture); // the frames keep their places on screen
        return;
    }
    if (m_oCurrentImageCropItem)
        m_oCurrentImageCropItem->setEnumRotationDegree(m_enumRotationDegree);
    updateDisplayImage(picture);
    if (m_oCurrentImageCropItem)
        m_oCurrentImageCropItem->standardize();
    // Read after updateDisplayImage, because a quarter turn swaps the picture's sides and so
    // changes its rectangle.
    m_vCropFrameView->setDisplayRect(pictureRect());
    m_vCropFrameView->setLimitedRect(pictureRect());
    makeCropFree();
}

// Puts the active mode's record back to standard and the rotation to 0; the other mode's record is
// not touched.
void MotionCropViewController::reset()
{
    if (!isReady() || !m_oCurrentPhotoLineItem)
        return;
    const bool crop = m_enumEditFunctionType == EditFunctionCrop;
    if (crop && m_oCurrentImageCropItem)
        m_oCurrentImageCropItem->standardize();
    if (!crop && m_oCurrentMotionStatusItem)
        m_oCurrentMotionStatusItem->standardize();
    m_enumRotationDegree = 0;
    // In crop mode this also puts the crop on the whole picture, free.
    turnToNewDegree();
    // The edit view is reset last, when the unrotated picture has its final rectangle.
    if (!crop)
        m_vMotionEditView->reset();
}

void MotionCropViewController::done()
{
    if (!isReady())
        return;
    if (m_oDelegate)
        m_oDelegate->doneInMotionCrop();
}

// ---- motion preview ----

void MotionCropViewController::previewMotionOrNot()
{
    if (!isReady())
        return;
    if (m_bIsPreviewingMotion) {
        endMotion();
        return;
    }
    if (!m_oCurrentPhotoLineItem || m_enumEditFunctionType != EditFunctionMotion)
        return;
    // The player is given the item itself, so the frames on screen are written to its record
    // first. The delegate is then called before the player starts, giving it the chance to store
    // its own values.
    updateMotionStatusInfomation();
    if (m_oDelegate)
        m_oDelegate->previewMotionInMotionCrop();
    startMotion();
}

// The Play button is left out because it serves as Stop during a preview.
void MotionCropViewController::setToolButtonsEnabled(bool enabled)
{
    for (QPushButton* button : {m_btnTurnLeft, m_btnTurnRight, m_btnReset, m_btnDone})
        button->setEnabled(enabled);
}

// The still picture and the frames are hidden so that the sized background can show the played
// images in their place.
void MotionCropViewController::startMotion()
{
    setToolButtonsEnabled(false);
    m_btnMotionPreview->setText(QStringLiteral("Stop"));
    m_vDisplayImageView->setHidden(true);
    m_vMotionEditView->setHidden(true);
    m_vSizedBackgroundView->setEnumContentType(1);
    m_vSizedBackgroundView->setImgDisplayImage(QImage());
    m_vSizedBackgroundView->setNeedsDisplay();
    // Raised before play(), because showPlayImage drops images that arrive while it is false. The
    // delegate and the item are also set before playing starts.
    m_bIsPreviewingMotion = true;
    m_oPreviewMotionControl = m_previewFactory();
    m_oPreviewMotionControl->setDelegate(this);
    m_oPreviewMotionControl->setPlayData(m_oCurrentPhotoLineItem);
    m_oPreviewMotionControl->play();
}

// Undoes startMotion, whether the user stopped the preview, it ran out or editing ended.
void MotionCropViewController::endMotion()
{
    setToolButtonsEnabled(true);
    m_btnMotionPreview->setText(QStringLiteral("Play"));
    m_vDisplayImageView->setHidden(false);
    m_vMotionEditView->setHidden(m_enumEditFunctionType != EditFunctionMotion);
    m_vSizedBackgroundView->setEnumContentType(0);
    m_vSizedBackgroundView->setImgDisplayImage(QImage());
    m_vSizedBackgroundView->setNeedsDisplay();
    // Lowered before the player is stopped, so an image delivered from here on is ignored and
    // cannot cover the restored background.
    m_bIsPreviewingMotion = false;
    // May run inside the player's own tick: it has stopped its timer and touches nothing after.
    if (m_oPreviewMotionControl) {
        m_oPreviewMotionControl->stop();
        m_oPreviewMotionControl.reset();
    }
}

void MotionCropViewController::showPlayImage(const CIImage& image)
{
    if (!m_bIsPreviewingMotion)
        return;
    m_vSizedBackgroundView->setImgDisplayImage(PhotoLineItem::NSImageFromCIImage(image));
    m_vSizedBackgroundView->setNeedsDisplay();
}

// A preview that runs to its end is cleaned up in the same way as one that is stopped by hand.
void MotionCropViewController::previewTheMotionEnd()
{
    endMotion();
}
