#pragma once
// One per window: takes Qt's drag events and dispatches the destination protocol to the
// deepest visible View under the pointer that registered for one of the drag's types.
// That view's answer is final: no enclosing view is asked in its place.
#include "appkit/DragTypes.h"
#include "foundation/Geometry.h"

#include <QObject>
#include <QPointer>

class QWidget;
class View;

class DragRouter : public QObject {
    Q_OBJECT
public:
    // The router of window (made on first use); window accepts drops from then on.
    static DragRouter* install(QWidget* window);
    static DragRouter* routerFor(const QWidget* window);

    // The protocol steps, for Qt's events and for tests driving a fake DraggingInfo.
    unsigned dragMoved(const DraggingInfo& info); // entered or updated; exits the previous target
    void dragExited(const DraggingInfo& info);
    bool dragDropped(const DraggingInfo& info);

    View* currentTarget() const { return m_target; }
    // The view that would take a drag of these types at a window location.
    View* targetAt(const Point& locationInWindow, const QStringList& types) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit DragRouter(QWidget* window);
    QWidget* m_window;
    QPointer<View> m_target;
    unsigned m_lastAnswer = DragOperationNone;
};
