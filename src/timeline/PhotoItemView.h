#pragma once
// The view of one photo tile: draws its PhotoItemModel (a strip of thumbnail cells, or a clip
// as a framed still between film-strip bands), passes clicks to the model's choice (or, in a
// single entry, on to the entry), starts the tile drag and shows the tile's context menu.
//
// Ownership: a child of its entry's view; holds its model by shared_ptr.
#include "appkit/View.h"

#include <memory>

class PhotoItemModel;
class QMenu;

class PhotoItemView : public View {
    Q_OBJECT
public:
    explicit PhotoItemView(std::shared_ptr<PhotoItemModel> model, QWidget* parent = nullptr);
    ~PhotoItemView() override;

    const std::shared_ptr<PhotoItemModel>& model() const { return m_model; }
    // The tile's picture at its current size, composed anew; null without a thumbnail.
    QImage getDrawImage() const;
    // The tile as it draws itself, into the rectangle of a bottom-left painter (drag pictures).
    void drawImageInRect(QPainter& painter, const Rect& rect) const;
    QMenu* menuForEvent(const MouseEvent& event) override;

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;
    void mouseDown(const MouseEvent& event) override;
    void mouseDragged(const MouseEvent& event) override;
    void mouseUp(const MouseEvent& event) override;
    void rightMouseDown(const MouseEvent& event) override;

private:
    std::shared_ptr<PhotoItemModel> m_model;
    QMenu* m_menu = nullptr;
    bool m_pressed = false;
};
