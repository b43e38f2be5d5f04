/*
 * Draws a colour button and runs the chooser behind it. A click goes through chooseColor to
 * ColorPanel::run, which asks the active script or else a QColorDialog; a chosen colour then
 * passes through chooseByUser, which stores it and runs the action.
 */
#include "appkit/ColorWell.h"

#include <QColorDialog>
#include <QPainter>

namespace {
// Main thread only, like the wells themselves.
ColorPanelScript* g_colorScript = nullptr;
} // namespace

ColorWell::ColorWell(QWidget* parent) : QPushButton(parent)
{
    setMinimumSize(24, 16);
    connect(this, &QPushButton::clicked, this, &ColorWell::chooseColor);
}

void ColorWell::setColor(const QColor& color)
{
    // Keeps m_color valid at all times, for painting and as the chooser's starting colour.
    m_color = color.isValid() ? color : QColor(Qt::black);
    update();
}

void ColorWell::chooseColor()
{
    if (const auto chosen = ColorPanel::run(m_color, window()))
        chooseByUser(*chosen);
}

void ColorWell::chooseByUser(const QColor& color)
{
    // The colour is set first, so an action that reads color() gets the new one.
    setColor(color);
    if (m_action)
        m_action();
}

void ColorWell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The half-pixel inset centres the one-pixel outline on whole pixels.
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QColor(255, 255, 255, isDown() ? 200 : 110));
    p.setBrush(QColor(30, 30, 30));
    p.drawRoundedRect(outer, 3, 3);
    const QRectF inner = QRectF(rect()).adjusted(4, 4, -4, -4);
    p.setPen(QColor(0, 0, 0, 160));
    p.setBrush(m_color);
    p.drawRect(inner);
}

std::optional<QColor> ColorPanel::run(const QColor& initial, QWidget* parent)
{
    if (g_colorScript)
        return g_colorScript->answer();
    const QColor chosen = QColorDialog::getColor(initial, parent, QString(), QColorDialog::ShowAlphaChannel);
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

ColorPanelScript::ColorPanelScript() : m_previous(g_colorScript)
{
    g_colorScript = this;
}

ColorPanelScript::~ColorPanelScript()
{
    // Puts back the script that was active before, so nested scripts must end in reverse order.
    g_colorScript = m_previous;
}

std::optional<QColor> ColorPanelScript::answer()
{
    // Counts requests made after the script has run out too.
    ++m_requests;
    if (m_script.empty())
        return std::nullopt;
    auto next = m_script.front();
    m_script.pop_front();
    return next;
}
