/*
 * Runs nested event loops for application-modal windows and keeps a table of sheets, which are
 * shown without blocking the caller. runModalForWindow keeps its Loop record in its own stack
 * frame and pushes the address onto a shared stack, so stopModal and modalWindow work on the last
 * entry. A loop ends through stopModal, through its window closing or hiding, or through the
 * window's destruction; the first of these sets the code and stopped, and later ones leave both
 * alone. The sheet table holds what endSheet needs to undo beginSheet. Nothing here is locked, so
 * calls belong on the GUI thread.
 */
#include "appkit/ModalSession.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <vector>

namespace {

// window turns null if the widget is destroyed during the loop, which tells the code after exec
// not to touch it.
struct Loop {
    QEventLoop* loop;
    QPointer<QWidget> window;
    int code;
    bool stopped;
};

std::vector<Loop*>& loops()
{
    static std::vector<Loop*> l;
    return l;
}

// Ends the loop of a window that the user closes.
class CloseWatcher : public QObject {
public:
    CloseWatcher(Loop* loop, QWidget* window) : QObject(window), m_loop(loop) { window->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Checked a turn later: an action that closes the window and then stops the loop
        // gives the loop its own code.
        if ((e->type() == QEvent::Close || e->type() == QEvent::Hide) && m_loop && o == parent()) {
            // The timer has the watcher as its context, so destroying the watcher also cancels a
            // pending check.
            QPointer<CloseWatcher> self(this);
            QTimer::singleShot(0, this, [self] {
                auto* w = self ? qobject_cast<QWidget*>(self->parent()) : nullptr;
                // A window that was hidden and shown again before this check is visible, so its
                // loop goes on.
                if (self && self->m_loop && !self->m_loop->stopped && w && !w->isVisible()) {
                    self->m_loop->code = ModalResponseAbort;
                    self->m_loop->stopped = true;
                    self->m_loop->loop->exit(0);
                }
            });
        }
        return false;
    }
    Loop* m_loop;
};

struct Sheet {
    QPointer<QWidget> parent;
    std::function<void(int)> done;
    Qt::WindowFlags flags;
    Qt::WindowModality modality;
    QMetaObject::Connection destroyed;
};

QHash<QWidget*, Sheet>& sheets()
{
    static QHash<QWidget*, Sheet> s;
    return s;
}

} // namespace

int ModalSession::runModalForWindow(QWidget* window)
{
    if (!window)
        return ModalResponseAbort;
    const Qt::WindowModality oldModality = window->windowModality();
    // Qt applies a new modality only when a window is shown, so a visible one is hidden first.
    if (window->isVisible() && oldModality != Qt::ApplicationModal)
        window->hide();
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    window->raise();
    window->activateWindow();

    QEventLoop eventLoop;
    // The code starts as abort, so a loop that ends without being given one, as when the
    // application quits, returns abort.
    Loop loop{&eventLoop, window, ModalResponseAbort, false};
    loops().push_back(&loop);
    auto* watcher = new CloseWatcher(&loop, window);
    QObject::connect(window, &QObject::destroyed, &eventLoop, [&loop] {
        if (!loop.stopped) {
            loop.code = ModalResponseAbort;
            loop.stopped = true;
            loop.loop->exit(0);
        }
    });
    eventLoop.exec(QEventLoop::DialogExec);
    std::erase(loops(), &loop);
    // If the window is gone, the watcher went with it as its child, and neither may be used.
    if (loop.window) {
        watcher->m_loop = nullptr;
        delete watcher;
        if (loop.window->isVisible()) {
            loop.window->hide();
            loop.window->setWindowModality(oldModality);
            loop.window->show();
        } else {
            loop.window->setWindowModality(oldModality);
        }
    }
    return loop.code;
}

void ModalSession::stopModal(int code)
{
    if (loops().empty())
        return;
    Loop* loop = loops().back();
    // A second stop before the inner loop has returned is dropped; it does not pass on to the loop
    // outside.
    if (loop->stopped)
        return;
    loop->code = code;
    loop->stopped = true;
    loop->loop->exit(0);
}

bool ModalSession::isRunning()
{
    return !loops().empty();
}

QWidget* ModalSession::modalWindow()
{
    return loops().empty() ? nullptr : loops().back()->window.data();
}

void ModalSession::beginSheet(QWidget* sheet, QWidget* parentWindow, std::function<void(int)> done)
{
    if (!sheet)
        return;
    // Beginning a sheet that is already up ends the first run, so its done gets ModalResponseAbort
    // before the new entry is stored.
    if (sheets().contains(sheet))
        endSheet(sheet, ModalResponseAbort);
    Sheet s{parentWindow, std::move(done), sheet->windowFlags(), sheet->windowModality(), {}};
    // Drops the entry of a sheet destroyed without endSheet; its done is not run then.
    s.destroyed = QObject::connect(sheet, &QObject::destroyed, [sheet] { sheets().remove(sheet); });
    sheets().insert(sheet, std::move(s));
    if (parentWindow) {
        // setParent also hides the widget, hence the show at the end.
        sheet->setParent(parentWindow, Qt::Sheet | Qt::Dialog);
        sheet->setWindowModality(Qt::WindowModal);
    } else {
        sheet->setWindowModality(Qt::ApplicationModal);
    }
    sheet->show();
}

void ModalSession::endSheet(QWidget* sheet, int code)
{
    auto it = sheets().find(sheet);
    if (it == sheets().end())
        return;
    // The entry leaves the table before done runs, so done may begin the same sheet again or
    // change the table.
    Sheet s = std::move(*it);
    sheets().erase(it);
    QObject::disconnect(s.destroyed);
    sheet->hide();
    if (s.parent)
        sheet->setParent(nullptr, s.flags);
    sheet->setWindowModality(s.modality);
    if (s.done)
        s.done(code);
}

QWidget* ModalSession::attachedSheet(const QWidget* parentWindow)
{
    // A null parentWindow matches a sheet begun without a parent. With several sheets on one
    // parent, hash order decides which is returned.
    for (auto it = sheets().begin(); it != sheets().end(); ++it)
        if (it->parent == parentWindow)
            return it.key();
    return nullptr;
}
