/*
 * Gives a Qt widget coordinates with the origin at the bottom left and y pointing up, and turns
 * Qt's events into handlers that subclasses override. The frame lives in m_frame and is mapped to
 * Qt's geometry through the parent's height; setFrame pushes it to Qt, while adoptQtGeometry takes
 * over a geometry that Qt set. A size change re-places the subviews by their autoresizing masks.
 * Mouse and key events are converted, handed to a handler and accepted unless m_passEvent was set
 * meanwhile, as the default mouseDown and keyDown do.
 */
#include "appkit/View.h"

#include "appkit/DragRouter.h"
#include "foundation/NotificationCenter.h"

#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Rounds the edges, not the size, so that neighbouring frames meet without gaps.
QRect roundedRect(const QRectF& r)
{
    // With frames from 0 to 10.5 and from 10.5 to 21, the shared edge rounds to 11 for both,
    // giving widths 11 and 10. Rounding the second width by itself would give 11 and end at 22.
    const int left = static_cast<int>(std::lround(r.left()));
    const int top = static_cast<int>(std::lround(r.top()));
    const int right = static_cast<int>(std::lround(r.left() + r.width()));
    const int bottom = static_cast<int>(std::lround(r.top() + r.height()));
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

// A widget placed by its parent's layout must not be moved by autoresizing as well, or the two
// would fight over its geometry.
bool managedByLayout(const QWidget* w)
{
    const QWidget* p = w->parentWidget();
    return p && p->layout() && p->layout()->indexOf(w) >= 0;
}

// Spreads delta over the flexible parts (left margin, size, right margin) of one axis.
void autoresizeAxis(double& origin, double& length, double delta, bool minFlex, bool sizeFlex, bool maxFlex)
{
    // The right or top margin is never stored, so its share is simply not applied. With delta 30
    // and all three parts flexible, the origin moves by 10, the length grows by 10 and the last 10
    // widens the far margin. With only the far margin flexible, nothing changes here.
    const int parts = int(minFlex) + int(sizeFlex) + int(maxFlex);
    if (parts == 0 || delta == 0)
        return;
    const double share = delta / parts;
    if (minFlex)
        origin += share;
    if (sizeFlex)
        length = std::max(0.0, length + share);
}

} // namespace

View::View(QWidget* parent) : QWidget(parent)
{
    if (parent)
        watchParent(parent);
    applyGeometry(); // a new view has the zero frame, not Qt's default size
}

View::View(const Rect& frame, QWidget* parent) : View(parent)
{
    // The delegated constructor has already applied the zero frame, so a zero frame given here
    // counts as no change.
    setFrame(frame);
}

View::~View()
{
    if (m_watchedParent)
        m_watchedParent->removeEventFilter(this);
}

// ---- geometry ----

void View::setFrame(const Rect& frame)
{
    setFrameInternal(frame, true);
}
void View::setFrameOrigin(const Point& origin)
{
    setFrameInternal({origin, frame().size}, true);
}
void View::setFrameSize(const Size& size)
{
    setFrameInternal({frame().origin, size}, true);
}

// With apply set, the new frame is pushed to Qt; without it, Qt has already placed the widget and
// only our side catches up. Observers are told last, when the subviews are in place.
void View::setFrameInternal(const Rect& frame, bool apply)
{
    // frame() first takes over any geometry Qt set in the meantime, so the comparison starts from
    // the real state. When adopting, the stored frame is itself the old value.
    const Rect old = apply ? this->frame() : m_frame;
    m_frame = frame;
    // Applied even when the frame is unchanged, because the parent's height may have changed and
    // the same frame then maps to another Qt position.
    if (apply)
        applyGeometry();
    if (old == m_frame)
        return;
    // The flag stops a size change made while the subviews are being placed from starting a second
    // pass inside the first.
    if (old.size != m_frame.size && !m_inResizeSubviews) {
        // Place the subviews now: a hidden widget gets its resize event only when shown.
        m_inResizeSubviews = true;
        resizeSubviewsWithOldSize(old.size);
        m_inResizeSubviews = false;
        invalidateCursorRects();
        for (auto& area : m_trackingAreas)
            if (area.followsBounds)
                area.rect = bounds();
    }
    frameDidChange(old);
    if (m_postsFrameChanged)
        NotificationCenter::defaultCenter().postNotification(kViewFrameDidChangeNotification, this);
}

// Turns m_frame into whole-pixel Qt geometry. With a parent 200 high, a frame at y 10 and 30 high
// gets the Qt top 160, which is 200 - 10 - 30.
void View::applyGeometry()
{
    QWidget* p = parentWidget();
    QRect g;
    if (p && !m_positionedByContainer) {
        g = roundedRect(toQRectF(m_frame, p->height()));
    } else {
        // A window of its own: only the size maps; the screen position stays Qt's.
        const QRectF size(0, 0, std::abs(m_frame.size.width), std::abs(m_frame.size.height));
        g = QRect(pos(), roundedRect(size).size());
    }
    // Recorded before setGeometry, which can send move and resize events at once. They call
    // adoptQtGeometry, which must recognise this geometry as our own, or a fractional frame such
    // as 10.5 wide would be replaced by its rounded 11.
    m_appliedGeometry = g;
    m_geometryApplied = true;
    if (geometry() != g)
        setGeometry(g);
}

Rect View::frameFromQt() const
{
    const QWidget* p = parentWidget();
    if (p && !m_positionedByContainer)
        return fromQRectF(QRectF(geometry()), p->height());
    // Here Qt's position says nothing about our origin, so the stored origin stays and only the
    // size is read back.
    return {m_frame.origin, makeSize(width(), height())};
}

// Not a plain getter: if Qt has moved the widget, reading the frame runs the whole change path,
// including subview placement, frameDidChange and the notification.
Rect View::frame() const
{
    // Qt placed the widget (a layout file, a layout) without telling us yet: a hidden
    // widget gets its move and resize events only when shown.
    if (qtGeometryMoved())
        return const_cast<View*>(this)->adoptedFrame();
    return m_frame;
}

Rect View::adoptedFrame()
{
    adoptQtGeometry();
    return m_frame;
}

void View::adoptQtGeometry()
{
    if (!qtGeometryMoved())
        return;
    // Noted before the frame is updated, so that code run by the change and asking for frame()
    // again does not start another adoption.
    m_appliedGeometry = geometry();
    m_geometryApplied = true;
    setFrameInternal(frameFromQt(), false);
}

void View::resizeSubviewsWithOldSize(const Size& oldSize)
{
    // m_frame must already hold the new size when this runs; only the old one is passed in.
    const Size newSize = m_frame.size;
    for (View* child : subviews()) {
        if (managedByLayout(child) || child->m_positionedByContainer)
            continue;
        Rect f = child->frame();
        const unsigned mask = child->m_autoresizingMask;
        // A width going from 100 to 160 with a flexible left margin and width gives 30 to each:
        // the child moves right by 30 and widens by 30.
        if (mask != ViewNotSizable && oldSize != newSize) {
            autoresizeAxis(f.origin.x, f.size.width, newSize.width - oldSize.width, mask & ViewMinXMargin,
                           mask & ViewWidthSizable, mask & ViewMaxXMargin);
            autoresizeAxis(f.origin.y, f.size.height, newSize.height - oldSize.height, mask & ViewMinYMargin,
                           mask & ViewHeightSizable, mask & ViewMaxYMargin);
        }
        // Always re-place: the same bottom-left frame sits elsewhere in Qt's coordinates.
        child->setFrameInternal(f, true);
    }
}

// Does for a view inside a plain widget what resizeSubviewsWithOldSize does for one inside a View.
// Qt stores the parent's new size before sending the resize event, so the frame is placed against
// the new height.
void View::parentResized(const QSize& oldSize, const QSize& newSize)
{
    if (managedByLayout(this) || m_positionedByContainer)
        return;
    Rect f = frame();
    // The first resize event of a widget carries an invalid old size; there is no delta to spread
    // then, and the view is only placed again.
    if (m_autoresizingMask != ViewNotSizable && oldSize.isValid() && oldSize != newSize) {
        autoresizeAxis(f.origin.x, f.size.width, newSize.width() - oldSize.width(), m_autoresizingMask & ViewMinXMargin,
                       m_autoresizingMask & ViewWidthSizable, m_autoresizingMask & ViewMaxXMargin);
        autoresizeAxis(f.origin.y, f.size.height, newSize.height() - oldSize.height(),
                       m_autoresizingMask & ViewMinYMargin, m_autoresizingMask & ViewHeightSizable,
                       m_autoresizingMask & ViewMaxYMargin);
    }
    setFrameInternal(f, true);
}

void View::watchParent(QWidget* parent)
{
    // Moves the filter from the old parent to the new one. Filtering a View parent too would apply
    // each size change twice.
    if (m_watchedParent == parent)
        return;
    if (m_watchedParent)
        m_watchedParent->removeEventFilter(this);
    m_watchedParent = nullptr;
    // A View parent places its subviews itself; any other widget is watched for resizes.
    if (parent && !qobject_cast<View*>(parent)) {
        m_watchedParent = parent;
        parent->installEventFilter(this);
    }
}

bool View::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedParent && event->type() == QEvent::Resize) {
        auto* re = static_cast<QResizeEvent*>(event);
        parentResized(re->oldSize(), re->size());
    }
    // The resize is only observed; the base class decides whether it goes on to the parent.
    return QWidget::eventFilter(watched, event);
}

// ---- hierarchy ----

void View::addSubview(View* view)
{
    if (!view || view == this)
        return;
    // Read before setParent, which hides the widget and so blurs the difference between a view
    // hidden by code and one merely not shown yet.
    const bool explicitlyHidden = view->testAttribute(Qt::WA_WState_ExplicitShowHide)
                                  && view->testAttribute(Qt::WA_WState_Hidden);
    view->setParent(this);
    // setParent does nothing when the view is already a child of this one, so the frame is applied
    // here as well.
    view->applyGeometry();
    view->raise();
    if (!explicitlyHidden)
        view->show();
}

void View::addSubview(View* view, Order order, View* relativeTo)
{
    addSubview(view);
    // Without a usable sibling to order against, the view stays on top, where the plain addSubview
    // put it.
    if (!view || !relativeTo || relativeTo->parentWidget() != this)
        return;
    if (order == Order::Below)
        view->stackUnder(relativeTo);
    else {
        relativeTo->stackUnder(view);
    }
}

// Leaves the view without a parent and therefore without an owner; the caller must add it
// elsewhere or delete it.
void View::detachFromSuperview()
{
    if (!parentWidget())
        return;
    const bool wasHidden = isHidden();
    setParent(nullptr);
    // setParent hid the view. Clearing the mark keeps that from counting as a hide by code, so a
    // later addSubview shows the view again.
    if (!wasHidden)
        setAttribute(Qt::WA_WState_ExplicitShowHide, false);
}

void View::removeFromSuperview()
{
    if (!parentWidget())
        return;
    detachFromSuperview();
    // The superview owned it: free it unless it finds a new home before the next loop turn.
    QPointer<View> self(this);
    // A nested event loop also fires this timer, such as the one in nextLeftMouseUpOrDragged, so a
    // view to be kept needs its new parent before such a loop runs. The QPointer covers a view
    // deleted earlier by other code.
    QTimer::singleShot(0, qApp, [self] {
        if (self && !self->parentWidget())
            delete self.data();
    });
}

View* View::superview() const
{
    return qobject_cast<View*>(parentWidget());
}

// Runs back to front, since Qt moves a raised child to the end of the list. The list is a copy, so
// reordering children while walking it does not disturb the loop.
QList<View*> View::subviews() const
{
    return findChildren<View*>(Qt::FindDirectChildrenOnly);
}

// A view counts as its own descendant; a null argument gives false.
bool View::isDescendantOf(const View* view) const
{
    for (const QWidget* w = this; w; w = w->parentWidget())
        if (w == view)
            return true;
    return false;
}

// ---- conversion ----

namespace {

// The flip needs the height of the widget the point belongs to: in a widget 100 high, the point
// (10, 20) is (10, 80) for Qt.
QPointF toQtIn(const QWidget* w, const Point& p)
{
    return toQPointF(p, w->height());
}
Point fromQtIn(const QWidget* w, const QPointF& p)
{
    return fromQPointF(p, w->height());
}

} // namespace

// Goes through global coordinates, so the two widgets need no common ancestor. Null stands for the
// window, measured from its bottom-left corner.
Point View::convertPointFromView(const Point& point, const QWidget* from) const
{
    if (!from)
        from = window();
    if (from == this)
        return point;
    const QPointF q = from->mapToGlobal(toQtIn(from, point));
    return fromQtIn(this, mapFromGlobal(q));
}

Point View::convertPointToView(const Point& point, const QWidget* to) const
{
    if (!to)
        to = window();
    if (to == this)
        return point;
    const QPointF q = mapToGlobal(toQtIn(this, point));
    return fromQtIn(to, to->mapFromGlobal(q));
}

Rect View::convertRectFromView(const Rect& rect, const QWidget* from) const
{
    // Two opposite corners are converted and put in order again, so the result has a non-negative
    // size whichever corner comes out lower.
    const Point a = convertPointFromView(rect.origin, from);
    const Point b = convertPointFromView(makePoint(maxX(rect), maxY(rect)), from);
    return makeRect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

Rect View::convertRectToView(const Rect& rect, const QWidget* to) const
{
    const Point a = convertPointToView(rect.origin, to);
    const Point b = convertPointToView(makePoint(maxX(rect), maxY(rect)), to);
    return makeRect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// Asks for the pointer's position at the time of the call, not that of the event being handled; it
// may lie outside the bounds.
Point View::mouseLocation() const
{
    return fromQt(QPointF(mapFromGlobal(QCursor::pos())));
}

// ---- event tracking ----

namespace {

// Installed on the application, it sees the events of all widgets and takes the first left drag or
// left release, wherever it lands. Other buttons and hover moves pass through.
class TrackingFilter : public QObject {
public:
    explicit TrackingFilter(QEventLoop* loop) : m_loop(loop) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false; // window-level events pass so that Qt keeps its own bookkeeping
        const auto type = event->type();
        if (type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
            return false;
        auto* me = static_cast<QMouseEvent*>(event);
        if (type == QEvent::MouseMove && !(me->buttons() & Qt::LeftButton))
            return false;
        if (type == QEvent::MouseButtonRelease && me->button() != Qt::LeftButton)
            return false;
        if (done) {
            // Delivered in the same pass as the one we took: kept for the next wait, since
            // passed on now it would reach the view while no one tracks and the release be lost.
            late.emplace_back(static_cast<QWidget*>(watched), std::unique_ptr<QMouseEvent>(me->clone()));
            return true;
        }
        // The values are copied because the event is gone by the time the loop returns. The
        // position is kept in global coordinates, as the event may belong to another widget.
        done = true;
        released = type == QEvent::MouseButtonRelease;
        global = me->globalPosition();
        modifiers = me->modifiers();
        m_loop->quit();
        return true;
    }
    bool done = false;
    bool released = false;
    QPointF global;
    Qt::KeyboardModifiers modifiers;
    std::vector<std::pair<QPointer<QWidget>, std::unique_ptr<QMouseEvent>>> late;

private:
    QEventLoop* m_loop;
};

} // namespace

// Blocks in a nested event loop until the left button is dragged or released, so that a mouseDown
// handler can follow a drag by calling this repeatedly. Timers and repaints go on meanwhile, and
// other code can change or delete the view.
View::TrackedMouseEvent View::nextLeftMouseUpOrDragged()
{
    QEventLoop loop;
    TrackingFilter filter(&loop);
    QPointer<View> self(this);
    // Without this the loop would go on waiting after the view was deleted.
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    qApp->installEventFilter(&filter);
    loop.exec();
    qApp->removeEventFilter(&filter);
    // Queued again in their order, for the next wait (or the view, when tracking has ended).
    for (auto& [target, event] : filter.late)
        if (target)
            QCoreApplication::postEvent(target, event.release());
    TrackedMouseEvent out;
    // If the view is gone or the loop ended without a mouse event, the result keeps its default
    // values and no member may be touched.
    if (!self || !filter.done)
        return out;
    out.type = filter.released ? TrackedMouseEvent::LeftMouseUp : TrackedMouseEvent::LeftMouseDragged;
    MouseEvent& e = out.event;
    e.location = fromQt(mapFromGlobal(filter.global));
    e.locationInWindow = convertPointToView(e.location, nullptr);
    e.globalPosition = filter.global;
    e.modifierFlags = modifierFlagsFromQt(filter.modifiers);
    e.clickCount = m_clickCount;
    e.button = MouseButton::Left;
    return out;
}

// ---- drawing ----

void View::setNeedsDisplay(bool needed)
{
    if (needed)
        update();
}

void View::setNeedsDisplayInRect(const Rect& rect)
{
    // The extra pixel on each side catches partly covered pixels: a left edge at 10.6 rounds to
    // 11, but antialiased drawing also touches pixel 10.
    update(roundedRect(toQt(rect)).adjusted(-1, -1, 1, 1));
}

QImage View::snapshot()
{
    // One image pixel per logical unit; render also draws the child widgets, and areas nobody
    // paints stay transparent.
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    render(&image);
    return image;
}

// Expects the painter as paintEvent sets it up, with y pointing up, which would draw glyphs upside
// down. The flip is undone around the rectangle's top edge: with y 20 and height 30 the origin
// moves to 50, and local 0 to 30 runs down from 50 to 20.
void View::drawText(QPainter& painter, const Rect& rect, const QString& text, int qtAlignment)
{
    painter.save();
    painter.translate(0, rect.origin.y + rect.size.height);
    painter.scale(1, -1);
    painter.drawText(QRectF(rect.origin.x, 0, rect.size.width, rect.size.height), qtAlignment, text);
    painter.restore();
}

void View::drawTextAt(QPainter& painter, const Point& baselineOrigin, const QString& text)
{
    painter.save();
    // Flipping around the baseline itself leaves it in place, so the text can be drawn at the
    // local origin.
    painter.translate(baselineOrigin.x, baselineOrigin.y);
    painter.scale(1, -1);
    painter.drawText(QPointF(0, 0), text);
    painter.restore();
}

void View::drawImage(QPainter& painter, const Rect& rect, const QImage& image, double opacity)
{
    if (image.isNull())
        return;
    painter.save();
    // Multiplied with the painter's own opacity, so an image at 0.5 inside a drawing at 0.5 comes
    // out at 0.25.
    painter.setOpacity(painter.opacity() * opacity);
    painter.translate(0, rect.origin.y + rect.size.height);
    painter.scale(1, -1);
    painter.drawImage(QRectF(rect.origin.x, 0, rect.size.width, rect.size.height), image);
    painter.restore();
}

void View::drawImage(QPainter& painter, const Rect& rect, const QPixmap& pixmap, double opacity)
{
    if (pixmap.isNull())
        return;
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.translate(0, rect.origin.y + rect.size.height);
    painter.scale(1, -1);
    painter.drawPixmap(QRectF(rect.origin.x, 0, rect.size.width, rect.size.height), pixmap, QRectF(pixmap.rect()));
    painter.restore();
}

void View::drawRect(const Rect&, QPainter&)
{
}

void View::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Moves the origin to the bottom edge and turns y upwards; the repainted area passed to
    // drawRect is converted the same way.
    painter.translate(0, height());
    painter.scale(1, -1);
    drawRect(fromQRectF(QRectF(event->rect()), height()), painter);
}

// ---- tracking and cursors ----

int View::addTrackingArea(const Rect& rect)
{
    const int id = m_nextTrackingId++;
    // If the pointer is already inside, the area starts as entered and no mouseEntered follows;
    // the first report is the exit.
    const bool inside = underMouse() && pointInRect(mouseLocation(), rect);
    m_trackingAreas.push_back({id, rect, false, inside});
    // Without mouse tracking Qt sends moves only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    return id;
}

int View::addTrackingAreaFollowingBounds()
{
    const int id = addTrackingArea(bounds());
    // addTrackingArea has just appended the area, so it is the last one. setFrameInternal
    // refreshes its rectangle whenever the size changes.
    m_trackingAreas.back().followsBounds = true;
    return id;
}

void View::removeTrackingArea(int id)
{
    // Sends no mouseExited, even if the pointer is inside.
    std::erase_if(m_trackingAreas, [id](const TrackingArea& a) { return a.id == id; });
}

void View::removeAllTrackingAreas()
{
    m_trackingAreas.clear();
}

bool View::isMouseInTrackingArea(int id) const
{
    for (const auto& a : m_trackingAreas)
        if (a.id == id)
            return a.inside;
    return false;
}

void View::updateTracking(const QPointF& qtPos, const QMouseEvent* e)
{
    if (m_trackingAreas.empty())
        return;
    const Point p = fromQt(qtPos);
    // Copy the ids first: a handler may add or remove areas.
    std::vector<std::pair<int, bool>> changes;
    // All areas are brought up to date before a handler runs, so isMouseInTrackingArea gives the
    // new state for each of them.
    for (auto& a : m_trackingAreas) {
        const bool in = pointInRect(p, a.rect);
        if (in != a.inside) {
            a.inside = in;
            changes.emplace_back(a.id, in);
        }
    }
    for (const auto& [id, in] : changes) {
        MouseEvent me;
        if (e)
            me = makeMouseEvent(e, 0);
        else {
            me.location = p;
            me.locationInWindow = convertPointToView(p, nullptr);
            me.modifierFlags = modifierFlagsFromQt(QApplication::keyboardModifiers());
            me.clickCount = 0;
        }
        me.trackingArea = id;
        if (in)
            mouseEntered(me);
        else
            mouseExited(me);
    }
}

void View::addCursorRect(const Rect& rect, const QCursor& cursor)
{
    m_cursorRects.push_back({rect, cursor});
    setMouseTracking(true);
}

void View::discardCursorRects()
{
    m_cursorRects.clear();
}

// Only marks the list as stale; it is rebuilt at the next pointer move or entry.
void View::invalidateCursorRects()
{
    m_cursorRectsValid = false;
}

void View::updateCursor(const QPointF& qtPos)
{
    if (!m_cursorRectsValid) {
        // Rectangles added outside resetCursorRects are lost here, so lasting ones must be added
        // there.
        m_cursorRects.clear();
        resetCursorRects();
        m_cursorRectsValid = true;
    }
    // A view without cursor rectangles keeps a cursor that code gave it with setCursor.
    if (m_cursorRects.empty())
        return;
    const Point p = fromQt(qtPos);
    // Searched from the end, so where rectangles overlap the one added last decides the cursor.
    for (auto it = m_cursorRects.rbegin(); it != m_cursorRects.rend(); ++it) {
        if (pointInRect(p, it->rect)) {
            setCursor(it->cursor);
            return;
        }
    }
    unsetCursor();
}

// ---- drag destination ----

void View::registerForDraggedTypes(const QStringList& types)
{
    for (const auto& t : types)
        if (!m_draggedTypes.contains(t))
            m_draggedTypes.append(t);
    ensureDragRouter();
}

void View::unregisterDraggedTypes()
{
    m_draggedTypes.clear();
}

void View::ensureDragRouter()
{
    if (!m_draggedTypes.isEmpty())
        DragRouter::install(window());
}

// ---- responders ----

void View::setAcceptsFirstResponder(bool accepts)
{
    setFocusPolicy(accepts ? Qt::ClickFocus : Qt::NoFocus);
}

// Gives a view without a focus policy click focus for good. The result is true even when Qt holds
// the focus back until the window becomes active.
bool View::makeFirstResponder()
{
    if (focusPolicy() == Qt::NoFocus)
        setFocusPolicy(Qt::ClickFocus);
    setFocus(Qt::OtherFocusReason);
    return true;
}

// ---- events ----

MouseEvent View::makeMouseEvent(const QMouseEvent* e, int clicks) const
{
    MouseEvent me;
    me.location = fromQt(e->position());
    const QWidget* win = window();
    const QPointF wp = win == this ? e->position() : mapTo(win, e->position());
    me.locationInWindow = fromQPointF(wp, win->height());
    me.clickCount = clicks;
    me.modifierFlags = modifierFlagsFromQt(e->modifiers());
    me.globalPosition = e->globalPosition();
    // A move event names no button, so the held ones are used. With left and right held together,
    // left wins; with none held, the result is Other.
    const Qt::MouseButton b = e->button() != Qt::NoButton ? e->button() : Qt::MouseButton(int(e->buttons()));
    me.button = (b & Qt::LeftButton)    ? MouseButton::Left
                : (b & Qt::RightButton) ? MouseButton::Right
                                        : MouseButton::Other;
    return me;
}

// Changes the counting state, so it must run once per press. Each press is compared with the one
// before it, not with the first: with an interval of 400 ms, presses at 0, 300 and 600 ms count 1,
// 2 and 3.
int View::nextClickCount(const QMouseEvent* e)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const MouseButton button = e->button() == Qt::LeftButton    ? MouseButton::Left
                               : e->button() == Qt::RightButton ? MouseButton::Right
                                                                : MouseButton::Other;
    const QPointF d = e->position() - m_lastPressPos;
    const bool near = std::abs(d.x()) + std::abs(d.y()) <= QApplication::startDragDistance();
    if (m_lastPressMs >= 0 && now - m_lastPressMs <= QApplication::doubleClickInterval() && near
        && button == m_pressedButton)
        ++m_clickCount;
    else
        m_clickCount = 1;
    m_lastPressMs = now;
    m_lastPressPos = e->position();
    m_pressedButton = button;
    return m_clickCount;
}

void View::mousePressEvent(QMouseEvent* event)
{
    const MouseEvent me = makeMouseEvent(event, nextClickCount(event));
    // Cleared before each handler and read after it. An override that does not call the base
    // version therefore keeps the event, while one that does passes it to the parent widget.
    // Because of that read, a handler must not delete the view directly.
    m_passEvent = false;
    if (event->button() == Qt::LeftButton)
        mouseDown(me);
    else if (event->button() == Qt::RightButton)
        rightMouseDown(me);
    else
        m_passEvent = true;
    event->setAccepted(!m_passEvent);
}

void View::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this in place of the second press, so it must go through the same counting to reach
    // a click count of 2.
    mousePressEvent(event);
}

void View::mouseMoveEvent(QMouseEvent* event)
{
    // Entries, exits and the cursor are settled before the move handler runs.
    updateTracking(event->position(), event);
    updateCursor(event->position());
    const MouseEvent me = makeMouseEvent(event, m_clickCount);
    m_passEvent = false;
    if (event->buttons() & Qt::LeftButton)
        mouseDragged(me);
    else if (event->buttons() == Qt::NoButton)
        mouseMoved(me);
    else
        m_passEvent = true;
    event->setAccepted(!m_passEvent);
}

void View::mouseReleaseEvent(QMouseEvent* event)
{
    // The count of the last press is reused, so the release of a double click also reports 2.
    const MouseEvent me = makeMouseEvent(event, m_clickCount);
    m_passEvent = false;
    if (event->button() == Qt::LeftButton)
        mouseUp(me);
    else if (event->button() == Qt::RightButton)
        rightMouseUp(me);
    else
        m_passEvent = true;
    event->setAccepted(!m_passEvent);
}

void View::enterEvent(QEnterEvent* event)
{
    // An enter event is not a QMouseEvent, so null is passed and updateTracking builds the event
    // from the position and the current modifier keys.
    updateTracking(event->position(), nullptr);
    updateCursor(event->position());
    QWidget::enterEvent(event);
}

void View::leaveEvent(QEvent* event)
{
    // The pointer left the widget: it is outside every area.
    std::vector<int> left;
    // The flags are cleared and the ids collected first, because a mouseExited handler may add or
    // remove areas.
    for (auto& a : m_trackingAreas) {
        if (a.inside) {
            a.inside = false;
            left.push_back(a.id);
        }
    }
    for (int id : left) {
        MouseEvent me;
        me.location = mouseLocation();
        me.locationInWindow = convertPointToView(me.location, nullptr);
        me.clickCount = 0;
        me.modifierFlags = modifierFlagsFromQt(QApplication::keyboardModifiers());
        me.trackingArea = id;
        mouseExited(me);
    }
    QWidget::leaveEvent(event);
}

void View::keyPressEvent(QKeyEvent* event)
{
    KeyEvent ke{keyCodeFromQt(event->key()), event->text(), modifierFlagsFromQt(event->modifiers()),
                event->isAutoRepeat()};
    m_passEvent = false;
    keyDown(ke);
    event->setAccepted(!m_passEvent);
}

void View::keyReleaseEvent(QKeyEvent* event)
{
    KeyEvent ke{keyCodeFromQt(event->key()), event->text(), modifierFlagsFromQt(event->modifiers()),
                event->isAutoRepeat()};
    m_passEvent = false;
    keyUp(ke);
    event->setAccepted(!m_passEvent);
}

void View::moveEvent(QMoveEvent* event)
{
    adoptQtGeometry();
    QWidget::moveEvent(event);
}

void View::resizeEvent(QResizeEvent* event)
{
    // Does nothing when the resize came from setFrame; it matters when a layout or the user
    // changed the size.
    adoptQtGeometry();
    // Subviews keep their bottom-left frames: re-place any the size change moved in Qt terms.
    for (View* child : subviews())
        if (!managedByLayout(child) && !child->m_positionedByContainer
            && child->geometry() != roundedRect(toQRectF(child->frame(), height())))
            child->applyGeometry();
    QWidget::resizeEvent(event);
}

bool View::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange) {
        // The new parent must be known before the frame is applied, since its height decides where
        // the view sits.
        watchParent(parentWidget());
        if (parentWidget()) {
            applyGeometry();
            // No longer a window: the enclosing window's router takes its drags now.
            if (DragRouter* own = DragRouter::routerFor(this)) {
                delete own;
                setAcceptDrops(false);
            }
        }
        ensureDragRouter();
        // The window has changed for the whole subtree, so each descendant with registered drag
        // types needs a router on the new one.
        for (View* v : findChildren<View*>())
            v->ensureDragRouter();
    }
    return QWidget::event(event);
}

void View::mouseDown(const MouseEvent&)
{
    m_passEvent = true;
}
void View::mouseDragged(const MouseEvent&)
{
    m_passEvent = true;
}
void View::mouseUp(const MouseEvent&)
{
    m_passEvent = true;
}
void View::mouseMoved(const MouseEvent&)
{
    m_passEvent = true;
}
void View::rightMouseUp(const MouseEvent&)
{
    m_passEvent = true;
}
void View::mouseEntered(const MouseEvent&)
{
}
void View::mouseExited(const MouseEvent&)
{
}
void View::keyDown(const KeyEvent&)
{
    m_passEvent = true;
}
void View::keyUp(const KeyEvent&)
{
    m_passEvent = true;
}
QMenu* View::menuForEvent(const MouseEvent&)
{
    return nullptr;
}

void View::rightMouseDown(const MouseEvent& event)
{
    // popup returns at once, so the menu must outlive this call; nothing here deletes it. Without
    // a menu the click goes on to the parent.
    if (QMenu* menu = menuForEvent(event))
        menu->popup(event.globalPosition.toPoint());
    else
        m_passEvent = true;
}
