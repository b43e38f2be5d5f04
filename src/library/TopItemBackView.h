#pragma once
// The background of one tab header of the media panel: a dark rounded plate while its tab is
// chosen, nothing otherwise.
#include "appkit/View.h"

class TopItemBackView : public View {
    Q_OBJECT
public:
    explicit TopItemBackView(QWidget* parent = nullptr) : View(parent) {}
    bool isChoose_() const { return m_isChoose; }
    void setIsChoose_(bool chosen);

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;

private:
    bool m_isChoose = false;
};

// The strip behind the tab headers: a grey gradient with a black line along its top edge.
class TopMediaBackView : public View {
    Q_OBJECT
public:
    explicit TopMediaBackView(QWidget* parent = nullptr) : View(parent) {}

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;
};
