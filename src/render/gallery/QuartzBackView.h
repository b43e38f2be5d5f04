#pragma once
// The background of the gallery panel: a light fill with a dark groove along the left edge.
#include "appkit/View.h"

#include <QColor>

class QuartzBackView : public View {
    Q_OBJECT
public:
    explicit QuartzBackView(QWidget* parent = nullptr);
    explicit QuartzBackView(const Rect& frame, QWidget* parent = nullptr);

    const QColor& clLineColor() const { return m_clLineColor; }
    void setClLineColor(const QColor& color);
    const QColor& clLightBackColor() const { return m_clLightBackColor; }
    void setClLightBackColor(const QColor& color);
    const QColor& clDeepBackColor() const { return m_clDeepBackColor; }
    void setClDeepBackColor(const QColor& color);

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;

private:
    QColor m_clLineColor;
    QColor m_clLightBackColor;
    QColor m_clDeepBackColor;
};
