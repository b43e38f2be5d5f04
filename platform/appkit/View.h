#pragma once
// The base class of every custom view: a QWidget with the original platform's
// bottom-left origin and y going up.
//
// frame() is in the superview's coordinates (bottom-left), bounds() in the view's own.
// The frame is the source of truth while nothing else places the widget; when a Qt layout
// or a layout file moves it, the frame follows the widget's geometry. When the superview is
// resized, a view keeps its distance to the superview's bottom-left corner (or follows its
// autoresizing mask), which is what the original platform does.
#include "appkit/DragTypes.h"
#include "appkit/Event.h"
#include "foundation/Geometry.h"

#include <QCursor>
#include <QWidget>
#include <vector>

class QPainter;
class QMenu;

// Posted with the view as object whenever its frame changes, when the view asks for it.
inline const QString kViewFrameDidChangeNotification = QStringLiteral("ViewFrameDidChangeNotification");

enum AutoresizingMask : unsigned {
    ViewNotSizable = 0,
    ViewMinXMargin = 1,
    ViewWidthSizable = 2,
    ViewMaxXMargin = 4,
    ViewMinYMargin = 8,
    ViewHeightSizable = 16,
    ViewMaxYMargin = 32,
};

class View : public QWidget, public DragDestination {
    Q_OBJECT
public:
    explicit View(QWidget* parent = nullptr);
    explicit View(const Rect& frame, QWidget* parent = nullptr);
    ~View() override;

    // Geometry.
    Rect frame() const;
    Rect bounds() const
    {
        const Rect f = frame();
        return makeRect(0, 0, f.size.width, f.size.height);
    }
    void setFrame(const Rect& frame);
    void setFrameOrigin(const Point& origin);
    void setFrameSize(const Size& size);
    unsigned autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(unsigned mask) { m_autoresizingMask = mask; }
    void setPostsFrameChangedNotifications(bool posts) { m_postsFrameChanged = posts; }
    // For a view whose Qt position its container sets (a scroll view's document view): the
    // frame's size maps to the widget, its origin stays ours and is never applied.
    void setPositionedByContainer(bool byContainer) { m_positionedByContainer = byContainer; }
    bool postsFrameChangedNotifications() const { return m_postsFrameChanged; }

    // Hierarchy. Subviews are the child Views, back to front.
    enum class Order { Above, Below };
    void addSubview(View* view);
    void addSubview(View* view, Order order, View* relativeTo);
    void removeFromSuperview(); // detaches and schedules deletion unless someone re-parents it first
    void detachFromSuperview(); // detaches only; the caller owns the view afterwards
    View* superview() const;
    QList<View*> subviews() const;
    bool isDescendantOf(const View* view) const;

    // Conversion between views; a null view means the window (bottom-left of the top-level widget).
    Point convertPointFromView(const Point& point, const QWidget* from) const;
    Point convertPointToView(const Point& point, const QWidget* to) const;
    Rect convertRectFromView(const Rect& rect, const QWidget* from) const;
    Rect convertRectToView(const Rect& rect, const QWidget* to) const;
    // Qt's top-left widget coordinates of this view to and from bottom-left ones.
    Point fromQt(const QPointF& p) const { return fromQPointF(p, height()); }
    QPointF toQt(const Point& p) const { return toQPointF(p, height()); }
    QRectF toQt(const Rect& r) const { return toQRectF(r, height()); }

    // Drawing. drawRect gets a painter whose y goes up from the bottom-left of bounds().
    void setNeedsDisplay(bool needed = true);
    void setNeedsDisplayInRect(const Rect& rect);
    void display() { repaint(); }
    // Renders the view (and its subviews) into an image of its size, top row first.
    QImage snapshot();

    // Upright text and pictures on a flipped painter.
    static void drawText(QPainter& painter, const Rect& rect, const QString& text,
                         int qtAlignment = Qt::AlignLeft | Qt::AlignBottom);
    static void drawTextAt(QPainter& painter, const Point& baselineOrigin, const QString& text);
    static void drawImage(QPainter& painter, const Rect& rect, const QImage& image, double opacity = 1.0);
    static void drawImage(QPainter& painter, const Rect& rect, const QPixmap& pixmap, double opacity = 1.0);

    // Tracking areas: mouseEntered/mouseExited fire when the pointer crosses them.
    // An area that follows the bounds tracks the whole view through resizes.
    int addTrackingArea(const Rect& rect);
    int addTrackingAreaFollowingBounds();
    void removeTrackingArea(int id);
    void removeAllTrackingAreas();
    bool isMouseInTrackingArea(int id) const;

    // Cursor rectangles: rebuilt by resetCursorRects when the view resizes or on request.
    void addCursorRect(const Rect& rect, const QCursor& cursor);
    void discardCursorRects();
    void invalidateCursorRects();

    // Drag destination registration; the window's DragRouter dispatches to the deepest
    // registered view under the pointer.
    void registerForDraggedTypes(const QStringList& types);
    void unregisterDraggedTypes();
    const QStringList& registeredDraggedTypes() const { return m_draggedTypes; }

    // First responder: the view that takes key events.
    void setAcceptsFirstResponder(bool accepts);
    bool makeFirstResponder();
    bool isFirstResponder() const { return hasFocus(); }

    // Mouse location of the current event or the pointer, in this view's coordinates.
    Point mouseLocation() const;

    // From inside mouseDown: waits in a nested loop (timers keep running) for the next
    // left-button drag or release anywhere in the application and takes it out of the
    // queue, so it is not delivered as mouseDragged/mouseUp. None when the view goes away.
    struct TrackedMouseEvent {
        enum Type { None, LeftMouseUp, LeftMouseDragged } type = None;
        MouseEvent event;
    };
    TrackedMouseEvent nextLeftMouseUpOrDragged();

protected:
    // Hooks. The mouse and key defaults pass the event on to the superview.
    virtual void drawRect(const Rect& dirtyRect, QPainter& painter);
    virtual void mouseDown(const MouseEvent& event);
    virtual void mouseDragged(const MouseEvent& event);
    virtual void mouseUp(const MouseEvent& event);
    virtual void mouseMoved(const MouseEvent& event);
    virtual void rightMouseDown(const MouseEvent& event);
    virtual void rightMouseUp(const MouseEvent& event);
    virtual void mouseEntered(const MouseEvent& event);
    virtual void mouseExited(const MouseEvent& event);
    virtual void keyDown(const KeyEvent& event);
    virtual void keyUp(const KeyEvent& event);
    // A context menu for a right press; the default rightMouseDown pops it up. Not owned by the caller.
    virtual QMenu* menuForEvent(const MouseEvent& event);
    virtual void resetCursorRects() {}
    virtual void frameDidChange(const Rect& oldFrame) { Q_UNUSED(oldFrame); }
    // Called once the layout file that holds this view has been loaded and its outlets are set.
    virtual void awakeFromNib() {}
    // Lays out the subviews after a size change; the default applies their autoresizing masks.
    virtual void resizeSubviewsWithOldSize(const Size& oldSize);

    // Qt plumbing.
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class LayoutLoader;
    friend class DragRouter;
    void callAwakeFromNib() { awakeFromNib(); }

    struct TrackingArea {
        int id;
        Rect rect;
        bool followsBounds;
        bool inside;
    };
    struct CursorRect {
        Rect rect;
        QCursor cursor;
    };

    void applyGeometry();
    void adoptQtGeometry();
    Rect adoptedFrame();
    bool qtGeometryMoved() const { return !m_geometryApplied || geometry() != m_appliedGeometry; }
    Rect frameFromQt() const;
    void setFrameInternal(const Rect& frame, bool apply);
    void watchParent(QWidget* parent);
    void parentResized(const QSize& oldSize, const QSize& newSize);
    MouseEvent makeMouseEvent(const QMouseEvent* e, int clicks) const;
    void updateTracking(const QPointF& qtPos, const QMouseEvent* e);
    void updateCursor(const QPointF& qtPos);
    void ensureDragRouter();
    int nextClickCount(const QMouseEvent* e);

    Rect m_frame;
    QRect m_appliedGeometry;
    bool m_geometryApplied = false;
    QWidget* m_watchedParent = nullptr;
    unsigned m_autoresizingMask = ViewNotSizable;
    bool m_postsFrameChanged = false;
    bool m_positionedByContainer = false;
    bool m_passEvent = false;
    bool m_inResizeSubviews = false;

    std::vector<TrackingArea> m_trackingAreas;
    int m_nextTrackingId = 1;
    std::vector<CursorRect> m_cursorRects;
    bool m_cursorRectsValid = false;
    QStringList m_draggedTypes;

    // Click counting across presses.
    qint64 m_lastPressMs = -1;
    QPointF m_lastPressPos;
    int m_clickCount = 0;
    MouseButton m_pressedButton = MouseButton::Left;
};
