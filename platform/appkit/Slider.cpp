/*
 * Keeps a double beside QSlider's integer position and copies one to the other, depending on which
 * changed. Setters clamp m_value and move the knob with m_settingPosition raised, so userMovedTo
 * ignores the resulting signal; a move by the user sets m_value and runs the action.
 */
#include "appkit/Slider.h"

#include <algorithm>
#include <cmath>

Slider::Slider(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    QSlider::setRange(0, kSteps);
    connect(this, &QSlider::valueChanged, this, &Slider::userMovedTo);
}

void Slider::setMinValue(double minimum)
{
    if (!std::isfinite(minimum))
        return;
    m_min = minimum;
    // Raised before the clamp, which needs a maximum no lower than the minimum.
    m_max = std::max(m_max, m_min);
    m_value = std::clamp(m_value, m_min, m_max);
    syncPosition();
}

void Slider::setMaxValue(double maximum)
{
    if (!std::isfinite(maximum))
        return;
    m_max = std::max(maximum, m_min);
    m_value = std::clamp(m_value, m_min, m_max);
    syncPosition();
}

void Slider::setDoubleValue(double value)
{
    if (!std::isfinite(value))
        return;
    m_value = std::clamp(value, m_min, m_max);
    syncPosition();
}

void Slider::moveByUser(double value)
{
    setDoubleValue(value);
    if (m_action)
        m_action();
}

int Slider::positionOf(double value) const
{
    const double span = m_max - m_min;
    if (span <= 0)
        return 0;
    // In a range of 2 to 4, 2.5 becomes position 250. An empty range returned 0 above, avoiding a
    // division by zero.
    return int(std::lround((value - m_min) / span * kSteps));
}

void Slider::syncPosition()
{
    m_settingPosition = true;
    QSlider::setValue(positionOf(m_value));
    m_settingPosition = false;
}

void Slider::userMovedTo(int position)
{
    if (m_settingPosition)
        return;
    const double span = m_max - m_min;
    // Here position 250 turns back into 2.5.
    m_value = span <= 0 ? m_min : m_min + span * double(position) / kSteps;
    if (m_action)
        m_action();
}
