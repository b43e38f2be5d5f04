/*
 * Turns window points into Qt mouse events and sends them synchronously to one view, and reads
 * pixels back from its snapshot. The gesture functions share send(), which converts the point anew
 * for each event, so a view that moves during a gesture still gets the right local position.
 */
#include "OverlayEvents.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>

namespace editorstest {

namespace {

void send(View& view, QEvent::Type type, const Point& windowPoint, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    const QPointF local = view.toQt(view.convertPointFromView(windowPoint, nullptr));
    QMouseEvent event(type, local, view.mapToGlobal(local), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &event);
}

} // namespace

void pressAt(View& view, const Point& windowPoint)
{
    send(view, QEvent::MouseButtonPress, windowPoint, Qt::LeftButton, Qt::LeftButton);
}

void dragTo(View& view, const Point& windowPoint)
{
    // No button caused a move, so the held left button appears only in the buttons state.
    send(view, QEvent::MouseMove, windowPoint, Qt::NoButton, Qt::LeftButton);
}

void releaseAt(View& view, const Point& windowPoint)
{
    send(view, QEvent::MouseButtonRelease, windowPoint, Qt::LeftButton, Qt::NoButton);
}

void dragGesture(View& view, const Point& from, std::initializer_list<Point> steps)
{
    pressAt(view, from);
    Point last = from;
    for (const Point& p : steps) {
        dragTo(view, p);
        last = p;
    }
    releaseAt(view, last);
}

Point windowPoint(const View& view, const Point& local)
{
    return view.convertPointToView(local, nullptr);
}

QColor pixelAt(View& view, int x, int yUp)
{
    const QImage image = view.snapshot();
    // Image rows count from the top, so yUp 0 is row height - 1.
    return image.pixelColor(x, image.height() - 1 - yUp);
}

} // namespace editorstest
