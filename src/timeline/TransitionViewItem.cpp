/*
 * Shows a transition as a small tile with a gradient, a thumbnail and state frames, drawn from the
 * entry and its transition model. The model's display hook triggers redraws, and mouse events go
 * on to the entry's view, so the tile handles no gesture itself.
 */
#include "timeline/TransitionViewItem.h"

#include "timeline/PhotoTemplateModel.h"
#include "timeline/PhotoTemplateView.h"
#include "timeline/TimelineDrawing.h"

#include <QLinearGradient>
#include <QPainter>

// The base class reads entry before it is moved into m_entry; m_model must then be taken from
// m_entry, as entry is empty by then.
TransitionViewItem::TransitionViewItem(std::shared_ptr<PhotoTemplateModel> entry, QWidget* parent)
    : View(entry ? entry->transitionViewItem()->frame() : makeRect(0, 0, 28, 28), parent), m_entry(std::move(entry)),
      m_model(m_entry ? m_entry->transitionViewItem() : nullptr)
{
    // The hook holds a QPointer because the model may outlive this view; after that a call does
    // nothing.
    if (m_model)
        m_model->setDisplayHook([view = QPointer<TransitionViewItem>(this)] {
            if (view)
                view->setNeedsDisplay();
        });
}

TransitionViewItem::~TransitionViewItem() = default;

QImage TransitionViewItem::showThumbnailImage_() const
{
    return m_entry ? m_entry->transThumbnailImage() : QImage();
}

void TransitionViewItem::setEntryView(PhotoTemplateView* view)
{
    m_entryView = view;
}

void TransitionViewItem::drawRect(const Rect&, QPainter& painter)
{
    const Rect b = bounds();
    if (b.size.width <= 1 || b.size.height <= 1)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(QPointF(0, 0), QPointF(0, b.size.height));
    gradient.setColorAt(0, TimelineDrawing::grey(0.2));
    gradient.setColorAt(1, TimelineDrawing::grey(0.5));
    painter.fillPath(TimelineDrawing::roundedRect(b, 4), gradient);
    const QImage thumb = showThumbnailImage_();
    if (!thumb.isNull())
        View::drawImage(painter, makeRect(3, 3, b.size.width - 6, b.size.height - 6), thumb);
    if (m_model && m_model->isChoose_())
        painter.strokePath(TimelineDrawing::roundedRect(b, 2), QPen(TimelineDrawing::chosenColor(), 2));
    // Drawn last, so it covers the chosen frame where they overlap; one pixel in, its 2 px stroke
    // stays inside the bounds.
    if (m_model && m_model->isAccept_())
        painter.strokePath(TimelineDrawing::roundedRect(makeRect(1, 1, b.size.width - 2, b.size.height - 2), 2),
                           QPen(TimelineDrawing::acceptColor(), 2));
}

void TransitionViewItem::mouseDown(const MouseEvent& event)
{
    if (m_entryView)
        m_entryView->mouseDown(event);
}

void TransitionViewItem::mouseDragged(const MouseEvent& event)
{
    if (m_entryView)
        m_entryView->mouseDragged(event);
}

void TransitionViewItem::mouseUp(const MouseEvent& event)
{
    if (m_entryView)
        m_entryView->mouseUp(event);
}
