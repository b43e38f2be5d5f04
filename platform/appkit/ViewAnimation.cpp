/*
 * Drives one progress value from 0 to 1 through a QVariantAnimation and hands it to apply, which
 * sets the frames. The finished and stop paths then tell the delegate which way the run ended.
 * Destruction tells it nothing.
 */
#include "appkit/ViewAnimation.h"

#include "appkit/View.h"

#include <cmath>

namespace {
Rect lerp(const Rect& a, const Rect& b, double t)
{
    // InOutQuad gives t = 0.125 at a quarter of the time, so an x going from 0 to 80 is then at
    // 10.
    auto mix = [t](double x, double y) { return x + (y - x) * t; };
    return makeRect(mix(a.origin.x, b.origin.x), mix(a.origin.y, b.origin.y), mix(a.size.width, b.size.width),
                    mix(a.size.height, b.size.height));
}
} // namespace

ViewAnimation::ViewAnimation(std::vector<Entry> entries, double durationSeconds, QObject* parent)
    : QObject(parent), m_entries(std::move(entries)), m_duration(durationSeconds)
{
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setEasingCurve(QEasingCurve::InOutQuad);
    // Whole milliseconds: 0.25 s gives 250, while 0.0004 s or a negative duration gives 0.
    m_animation.setDuration(std::max(0, int(std::lround(durationSeconds * 1000))));
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { apply(v.toDouble()); });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        apply(1.0);
        if (m_delegate)
            m_delegate->animationDidEnd(this);
    });
}

ViewAnimation::~ViewAnimation()
{
    // Dropping a running animation leaves the views where they are, without callbacks.
    m_animation.blockSignals(true);
    m_animation.stop();
}

void ViewAnimation::startAnimation()
{
    // Without a duration the delegate hears the end before startAnimation returns.
    if (m_animation.duration() == 0) {
        apply(1.0);
        if (m_delegate)
            m_delegate->animationDidEnd(this);
        return;
    }
    apply(0.0);
    m_animation.start();
}

void ViewAnimation::stopAnimation()
{
    if (m_animation.state() != QAbstractAnimation::Running)
        return;
    m_animation.blockSignals(true);
    m_animation.stop();
    m_animation.blockSignals(false);
    if (m_delegate)
        m_delegate->animationDidStop(this);
}

bool ViewAnimation::isAnimating() const
{
    return m_animation.state() == QAbstractAnimation::Running;
}

void ViewAnimation::apply(double progress)
{
    // A view deleted during the run leaves a null QPointer and is skipped.
    for (auto& e : m_entries)
        if (e.view)
            e.view->setFrame(lerp(e.startFrame, e.endFrame, progress));
}
