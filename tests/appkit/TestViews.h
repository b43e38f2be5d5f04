/*
 * Provides a view that stores incoming mouse and key events, wake-up order and repaint areas in
 * public fields, so a test can send input and then read what arrived. It can also paint one
 * rectangle, or pass left-button events on to the base class.
 */
#pragma once
// Views shared by the appkit tests: they record what reaches them.
#include "appkit/View.h"

#include <QPainter>
#include <vector>

class TestDotView : public View {
    Q_OBJECT
public:
    using View::View;

    std::vector<MouseEvent> downs, drags, ups, rights, entered, exited;
    std::vector<KeyEvent> keys;
    // When false, left-button presses, drags and releases go to View instead of being stored; the
    // other events are stored regardless.
    bool handlesMouse = true;
    bool awake = false;
    int awakeOrder = -1;
    // Shared by every instance and not reset here, so compare awakeOrder values with each other,
    // not with fixed numbers.
    static inline int awakeCounter = 0;
    QColor fill = Qt::transparent;
    Rect fillRect;
    std::vector<Rect> dirtyRects;

protected:
    void awakeFromNib() override
    {
        awake = true;
        awakeOrder = awakeCounter++;
    }
    void drawRect(const Rect& dirty, QPainter& painter) override
    {
        dirtyRects.push_back(dirty);
        // The default transparent fill has alpha 0, so nothing is painted, but the dirty rectangle
        // has already been stored.
        if (fill.alpha() > 0)
            painter.fillRect(QRectF(fillRect.origin.x, fillRect.origin.y, fillRect.size.width, fillRect.size.height),
                             fill);
    }
    void mouseDown(const MouseEvent& e) override
    {
        if (!handlesMouse)
            return View::mouseDown(e);
        downs.push_back(e);
    }
    void mouseDragged(const MouseEvent& e) override
    {
        if (!handlesMouse)
            return View::mouseDragged(e);
        drags.push_back(e);
    }
    void mouseUp(const MouseEvent& e) override
    {
        if (!handlesMouse)
            return View::mouseUp(e);
        ups.push_back(e);
    }
    void rightMouseDown(const MouseEvent& e) override { rights.push_back(e); }
    void mouseEntered(const MouseEvent& e) override { entered.push_back(e); }
    void mouseExited(const MouseEvent& e) override { exited.push_back(e); }
    void keyDown(const KeyEvent& e) override { keys.push_back(e); }
};
