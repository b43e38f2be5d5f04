#pragma once
// A scrolling container with a document view, in bottom-left coordinates: the visible
// rectangle's origin is its bottom-left corner inside the document view, so scrolling to
// (0, documentHeight - contentHeight) shows the top of the document.
#include "appkit/View.h"

class QScrollArea;

class ScrollView : public View {
    Q_OBJECT
public:
    explicit ScrollView(QWidget* parent = nullptr);
    explicit ScrollView(const Rect& frame, QWidget* parent = nullptr);

    // Never null: a new scroll view holds an empty document view. Setting one takes ownership.
    View* documentView() const { return m_documentView; }
    void setDocumentView(View* view);

    Size contentSize() const; // the visible area's size
    Rect documentVisibleRect() const;
    void scrollToPoint(const Point& origin); // the visible rectangle's bottom-left corner
    void scrollRectToVisible(const Rect& rectInDocument);

    void setHasVerticalScroller(bool has);
    void setHasHorizontalScroller(bool has);
    void setDrawsBackground(bool draws);
    QScrollArea* scrollArea() const { return m_area; }

private:
    QScrollArea* m_area;
    View* m_documentView = nullptr;
};
