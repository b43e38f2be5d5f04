/*
 * Turns the Qt drag events of one window into the entered, updated, exited, drop and ended calls
 * of the view under the pointer. eventFilter reads each move or drop into a StoredDraggingInfo and
 * hands it to dragMoved or dragDropped, and the view's operation mask goes back to Qt through
 * toQtAction. Between events the router keeps the current target, its last answer, the views
 * entered so far and the last information. dragEnded resets these after a drop, after another
 * program's drag leaves, or through dragSessionEnded, which walks the process-wide list of
 * routers.
 */
#include "appkit/DragRouter.h"

#include "appkit/DragSession.h"
#include "foundation/Pasteboard.h"
#include "appkit/View.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <algorithm>

namespace {

const char* kRouterName = "appkit_DragRouter";

// Picks one Qt action for a mask that may hold several bits: move, then copy or generic, then
// link, then private, each only if the source allows it. With move and copy both set and both
// possible the result is MoveAction; if only copy is possible it is CopyAction.
Qt::DropAction toQtAction(unsigned op, Qt::DropActions possible)
{
    if ((op & DragOperationMove) && (possible & Qt::MoveAction))
        return Qt::MoveAction;
    if ((op & (DragOperationCopy | DragOperationGeneric)) && (possible & Qt::CopyAction))
        return Qt::CopyAction;
    if ((op & DragOperationLink) && (possible & Qt::LinkAction))
        return Qt::LinkAction;
    if ((op & DragOperationPrivate) && (possible & Qt::MoveAction))
        return Qt::MoveAction;
    // A mask with no match so far, such as DragOperationDelete (32) alone, still counts as a yes,
    // so copy is reported where it is possible.
    if (op != DragOperationNone && op != DragOperationNotAnswered)
        return possible & Qt::CopyAction ? Qt::CopyAction : Qt::MoveAction;
    return Qt::IgnoreAction;
}

// The live routers, for the end of a drag this process started.
std::vector<DragRouter*>& routers()
{
    static std::vector<DragRouter*> all;
    return all;
}

} // namespace

// The drag's information as values: a copy of another's, or read from a Qt drag event.
class DragRouter::StoredDraggingInfo : public DraggingInfo {
public:
    explicit StoredDraggingInfo(const DraggingInfo& info)
        : m_pasteboard(info.draggingPasteboard()), m_location(info.draggingLocation()),
          m_fromThisProcess(info.draggingSourceIsThisProcess()), m_mask(info.draggingSourceOperationMask())
    {
    }
    // Qt counts the position from the top left, so the window's height is needed to turn it into a
    // bottom-left location.
    StoredDraggingInfo(const QDropEvent* e, const QWidget* window)
        : m_pasteboard(Pasteboard::fromMimeData(e->mimeData())),
          m_location(fromQPointF(e->position(), window->height())),
          m_fromThisProcess(e->source() != nullptr || DragSession::isDragFromThisProcess(e->mimeData())), m_mask(0)
    {
        // Copy and move set two bits each, so a source allowing both gives 1 | 4 | 16 | 8 = 29.
        const Qt::DropActions a = e->possibleActions();
        if (a & Qt::CopyAction)
            m_mask |= DragOperationCopy | DragOperationGeneric;
        if (a & Qt::MoveAction)
            m_mask |= DragOperationMove | DragOperationPrivate;
        if (a & Qt::LinkAction)
            m_mask |= DragOperationLink;
    }
    const Pasteboard& draggingPasteboard() const override { return m_pasteboard; }
    Point draggingLocation() const override { return m_location; }
    bool draggingSourceIsThisProcess() const override { return m_fromThisProcess; }
    unsigned draggingSourceOperationMask() const override { return m_mask; }

private:
    Pasteboard m_pasteboard;
    Point m_location;
    bool m_fromThisProcess;
    unsigned m_mask;
};

// The window becomes the parent and so deletes the router with itself. The object name is what
// routerFor searches by.
DragRouter::DragRouter(QWidget* window) : QObject(window), m_window(window)
{
    setObjectName(QString::fromLatin1(kRouterName));
    window->setAcceptDrops(true);
    window->installEventFilter(this);
    routers().push_back(this);
}

DragRouter::~DragRouter()
{
    std::erase(routers(), this);
}

View* DragRouter::currentTarget() const
{
    return m_target;
}

// The caller's object may be gone after the call, as the local one in eventFilter is, so its
// values are copied, unless it is the stored one already.
void DragRouter::remember(const DraggingInfo& info)
{
    if (&info != m_lastInfo.get())
        m_lastInfo = std::make_unique<StoredDraggingInfo>(info);
}

void DragRouter::exitTarget()
{
    if (!m_target)
        return;
    // The target is cleared before the view is told, so a call back into the router from
    // draggingExited cannot exit it a second time.
    QPointer<View> t = m_target;
    m_target = nullptr;
    t->draggingExited(m_lastInfo.get());
}

void DragRouter::dragEnded()
{
    std::unique_ptr<StoredDraggingInfo> info = std::move(m_lastInfo);
    exitTarget();
    m_lastAnswer = DragOperationNone;
    // Moved into a local first, so a view calling back into the router from draggingEnded does not
    // change the list being walked.
    const std::vector<QPointer<View>> participants = std::move(m_participants);
    m_participants.clear();
    for (const QPointer<View>& v : participants)
        if (v)
            v->draggingEnded(info.get());
}

// A router whose drag already ended at a drop holds neither information nor participants and is
// passed over, so its views get no second draggingEnded.
void DragRouter::dragSessionEnded()
{
    // A router may go while another's destinations run.
    std::vector<QPointer<DragRouter>> live;
    for (DragRouter* r : routers())
        live.emplace_back(r);
    for (const QPointer<DragRouter>& r : live)
        if (r && (r->m_lastInfo || !r->m_participants.empty()))
            r->dragEnded();
}

DragRouter* DragRouter::install(QWidget* window)
{
    if (!window)
        return nullptr;
    if (DragRouter* r = routerFor(window))
        return r;
    return new DragRouter(window);
}

DragRouter* DragRouter::routerFor(const QWidget* window)
{
    // Direct children only: a nested widget may have a router of its own, which must not be taken
    // for this window's.
    return window ? window->findChild<DragRouter*>(QString::fromLatin1(kRouterName), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

View* DragRouter::targetAt(const Point& locationInWindow, const QStringList& types) const
{
    const QPoint p = toQPointF(locationInWindow, m_window->height()).toPoint();
    QWidget* w = m_window->childAt(p);
    if (!w && m_window->rect().contains(p))
        w = m_window;
    // Climbs from the innermost widget to the window and stops there. Plain widgets are passed
    // over, so a label inside a registered list leads to the list.
    for (; w; w = (w == m_window ? nullptr : w->parentWidget())) {
        auto* v = qobject_cast<View*>(w);
        if (!v || (v != m_window && !v->isVisibleTo(m_window)))
            continue;
        for (const auto& t : v->registeredDraggedTypes())
            if (types.contains(t))
                return v;
    }
    return nullptr;
}

unsigned DragRouter::dragMoved(const DraggingInfo& info)
{
    remember(info);
    View* target = targetAt(info.draggingLocation(), info.draggingPasteboard().types());
    if (target != m_target) {
        exitTarget();
        m_target = target;
        if (!target) {
            m_lastAnswer = DragOperationNone;
            return m_lastAnswer;
        }
        // A view the pointer comes back to is listed once, so it hears draggingEnded once however
        // often it was entered.
        if (std::find(m_participants.begin(), m_participants.end(), QPointer<View>(target)) == m_participants.end())
            m_participants.emplace_back(target);
        m_lastAnswer = target->draggingEntered(*m_lastInfo);
        return m_lastAnswer;
    }
    if (!m_target)
        return DragOperationNone;
    // Updates keep coming after an entered answer of none: the view may take the drag further on.
    const unsigned answer = m_target->draggingUpdated(*m_lastInfo);
    // If draggingEntered gave copy (1) and the view keeps the default draggingUpdated, the 1 stays
    // and is returned for each move.
    if (answer != DragOperationNotAnswered)
        m_lastAnswer = answer;
    return m_lastAnswer;
}

void DragRouter::dragExited(const DraggingInfo& info)
{
    remember(info);
    // The participants stay listed, so they still get draggingEnded when the drag finishes later.
    exitTarget();
    m_lastAnswer = DragOperationNone;
}

bool DragRouter::dragDropped(const DraggingInfo& info)
{
    // A drop without a prior move (possible from tests) still finds its target.
    if (!m_target)
        dragMoved(info);
    remember(info);
    QPointer<View> t = m_target;
    const unsigned answer = m_lastAnswer;
    bool done = false;
    if (t && answer != DragOperationNone && t->prepareForDragOperation(*m_lastInfo)) {
        // Cleared before performing, so that dragEnded below sends no draggingExited to a view
        // that was given the drop. t is tested again after each call because the view may be
        // deleted during it.
        m_target = nullptr;
        done = t && t->performDragOperation(*m_lastInfo);
        if (done && t)
            t->concludeDragOperation(m_lastInfo.get());
    }
    // A refused drop exits its target; then the drag is over for everyone it passed.
    dragEnded();
    return done;
}

bool DragRouter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(event);
        const StoredDraggingInfo info(e, m_window);
        const Qt::DropAction action = toQtAction(dragMoved(info), e->possibleActions());
        if (action == Qt::IgnoreAction) {
            // Keep receiving moves so that another view can still take the drag.
            if (event->type() == QEvent::DragEnter)
                e->acceptProposedAction();
            else
                e->ignore();
        } else {
            e->setDropAction(action);
            e->accept();
        }
        return true;
    }
    case QEvent::DragLeave: {
        // A leave event carries no drag data, so the target is exited with m_lastInfo, before
        // dragEnded takes that away.
        exitTarget();
        m_lastAnswer = DragOperationNone;
        // Another program's drag is not heard of again once it left; ours ends in DragSession.
        if (m_lastInfo && !m_lastInfo->draggingSourceIsThisProcess())
            dragEnded();
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        const StoredDraggingInfo info(e, m_window);
        // Read before dragDropped, which resets m_lastAnswer through dragEnded.
        const unsigned answer = m_target ? m_lastAnswer : DragOperationNone;
        if (dragDropped(info)) {
            e->setDropAction(toQtAction(answer, e->possibleActions()));
            e->accept();
        } else {
            e->ignore();
        }
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
