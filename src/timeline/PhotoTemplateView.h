#pragma once
// The view of one photo-track entry: draws its PhotoTemplateModel (a slideshow segment's green
// band and title, the chosen and drop-offered frames) and turns clicks into the model's choice
// and the entry's context menu. Its tiles are child views; the track places it.
//
// Ownership: a child of the track's view; holds its model by shared_ptr.
#include "appkit/View.h"

#include <memory>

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
    // The entry drawn into a picture of its size (the drag picture).
    QImage drawImageInRect();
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
    std::shared_ptr<PhotoTemplateModel> m_model;
    QMenu* m_menu = nullptr;
};
