#pragma once
// The application's own title bar: a grey gradient with the window's title centred in its
// top 25 points. A window puts one behind its title-bar controls when it loads. In a window
// without a system frame, dragging the strip moves the window.
#include "appkit/View.h"

#include <QFont>
#include <QString>

class WndTitleBackView : public View {
    Q_OBJECT
public:
    explicit WndTitleBackView(QWidget* parent = nullptr);
    explicit WndTitleBackView(const Rect& frame, QWidget* parent = nullptr);

    // Setting the title does not redraw: the caller marks a strip on screen for display.
    QString wndTitle() const;
    void setWndTitle(const QString& title);

    // The title's text attributes.
    QFont titleFont() const { return m_font; }
    QColor titleColor() const { return m_color; }

    // Makes a strip titled with the window's title and puts it at the top of container,
    // behind the container's other views.
    static WndTitleBackView* installInView(View* container, const QString& title);

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;
    void mouseDown(const MouseEvent& event) override;
    void mouseDragged(const MouseEvent& event) override;
    void mouseUp(const MouseEvent& event) override;

private:
    void setUp();

    QString m_wndTitle;
    QFont m_font;
    QColor m_color;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
