/*
 * Places an editable text box over a picture and converts between the box's position in the view
 * and the ratios stored in the item. Loading the view finds or creates the box and starts watching
 * frame changes. Each layout fits the view to the output's shape, rescales the text and reloads
 * the box from the held item; moves reported by the box travel the other way, into the item and
 * then to the delegate. The conversions depend on the box's current size and limit, so these must
 * be set before a position is computed.
 */
#include "editors/TextEditViewController.h"

#include "appkit/ViewRegistry.h"
#include "editors/EditorViews.h"
#include "editors/NormalDisplayView.h"
#include "render/gallery/QuartzPreviewController.h"
#include "model/items/PhotoLineItem.h"
#include "model/items/TextLineItem.h"

#include <cmath>
#include <mutex>

namespace {

void registerTextEditViews()
{
    // The registration runs once per process, however many controllers are created.
    static std::once_flag once;
    std::call_once(once, [] { ViewRegistry::registerView<EditTextView>(QStringLiteral("EditTextView")); });
}

bool hasArea(const Size& size)
{
    // The sizes are used as divisors in the layout, so zero, negative, infinite and NaN values are
    // all turned away.
    return size.width > 0 && size.height > 0 && std::isfinite(size.width) && std::isfinite(size.height);
}

// A stored ratio from a project file that is not a number places the box in the middle.
double placeableRatio(double ratio)
{
    return std::isfinite(ratio) ? ratio : 0.5;
}

} // namespace

TextEditViewController::TextEditViewController(QObject* parent)
    : ViewController(QStringLiteral("TextEditViewController"), parent)
{
    registerEditorViews();
    registerTextEditViews();
}

TextEditViewController::~TextEditViewController()
{
    // The observer goes first, so no frame change during teardown can call into a controller that
    // is being destroyed.
    m_frameObserver.reset();
    if (m_vEditTextView)
        m_vEditTextView->setODelegate(nullptr);
    // The box calls back into the controller; it goes with it even when the view was placed in
    // a window that lives on.
    if (isViewLoaded())
        delete view();
}

NormalDisplayView* TextEditViewController::vBackgroundView()
{
    // Requesting the view loads it if needed, and awakeFromNib then fills the pointer returned
    // here.
    view();
    return m_vBackgroundView;
}

EditTextView* TextEditViewController::vEditTextView()
{
    view();
    return m_vEditTextView;
}

void TextEditViewController::awakeFromNib()
{
    View* root = view();
    QuartzPreviewController::adoptLayoutFrames(root);
    m_vBackgroundView = outlet<NormalDisplayView>(QStringLiteral("vBackgroundView"));
    m_vEditTextView = outlet<EditTextView>(QStringLiteral("vEditTextView"));
    if (!m_vEditTextView) // a layout without the box still gets one
        m_vEditTextView = new EditTextView(root);
    if (m_vBackgroundView) {
        m_vBackgroundView->setEnumContentType(1);
        m_vBackgroundView->setEnumDisplayType(0);
        m_vBackgroundView->setFrame(root->bounds());
        m_vBackgroundView->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    }
    m_vEditTextView->setODelegate(this);
    m_vEditTextView->raise();
    root->setPostsFrameChangedNotifications(true);
    // This also fires for the frame that superviewDidReisze sets itself; m_inLayout keeps that
    // from starting a nested layout.
    m_frameObserver = NotificationCenter::defaultCenter().addObserver(
        kViewFrameDidChangeNotification, root, [this](const Notification&) { superviewDidReisze(); });
}

void TextEditViewController::updateDisplaySize(const Size& size)
{
    m_szDisplaySize = size;
    superviewDidReisze();
}

void TextEditViewController::updateBackgroundImage(const CIImage& picture)
{
    NormalDisplayView* background = vBackgroundView();
    if (!background)
        return;
    background->setImgDisplayImage(PhotoLineItem::NSImageFromCIImage(picture));
    background->setNeedsDisplay();
}

void TextEditViewController::startEdittingTextLineItem(const std::shared_ptr<TextLineItem>& item)
{
    view();
    m_oTextLineItem = item;
    // The layout also loads the item's text and place. If it is skipped for lack of an area, a
    // later size or frame change does this.
    superviewDidReisze();
    view()->show();
}

void TextEditViewController::endEditting()
{
    m_oTextLineItem.reset();
    view()->hide();
}

Rect TextEditViewController::limitRect()
{
    return insetRect(view()->bounds(), kLimitInset, kLimitInset);
}

void TextEditViewController::superviewDidReisze()
{
    View* v = view();
    View* superview = v->superview();
    // Returns during a running layout, or while there is no superview to fit into.
    if (m_inLayout || !superview)
        return;
    const Size bounds = superview->bounds().size;
    if (!hasArea(bounds) || !hasArea(m_szDisplaySize))
        return;
    m_inLayout = true;
    // The relatively wider side decides. For a 1920 x 1080 output in an 800 x 600 superview, 1.78
    // exceeds 1.33, so the width stays 800, the height becomes 450 and the view sits at (0, 75).
    const double aspect = m_szDisplaySize.width / m_szDisplaySize.height;
    Size size = bounds;
    if (aspect > bounds.width / bounds.height)
        size.height = bounds.width / aspect;
    else
        size.width = bounds.height * aspect;
    v->setFrame(makeRect((bounds.width - size.width) / 2, (bounds.height - size.height) / 2, size.width, size.height));
    if (m_vBackgroundView)
        m_vBackgroundView->setFrame(v->bounds());
    adjustBackground();
    updateTextContent();
    // Set here as well because updateTextContent returns early when no item is held.
    m_vEditTextView->setLimitedRect(limitRect());
    m_inLayout = false;
}

void TextEditViewController::adjustBackground()
{
    // At a view width of 888 the ratio is 888 / 592 = 1.5.
    m_vEditTextView->setDResizeRatio(view()->bounds().size.width / kBaseWidth);
    m_vEditTextView->makeNewDisplayTexts();
}

void TextEditViewController::updateTextContent()
{
    if (!m_oTextLineItem)
        return;
    EditTextView* box = vEditTextView();
    const auto text = m_oTextLineItem->oTextItem();
    box->setStrTexts(text->strContent());
    box->setStrFontName(text->strFontName());
    box->setClFontColor(text->clFontColor());
    box->setDFontSize(text->dFontSize());
    box->makeNewDisplayTexts();
    // viewOriginFromRatio reads the box's frame size and extended limit, so text, style and limit
    // have to be in place before the origin is set.
    box->setLimitedRect(limitRect());
    box->setFrameOrigin(viewOriginFromRatio(placeableRatio(m_oTextLineItem->dPositionX()),
                                            placeableRatio(m_oTextLineItem->dPositionY())));
}

Rect TextEditViewController::testRect()
{
    EditTextView* box = vEditTextView();
    const Rect e = box->rctExternLimitedRect();
    const Size s = box->frame().size;
    // With an extended limit from x = -42, 676 wide, and a box 100 wide, the centre may range from
    // x = 8 over a width of 576.
    return makeRect(e.origin.x + s.width / 2, e.origin.y + s.height / 2, e.size.width - s.width,
                    e.size.height - s.height);
}

Point TextEditViewController::viewOriginFromRatio(double ratioX, double ratioY)
{
    const Rect t = testRect();
    const Size s = vEditTextView()->frame().size;
    // The ratio places the centre, and half the box is taken off to get the origin: with T from 8,
    // 576 wide, and a box 100 wide, ratio 0.5 gives 8 + 288 - 50 = 246.
    return makePoint(double(EditTextView::getIntegerizedOf(t.origin.x + t.size.width * ratioX - s.width / 2)),
                     double(EditTextView::getIntegerizedOf(t.origin.y + t.size.height * ratioY - s.height / 2)));
}

double TextEditViewController::ratioXFromPosition()
{
    const Rect t = testRect();
    const Rect f = vEditTextView()->frame();
    // Inverse of viewOriginFromRatio: an origin of 246 gives (246 + 50 - 8) / 576 = 0.5. It
    // divides by T's width, so the caller must rule out zero first.
    return (f.origin.x + f.size.width / 2 - t.origin.x) / t.size.width;
}

double TextEditViewController::ratioYFromPosition()
{
    const Rect t = testRect();
    const Rect f = vEditTextView()->frame();
    return (f.origin.y + f.size.height / 2 - t.origin.y) / t.size.height;
}

void TextEditViewController::textEditViewDidMove()
{
    if (!m_oTextLineItem)
        return;
    // Along an axis without extent there is no place to measure: the stored ratio stays.
    const Rect t = testRect();
    if (t.size.width > 0 && std::isfinite(t.size.width))
        m_oTextLineItem->setDPositionX(ratioXFromPosition());
    if (t.size.height > 0 && std::isfinite(t.size.height))
        m_oTextLineItem->setDPositionY(ratioYFromPosition());
    // The delegate is told after both ratios are stored, so it can read the new place from the
    // item.
    if (m_oDelegate)
        m_oDelegate->textEditViewDidChangeFrame();
}
