#pragma once
// The view of one photo-track entry: draws its PhotoTemplateModel (a slideshow segment's green
// band and title, the chosen and drop-offered frames) and turns clicks into the model's choice
// and the entry's context menu. Its tiles are child views; the track places it.
//
// Ownership: a child of the track's view; holds its model by shared_ptr.
#include "appkit/View.h"

#include <memory>

class PhotoItemModel;
class PhotoTemplateModel;
class QMenu;

class PhotoTemplateView : public View {
    Q_OBJECT
public:
    explicit PhotoTemplateView(std::shared_ptr<PhotoTemplateModel> model, QWidget* parent = nullptr);
    ~PhotoTemplateView() override;

    const std::shared_ptr<PhotoTemplateModel>& model() const { return m_model; }
    // The segment's title: "<slideshow name> / <n> Photos".
    QString title() const;
    // The entry's picture for drag images, drawn into the rectangle of a bottom-left painter:
    // a segment's band, line and title, then each tile.
    void drawImageInRect(QPainter& painter, const Rect& rect);
    // The tiles' drag picture: the chosen tiles at 70 % opacity; null when none is chosen.
    QImage getDragImage();
    // Registers the drag types the entry's kind takes (a single entry only templates).
    void syncDraggedTypes();

    // The drop target.
    unsigned draggingEntered(const DraggingInfo& info) override;
    unsigned draggingUpdated(const DraggingInfo& info) override;
    void draggingExited(const DraggingInfo* info) override;
    bool performDragOperation(const DraggingInfo& info) override;
    QMenu* menuForEvent(const MouseEvent& event) override;

    void mouseDown(const MouseEvent& event) override;
    void mouseDragged(const MouseEvent& event) override;
    void mouseUp(const MouseEvent& event) override;
    void rightMouseDown(const MouseEvent& event) override;

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;
    // The track places the tiles from the model; nothing follows the entry's size by itself.
    void resizeSubviewsWithOldSize(const Size&) override {}

private:
    class PhotoItemView* tileView(const PhotoItemModel* tile) const;
    float pointXInEntry(const DraggingInfo& info) const;

    std::shared_ptr<PhotoTemplateModel> m_model;
    QMenu* m_menu = nullptr;
    bool m_pressed = false;
    bool m_registeredSingle = false;
    bool m_registered = false;
};
