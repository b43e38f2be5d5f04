/*
 * Shows a caller's widget in a frameless popup window beside a rectangle of a view. setContentView
 * moves the widget into the panel's layout, and showRelativeToRect sizes the panel and places it
 * in screen coordinates. Whether the panel is hidden by close or by a click elsewhere, the hide
 * event passes through eventFilter, which emits didClose.
 */
#include "appkit/Popover.h"

#include "appkit/View.h"

#include <QEvent>
#include <QVBoxLayout>

Popover::Popover(QObject* parent) : QObject(parent)
{
    // The panel has no parent widget, so the destructor has to delete it.
    m_panel = new QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    m_panel->setObjectName(QStringLiteral("Popover"));
    m_panel->setStyleSheet(QStringLiteral("#Popover { background-color: rgba(28, 28, 28, 235); border: 1px solid "
                                          "rgba(255, 255, 255, 60); border-radius: 6px; }"));
    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(6, 6, 6, 6);
    m_panel->installEventFilter(this);
}

Popover::~Popover()
{
    if (m_panel) {
        // The content belongs to whoever set it; hand it back before the panel goes.
        if (m_content && m_content->parentWidget() == m_panel)
            m_content->setParent(nullptr);
        delete m_panel.data();
    }
}

void Popover::setContentView(QWidget* content)
{
    // Content that has since been moved to another parent is left where it is.
    if (m_content && m_content->parentWidget() == m_panel)
        m_content->setParent(nullptr);
    m_content = content;
    if (content)
        m_panel->layout()->addWidget(content);
}

void Popover::showRelativeToRect(const Rect& rect, View* ofView, Edge edge)
{
    if (!ofView)
        return;
    m_panel->adjustSize();
    const QRect anchor = ofView->toQt(rect).toRect();
    const QPoint topLeft = ofView->mapToGlobal(anchor.topLeft());
    const QSize s = m_panel->sizeHint();
    QPoint at;
    // Qt's y grows downward while MinY is the lower side, so MinY opens below. For an anchor of 40
    // by 20 at (100, 200) and a panel of 100 by 50, MinY gives (70, 220), MaxY (70, 150), MinX (0,
    // 185) and MaxX (140, 185).
    switch (edge) {
    case Edge::MinY:
        at = QPoint(topLeft.x() + anchor.width() / 2 - s.width() / 2, topLeft.y() + anchor.height());
        break;
    case Edge::MaxY:
        at = QPoint(topLeft.x() + anchor.width() / 2 - s.width() / 2, topLeft.y() - s.height());
        break;
    case Edge::MinX:
        at = QPoint(topLeft.x() - s.width(), topLeft.y() + anchor.height() / 2 - s.height() / 2);
        break;
    case Edge::MaxX:
        at = QPoint(topLeft.x() + anchor.width(), topLeft.y() + anchor.height() / 2 - s.height() / 2);
        break;
    }
    m_panel->move(at);
    m_panel->show();
}

void Popover::close()
{
    if (m_panel && m_panel->isVisible())
        m_panel->hide();
}

bool Popover::isShown() const
{
    return m_panel && m_panel->isVisible();
}

bool Popover::eventFilter(QObject* watched, QEvent* event)
{
    // Watches Hide and not Close, because hide() sends no close event.
    if (watched == m_panel && event->type() == QEvent::Hide)
        emit didClose();
    return QObject::eventFilter(watched, event);
}
