#pragma once
// Moves views from start frames to end frames together over a duration, on the main loop.
#include "foundation/Geometry.h"

#include <QObject>
#include <QPointer>
#include <QVariantAnimation>
#include <vector>

class View;
class ViewAnimation;

class AnimationDelegate {
public:
    virtual ~AnimationDelegate() = default;
    virtual void animationDidEnd(ViewAnimation*) {}  // ran to the end
    virtual void animationDidStop(ViewAnimation*) {} // stopped before the end
};

class ViewAnimation : public QObject {
    Q_OBJECT
public:
    struct Entry {
        QPointer<View> view;
        Rect startFrame;
        Rect endFrame;
    };

    explicit ViewAnimation(std::vector<Entry> entries, double durationSeconds, QObject* parent = nullptr);
    ~ViewAnimation() override;

    void setDelegate(AnimationDelegate* delegate) { m_delegate = delegate; }
    void startAnimation();
    // Leaves the views where they are now; the delegate hears animationDidStop.
    void stopAnimation();
    bool isAnimating() const;
    double duration() const { return m_duration; }
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    void apply(double progress);
    std::vector<Entry> m_entries;
    double m_duration;
    QVariantAnimation m_animation;
    AnimationDelegate* m_delegate = nullptr;
};
