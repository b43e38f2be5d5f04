#pragma once
// A view that fills itself with one colour (content 0) or draws one image (any other content),
// stretched (display 0) or tiled from the bottom left. The body of every edit panel.
// Setting a property does not redraw: the user asks for it.
#include "appkit/View.h"

#include <QColor>
#include <QImage>

class NormalDisplayView : public View {
    Q_OBJECT
public:
    explicit NormalDisplayView(QWidget* parent = nullptr);

    QColor clDisplayColor() const { return m_clDisplayColor; }
    void setClDisplayColor(const QColor& color) { m_clDisplayColor = color; }
    QImage imgDisplayImage() const { return m_imgDisplayImage; }
    void setImgDisplayImage(const QImage& image) { m_imgDisplayImage = image; }
    int enumContentType() const { return m_enumContentType; }
    void setEnumContentType(int type) { m_enumContentType = type; }
    int enumDisplayType() const { return m_enumDisplayType; }
    void setEnumDisplayType(int type) { m_enumDisplayType = type; }

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;

private:
    QColor m_clDisplayColor;
    QImage m_imgDisplayImage;
    int m_enumContentType = 1;
    int m_enumDisplayType = 0;
};

// An image shown whole and centred on black.
class RatioImageDisplayView : public View {
    Q_OBJECT
public:
    explicit RatioImageDisplayView(QWidget* parent = nullptr);

    QImage imgDisplayImage() const { return m_imgDisplayImage; }
    void setImgDisplayImage(const QImage& image) { m_imgDisplayImage = image; }
    // Where the image is drawn in a view of that size: the largest rectangle of its shape,
    // centred; empty without an image.
    static Rect imageRectInBounds(const Size& imageSize, const Rect& bounds);

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;

private:
    QImage m_imgDisplayImage;
};

// A two-colour linear gradient: direction 0 left to right, 1 right to left, 2 top to bottom,
// 3 bottom to top; any other direction draws as 0.
class GradientDisplayView : public View {
    Q_OBJECT
public:
    explicit GradientDisplayView(QWidget* parent = nullptr);

    QColor clColorFrom() const { return m_clColorFrom; }
    void setClColorFrom(const QColor& color) { m_clColorFrom = color; }
    QColor clColorTo() const { return m_clColorTo; }
    void setClColorTo(const QColor& color) { m_clColorTo = color; }
    int enumGradientDirection() const { return m_enumGradientDirection; }
    void setEnumGradientDirection(int direction) { m_enumGradientDirection = direction; }

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;

private:
    QColor m_clColorFrom;
    QColor m_clColorTo;
    int m_enumGradientDirection = 0;
};
