/*
 * Shows a template's picture and title, runs the clock of its hover preview and starts drags. An
 * init call lays out the areas and places the tracking area; entering that area tells the
 * delegate, which is expected to start the clock. A tick moves the time on and asks the delegate
 * for a frame, unless the last one has not come back. A press records the grab point, and the
 * first move that finds a drag image and drag data starts the session.
 */
#include "render/gallery/QuartzPreviewView.h"

#include "foundation/Color.h"
#include "appkit/DragSession.h"
#include "render/gallery/QuartzPreviewDrag.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

constexpr double kTickSeconds = 1.0 / 30.0;

// The first id is 1, so 0, the value an unused HoverSlot holds, matches no cell.
quint64 nextCellId()
{
    static std::atomic<quint64> counter{0};
    return ++counter;
}

// Only the last extension goes: "Fade.in.qtz" gives "Fade.in". A leading dot does not start an
// extension, so ".qtz" stays whole.
QString nameWithoutExtension(const QString& name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

QFont messageFont(double pixelSize)
{
    QFont font = QApplication::font();
    font.setPixelSize(int(std::lround(pixelSize)));
    return font;
}

// The placeholder of a custom template, made once.
const QString& noneString()
{
    static const QString none = QStringLiteral("NONE");
    return none;
}

const QFont& noneFont()
{
    static const QFont font = messageFont(40);
    return font;
}

} // namespace

QuartzPreviewView::QuartzPreviewView(QWidget* parent) : View(parent), m_cellId(nextCellId())
{
}

QuartzPreviewView::QuartzPreviewView(const Rect& frame, QWidget* parent) : View(frame, parent), m_cellId(nextCellId())
{
}

QuartzPreviewView::~QuartzPreviewView()
{
    if (m_oTrackArea)
        removeTrackingArea(m_oTrackArea);
    m_tTimer.reset();
}

Size QuartzPreviewView::viewSizeWithTitleOrNot(bool withTitle)
{
    return withTitle ? makeSize(100, 105) : makeSize(100, 75);
}

// The picture takes the upper share of the bounds, cut to whole units, and the strip gets the
// rest, so together they fill the height. Bounds of 100 x 105 with a title give trunc(78.75) = 78
// for the picture, from y 27 up, and 27 for the strip below it; without a title the strip has
// height 0.
QuartzPreviewView::Areas QuartzPreviewView::areasForBounds(const Rect& bounds, bool withTitle)
{
    const double share = withTitle ? 0.75 : 1.0;
    const double h = std::trunc(bounds.size.height * share);
    const double x = bounds.origin.x, y = bounds.origin.y, w = bounds.size.width;
    return {makeRect(x, y + (bounds.size.height - h), w, h), makeRect(x, y, w, bounds.size.height - h)};
}

QFont QuartzPreviewView::titleFont()
{
    return messageFont(9);
}

// The areas are measured from the bounds at the time of the call, so the frame has to be set
// before.
void QuartzPreviewView::initInterfaceWithTitle(const QString& title)
{
    m_bWithTitle = true;
    m_strTitle = title;
    m_abStrTitle = nameWithoutExtension(title);
    const Areas areas = areasForBounds(bounds(), true);
    m_rctImageRect = areas.imageRect;
    // Centred in the strip at its natural size; a long title reaches beyond it on both sides.
    const QFontMetricsF metrics(titleFont());
    const double sw = std::ceil(metrics.horizontalAdvance(m_abStrTitle));
    const double sh = std::ceil(metrics.height());
    const Rect& strip = areas.nameRect;
    m_rctNameRect = makeRect(strip.origin.x + (strip.size.width - sw) / 2,
                             strip.origin.y + (strip.size.height - sh) / 2, sw, sh);
    setTrackingAreaOverImage();
    setNeedsDisplay();
}

void QuartzPreviewView::initInterfaceWithoutTitle()
{
    m_bWithTitle = false;
    m_rctImageRect = areasForBounds(bounds(), false).imageRect;
    m_rctNameRect = zeroRect();
    setTrackingAreaOverImage();
    setNeedsDisplay();
}

void QuartzPreviewView::setTrackingAreaOverImage()
{
    // The old area goes first, so a second init leaves one area, whose id mouseEntered and
    // mouseExited compare with; 0 means there is none yet.
    if (m_oTrackArea)
        removeTrackingArea(m_oTrackArea);
    m_oTrackArea = addTrackingArea(m_rctImageRect);
}

void QuartzPreviewView::makeDraggedImageOfAlpha(double alpha)
{
    // clamp would let a NaN through, so a value that is not finite counts as 0, a fully
    // transparent drag image.
    alpha = std::clamp(std::isfinite(alpha) ? alpha : 0.0, 0.0, 1.0);
    if (m_imgThumbnailImage.width() < 1 || m_imgThumbnailImage.height() < 1)
        return;
    QImage image(m_imgThumbnailImage.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setOpacity(alpha);
    painter.drawImage(QPointF(0, 0), m_imgThumbnailImage);
    painter.end();
    m_imgDraggedImage = image;
}

// ---- preview clock ----

void QuartzPreviewView::startPreviewing()
{
    if (isPreviewing())
        return;
    m_dCurrentTime = 0;
    m_tTimer = RunLoopTimer::scheduledTimer(kTickSeconds, true, [this](RunLoopTimer&) { previewTimerFired(); });
}

void QuartzPreviewView::stopPreviewing()
{
    if (!isPreviewing())
        return;
    // The tick itself may be what stops the clock: let the timer go once its callback is over.
    m_tTimer->invalidate();
    m_tTimer.release()->deleteLater();
    setNeedsDisplay();
}

// Time runs on while a frame is being rendered, so a slow renderer drops frames and does not slow
// the preview down. With a loop of 3 s, the time 1.5 s is asked for as 0.5 of a transition, while
// a slideshow gets 1.5 itself. Passing the end goes back to 0, and the excess is not carried over.
void QuartzPreviewView::previewTimerFired()
{
    m_dCurrentTime += kTickSeconds * m_dTimeRatio;
    if (m_dCurrentTime > m_dBestDuration)
        m_dCurrentTime = 0;
    if (!m_bCanRender)
        return;
    // Cleared before the call, so a delegate that answers at once can set it again without being
    // overwritten here.
    m_bCanRender = false;
    // Slideshows play their own seconds, the other kinds a fraction of the loop; a loop of
    // length 0 stays on its first frame.
    double t = m_dCurrentTime;
    if (m_enumQuartzType != 0)
        t = m_dBestDuration > 0 ? m_dCurrentTime / m_dBestDuration : 0.0;
    makeQuartzRendererImageOf(this, t);
}

// Only the drawing changes: thumbnail, title and timing stay in place, so switching back shows the
// template again.
void QuartzPreviewView::switchToCustomType(bool custom)
{
    m_bCustomType = custom;
    setNeedsDisplay();
}

// ---- delegate ----

QuartzPreviewViewDelegate* QuartzPreviewView::oDelegate() const
{
    if (m_delegateIsObject && !m_delegateObject)
        return nullptr;
    return m_oDelegate;
}

void QuartzPreviewView::setODelegate(QuartzPreviewViewDelegate* delegate)
{
    m_oDelegate = delegate;
    // The interface is no QObject, so the cast looks for one in the object behind it. A delegate
    // without one cannot be watched and must be cleared here before it is destroyed.
    QObject* object = dynamic_cast<QObject*>(delegate);
    m_delegateObject = object;
    m_delegateIsObject = object != nullptr;
}

void QuartzPreviewView::didEnterQuartzPreview(QuartzPreviewView* cell)
{
    if (auto* d = oDelegate())
        d->didEnterQuartzPreview(cell);
}

void QuartzPreviewView::didExitQuartzPreview(QuartzPreviewView* cell)
{
    if (auto* d = oDelegate())
        d->didExitQuartzPreview(cell);
}

void QuartzPreviewView::makeQuartzRendererImageOf(QuartzPreviewView* cell, double time)
{
    if (auto* d = oDelegate())
        d->makeQuartzRendererImageOf(cell, time);
}

QByteArray QuartzPreviewView::getQuartzInformationOf(QuartzPreviewView* cell)
{
    if (auto* d = oDelegate())
        return d->getQuartzInformationOf(cell);
    return {};
}

// ---- drawing ----

void QuartzPreviewView::drawRect(const Rect&, QPainter& painter)
{
    if (m_bCustomType) {
        const Rect b = bounds();
        // Grey rather than black, so the placeholder reads on the dark panels.
        const QColor ink = colorWithWhite(0.55);
        QPen pen(ink, 3);
        pen.setDashPattern({5.0 / 3.0, 5.0 / 3.0}); // in line widths: 5 on, 5 off
        pen.setDashOffset(0);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(b.origin.x, b.origin.y, b.size.width, b.size.height));
        painter.setFont(noneFont());
        painter.setPen(ink);
        const QFontMetricsF metrics(noneFont());
        const double sw = metrics.horizontalAdvance(noneString()), sh = metrics.height();
        const Rect r = insetRect(b, (b.size.width - sw) / 2, (b.size.height - sh) / 2);
        drawText(painter, r, noneString(), Qt::AlignCenter);
        return;
    }
    const Rect& img = m_rctImageRect;
    painter.fillRect(QRectF(img.origin.x, img.origin.y, img.size.width, img.size.height), Qt::black);
    drawImage(painter, img, isPreviewing() ? m_imgRenderingImage : m_imgThumbnailImage);
    if (m_bWithTitle && !m_abStrTitle.isEmpty()) {
        painter.setFont(titleFont());
        painter.setPen(whiteColor());
        drawText(painter, m_rctNameRect, m_abStrTitle, Qt::AlignCenter);
    }
}

// ---- mouse ----

void QuartzPreviewView::cursorUpdate()
{
    if (m_bCanBeDragged && m_bCanPreview)
        setCursor(Qt::OpenHandCursor);
}

void QuartzPreviewView::mouseEntered(const MouseEvent& event)
{
    if (event.trackingArea != m_oTrackArea)
        return;
    cursorUpdate();
    if (!m_bCanPreview || m_bDidEnter)
        return;
    // Stays set while the mouse is inside, so a repeated enter event does not ask the delegate for
    // a second renderer.
    m_bDidEnter = true;
    didEnterQuartzPreview(this);
}

void QuartzPreviewView::mouseExited(const MouseEvent& event)
{
    if (event.trackingArea != m_oTrackArea || !m_bCanPreview)
        return;
    m_bDidEnter = false;
    didExitQuartzPreview(this);
    if (m_bCanBeDragged)
        unsetCursor();
}

void QuartzPreviewView::mouseDown(const MouseEvent& event)
{
    if (!(m_bCanBeDragged && m_bCanPreview)) {
        View::mouseDown(event);
        return;
    }
    // Taking the press keeps the drags coming to this cell.
    m_pntTempPoint = event.location;
    m_bDragStarted = false;
    setCursor(Qt::ClosedHandCursor);
}

void QuartzPreviewView::mouseUp(const MouseEvent& event)
{
    if (!(m_bCanBeDragged && m_bCanPreview)) {
        View::mouseUp(event);
        return;
    }
    m_pntTempPoint = zeroPoint();
    m_bDragStarted = false;
    setCursor(Qt::OpenHandCursor);
}

// The grab point is taken as a fraction of the picture area and applied to the thumbnail's own
// size, since the two can differ: a press 25 into an area 100 wide, with a thumbnail 200 wide,
// lies 50 into the dragged image.
void QuartzPreviewView::mouseDragged(const MouseEvent& event)
{
    if (!(m_bCanBeDragged && m_bCanPreview)) {
        View::mouseDragged(event);
        return;
    }
    // One drag per press; a cell without a drag image has nothing to drag.
    if (m_bDragStarted || m_imgDraggedImage.isNull())
        return;
    const Rect& img = m_rctImageRect;
    if (!(img.size.width > 0) || !(img.size.height > 0))
        return;
    const double fx = (m_pntTempPoint.x - img.origin.x) / img.size.width;
    const double fy = (m_pntTempPoint.y - img.origin.y) / img.size.height;
    const double w = m_imgThumbnailImage.width(), h = m_imgThumbnailImage.height();
    const QByteArray data = getQuartzInformationOf(this);
    if (data.isEmpty())
        return;
    // Set only once there is data, so a refused drag is tried again at the next move.
    m_bDragStarted = true;
    // The image's corner goes to (p - f * size), so the grab point keeps its place in the picture.
    DragSession::start(this, kQuartzPreviewDragType, data, m_imgDraggedImage, makePoint(fx * w, fy * h),
                       DragOperationCopy);
}
