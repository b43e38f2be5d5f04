/*
 * Loads a window on the first call of window(), runs the subclass hooks around the load and then
 * shows, hides or runs it modally. Most methods go through window(), so they load it on demand,
 * while close and endSheet leave an unloaded one alone. The controller filters the window's events
 * to put the user's close to windowShouldClose.
 */
#include "appkit/WindowController.h"

#include "appkit/LayoutLoader.h"
#include "appkit/ModalSession.h"

#include <QCloseEvent>
#include <QMainWindow>

WindowController::WindowController(const QString& layoutName, QObject* parent)
    : QObject(parent), m_layoutName(layoutName)
{
}

WindowController::~WindowController()
{
    // The pointer is null if the window was destroyed elsewhere, which prevents a second delete.
    if (m_window) {
        m_window->removeEventFilter(this);
        delete m_window.data();
    }
}

QWidget* WindowController::window()
{
    if (!m_window && !m_loading) {
        // The flag keeps a hook that calls window() from starting the load again.
        m_loading = true;
        windowWillLoad();
        loadWindow();
        awakeFromNib();
        windowDidLoad();
        m_loading = false;
    }
    if (!m_window) {
        m_window = new View;
        m_window->installEventFilter(this);
    }
    return m_window;
}

void WindowController::loadWindow()
{
    const QString path = m_layoutFile.isEmpty() ? LayoutLoader::pathForLayout(m_layoutName) : m_layoutFile;
    QWidget* root = LayoutLoader::load(path, nullptr, &m_loadError);
    if (!root) {
        if (path.isEmpty())
            m_loadError = QStringLiteral("No layout named \"%1\"").arg(m_layoutName);
        root = new View;
    }
    m_window = root;
    m_window->installEventFilter(this);
}

View* WindowController::contentView()
{
    QWidget* w = window();
    if (auto* mw = qobject_cast<QMainWindow*>(w))
        return qobject_cast<View*>(mw->centralWidget());
    return qobject_cast<View*>(w);
}

void WindowController::showWindow()
{
    QWidget* w = window();
    w->show();
    w->raise();
    w->activateWindow();
}

void WindowController::close()
{
    if (!m_window || !m_window->isVisible())
        return;
    // The hook runs while the window is still visible.
    windowWillClose();
    m_window->hide();
}

int WindowController::runModal()
{
    return ModalSession::runModalForWindow(window());
}

void WindowController::stopModal(int code)
{
    ModalSession::stopModal(code);
}

void WindowController::beginSheet(WindowController* sheet, std::function<void(int)> done)
{
    if (sheet)
        ModalSession::beginSheet(sheet->window(), window(), std::move(done));
}

void WindowController::endSheet(WindowController* sheet, int code)
{
    // Tested first, as window() would load a sheet that was never opened.
    if (sheet && sheet->isWindowLoaded())
        ModalSession::endSheet(sheet->window(), code);
}

bool WindowController::eventFilter(QObject* watched, QEvent* event)
{
    // Only a close that comes from the window system is spontaneous; one made in code passes
    // without the question.
    if (watched == m_window && event->type() == QEvent::Close && event->spontaneous()) {
        if (!windowShouldClose()) {
            event->ignore();
            return true;
        }
        windowWillClose();
    }
    return QObject::eventFilter(watched, event);
}
