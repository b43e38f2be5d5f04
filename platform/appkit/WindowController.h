#pragma once
// A controller of one window loaded from a layout file named after it
// (resources/layouts/<layoutName>.ui, "MainWnd" for the main window's controller).
// The layout's root is the window: a QMainWindow, a QDialog or a plain widget.
#include "appkit/View.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class WindowController : public QObject {
    Q_OBJECT
public:
    explicit WindowController(const QString& layoutName, QObject* parent = nullptr);
    ~WindowController() override;

    // Loads the window on first use. Never null: a missing layout gives an empty window and loadError().
    QWidget* window();
    bool isWindowLoaded() const { return !m_window.isNull(); }
    // The window's content: the central widget of a main window, else the root; a View when
    // the layout made it one (plain containers load as Views).
    View* contentView();
    QString layoutName() const { return m_layoutName; }
    QString loadError() const { return m_loadError; }
    void setLayoutFile(const QString& path) { m_layoutFile = path; }

    void showWindow();
    void close(); // hides the window (asks windowShouldClose only for the user's close)
    bool isVisible() const { return m_window && m_window->isVisible(); }

    // Modal: runs until ModalSession::stopModal (or stopModal here); returns its code.
    int runModal();
    void stopModal(int code = -1000);

    // Shows sheet over this window; done runs with the code given to endSheet.
    void beginSheet(WindowController* sheet, std::function<void(int)> done = {});
    void endSheet(WindowController* sheet, int code);

    template <class T = QWidget>
    T* outlet(const QString& objectName)
    {
        QWidget* w = window();
        if (w->objectName() == objectName)
            return qobject_cast<T*>(w);
        return w->findChild<T*>(objectName);
    }

protected:
    virtual void windowWillLoad() {}
    virtual void awakeFromNib() {}
    virtual void windowDidLoad() {}
    // The user asks to close the window; false keeps it open.
    virtual bool windowShouldClose() { return true; }
    virtual void windowWillClose() {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadWindow();
    QString m_layoutName;
    QString m_layoutFile;
    QString m_loadError;
    QPointer<QWidget> m_window;
    bool m_loading = false;
};
