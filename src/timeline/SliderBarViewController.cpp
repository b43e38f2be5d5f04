/*
 * Links the playhead view to the main window: the pixel is stored in the view and only passed
 * through here, while seek requests from the view go up to the delegate, or are dropped when none
 * is set.
 */
#include "timeline/SliderBarViewController.h"

#include "timeline/SliderBarView.h"

SliderBarViewController::SliderBarViewController(QObject* parent)
    : ViewController(QStringLiteral("SliderBarViewController"), parent)
{
}

SliderBarViewController::~SliderBarViewController() = default;

void SliderBarViewController::loadView()
{
    auto* bar = new SliderBarView;
    // Set before the view is handed over, so its presses have a receiver from the start.
    bar->setDelegate(this);
    setView(bar);
}

SliderBarView* SliderBarViewController::sliderBarView()
{
    return qobject_cast<SliderBarView*>(view());
}

float SliderBarViewController::playPixel_()
{
    return sliderBarView()->playPixel_();
}

void SliderBarViewController::setPlayPixel_(float pixel)
{
    sliderBarView()->setPlayPixel_(pixel);
}

void SliderBarViewController::playVideoOnPixel(float x)
{
    if (m_delegate)
        m_delegate->playVideoOnPixel(x);
}
