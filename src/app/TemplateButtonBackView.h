#pragma once
// The theme-tab bar: four toggle cells side by side, 40 points each from the left edge
// (slideshow themes, motion themes, transitions, text themes), at most one of them down. A
// click on an up cell puts it down (any other comes up silently) and tells the delegate true;
// a click on the down cell raises it and tells false. The bar draws itself for a width of 160.
#include "appkit/View.h"

class TemplateButtonBackDelegate {
public:
    virtual ~TemplateButtonBackDelegate() = default;
    virtual void slideQuartzShow(bool show) { (void)show; }
    virtual void motionQuartzShow(bool show) { (void)show; }
    virtual void transQuartzShow(bool show) { (void)show; }
    virtual void textQuartzShow(bool show) { (void)show; }
};

class TemplateButtonBackView : public View {
    Q_OBJECT
public:
    explicit TemplateButtonBackView(QWidget* parent = nullptr);
    explicit TemplateButtonBackView(const Rect& frame, QWidget* parent = nullptr);

    static constexpr double kCellWidth = 40;

    // Not owned.
    TemplateButtonBackDelegate* delegate() const { return delegate_; }
    void setDelegate(TemplateButtonBackDelegate* delegate) { delegate_ = delegate; }

    // What a cell's press tells the delegate; also sent by the bar to itself.
    void slideQuartzShow(bool show);
    void motionQuartzShow(bool show);
    void transQuartzShow(bool show);
    void textQuartzShow(bool show);

    bool isSlideDown() const { return isSlideDown_; }
    bool isMotionDown() const { return isMotionDown_; }
    bool isTransDown() const { return isTransDown_; }
    bool isTextDown() const { return isTextDown_; }
    Size imageShowSize() const { return imageShowSize_; }

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;
    void mouseDown(const MouseEvent& event) override;

private:
    void setUp();
    Rect cellRect(int cell) const;
    void drawIcon(QPainter& painter, int cell, bool down) const;

    bool isSlideDown_ = false;
    bool isMotionDown_ = false;
    bool isTransDown_ = false;
    bool isTextDown_ = false;
    Size imageShowSize_{24, 24};
    TemplateButtonBackDelegate* delegate_ = nullptr;
};
