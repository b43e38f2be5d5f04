#pragma once
// One per window: takes Qt's drag events and dispatches the destination protocol to the
// deepest visible View under the pointer that registered for one of the drag's types.
// That view's answer is final: no enclosing view is asked in its place.
//
// The protocol as the destinations see it: draggingEntered when the pointer comes over a view
// (and draggingExited for the one it leaves, also when it goes into a registered subview);
// draggingUpdated on every later move, whatever draggingEntered answered; performDragOperation
// at the drop only when the last answer was not none (else draggingExited); and draggingEnded,
// with the drag's last information, to every view that was a destination, once the drag is over:
// at the drop, when a drag of this process ends (DragSession), or when a drag of another program
// leaves the window (nothing more is heard of it).
//
// Threads: main thread only.
#include "appkit/DragTypes.h"
#include "foundation/Geometry.h"
#include "foundation/Pasteboard.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

class QWidget;
class View;

class DragRouter : public QObject {
    Q_OBJECT
public:
    // The router of window (made on first use); window accepts drops from then on.
    static DragRouter* install(QWidget* window);
    static DragRouter* routerFor(const QWidget* window);
    ~DragRouter() override;

    // The protocol steps, for Qt's events and for tests driving a fake DraggingInfo.
    unsigned dragMoved(const DraggingInfo& info); // entered or updated; exits the previous target
    void dragExited(const DraggingInfo& info);    // the pointer left the window; the drag goes on
    bool dragDropped(const DraggingInfo& info);   // ends the drag
    void dragEnded();                             // the drag ended elsewhere
    // Every window's drag is over (a drag this process started has finished).
    static void dragSessionEnded();

    View* currentTarget() const;
    // The view that would take a drag of these types at a window location.
    View* targetAt(const Point& locationInWindow, const QStringList& types) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit DragRouter(QWidget* window);
    void remember(const DraggingInfo& info);
    void exitTarget();

    // The drag's information as last seen, kept for the calls that come without one.
    class StoredDraggingInfo;
    QWidget* m_window;
    QPointer<View> m_target;
    unsigned m_lastAnswer = DragOperationNone;
    std::vector<QPointer<View>> m_participants;
    std::unique_ptr<StoredDraggingInfo> m_lastInfo;
};
