#pragma once
// The 28 x 28 tile left of an entry with a transition: the transition's thumbnail over a grey
// gradient, with the entry's chosen and drop-offered looks. A click on it is a click on the entry.
//
// Ownership: a child of the track's view; holds its data and its entry's data by shared_ptr.
#include "appkit/View.h"

#include <QPointer>
#include <memory>

class PhotoTemplateModel;
class PhotoTemplateView;
class TransitionViewItemModel;

class TransitionViewItem : public View {
    Q_OBJECT
public:
    TransitionViewItem(std::shared_ptr<PhotoTemplateModel> entry, QWidget* parent = nullptr);
    ~TransitionViewItem() override;

    // The entry's transition thumbnail; none without an entry.
    QImage showThumbnailImage_() const;
    // Clicks go to this view's mouseDown.
    void setEntryView(PhotoTemplateView* view);

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;
    void mouseDown(const MouseEvent& event) override;
    void mouseDragged(const MouseEvent& event) override;
    void mouseUp(const MouseEvent& event) override;

private:
    std::shared_ptr<PhotoTemplateModel> m_entry;
    std::shared_ptr<TransitionViewItemModel> m_model;
    QPointer<PhotoTemplateView> m_entryView;
};
