#pragma once
// The view of one text-track item: draws its TextItemModel (a green box with the text logo and
// the caption's text), turns presses into choice, edge resizes, group moves and re-ordering
// drags, shows the "Text Item Menu" and takes a text template dropped on it from a gallery.
//
// Ownership: a child of the text track's view; holds its model by shared_ptr. The view follows
// the model's frame.
#include "appkit/View.h"
#include "timeline/TimelineItemGesture.h"

#include <memory>

class QMenu;
class TextItemModel;

inline const QString kDragViewTextItemPasteboard = QStringLiteral("DragViewTextItemPasteboard");

class TextItemView : public View {
    Q_OBJECT
public:
    explicit TextItemView(std::shared_ptr<TextItemModel> model, QWidget* parent = nullptr);
    ~TextItemView() override;

    const std::shared_ptr<TextItemModel>& model() const { return m_model; }

    // The item's picture inside r (of an item of the given size), as drawRect and the track's
    // drag image draw it.
    static void drawViewItemInRect(QPainter& painter, const Rect& r, const Size& bounds, const QString& text,
                                   bool chosen);
    // Renews the resize cursors over the two 7 px edges.
    void flushCursorRectForDrag() { invalidateCursorRects(); }

    QMenu* menuForEvent(const MouseEvent& event) override;

    unsigned draggingEntered(const DraggingInfo& info) override;
    void draggingExited(const DraggingInfo* info) override;
    bool performDragOperation(const DraggingInfo& info) override;

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;
    void mouseDown(const MouseEvent& event) override;
    void mouseDragged(const MouseEvent& event) override;
    void mouseUp(const MouseEvent& event) override;
    void rightMouseDown(const MouseEvent& event) override;
    void resetCursorRects() override;

private:
    void startReorderingDrag(const MouseEvent& event);

    std::shared_ptr<TextItemModel> m_model;
    QMenu* m_menu = nullptr;

    // The press in progress: its zone, the frame it started from (the chosen span for a move)
    // and the press point in window coordinates.
    struct Gesture {
        bool active = false;
        bool dragged = false;
        TimelineItemGesture::Zone zone = TimelineItemGesture::Zone::Move;
        Rect start;
        Point pressInWindow;
    };
    Gesture m_gesture;
};
