#pragma once
// The controller of the playhead. It owns its SliderBarView (made on first use) and passes the
// view's seek requests on to the main window, which moves the line back through setPlayPixel_
// when the preview reports its time. Main thread only.
#include "appkit/ViewController.h"
#include "model/services/MainWndServices.h"

class SliderBarView;

class SliderBarViewController : public ViewController {
    Q_OBJECT
public:
    explicit SliderBarViewController(QObject* parent = nullptr);
    ~SliderBarViewController() override;

    // The main window (not owned).
    void setDelegate(TimelineAxisDelegate* delegate) { m_delegate = delegate; }
    TimelineAxisDelegate* delegate() const { return m_delegate; }

    SliderBarView* sliderBarView();
    float playPixel_();
    void setPlayPixel_(float pixel);

    // From the view: the preview should show the time at this timeline x.
    void playVideoOnPixel(float x);

protected:
    void loadView() override;

private:
    TimelineAxisDelegate* m_delegate = nullptr;
};
