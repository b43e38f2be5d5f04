#include "timeline/PhotoTemplateView.h"

#include "model/items/SlideLineItem.h"
#include "timeline/PhotoTemplateModel.h"
#include "timeline/TimelineDrawing.h"
#include "timeline/TimelineItemInput.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPointer>

namespace {
QFont titleFont()
{
    QFont font(QStringLiteral("Lucida Grande"));
    font.setPixelSize(11);
    return font;
}
} // namespace

PhotoTemplateView::PhotoTemplateView(std::shared_ptr<PhotoTemplateModel> model, QWidget* parent)
    : View(model ? model->frame() : zeroRect(), parent), m_model(std::move(model))
{
    if (!m_model)
        return;
    m_model->setDisplayHook([view = QPointer<PhotoTemplateView>(this)] {
        if (view)
            view->setNeedsDisplay();
    });
    m_model->setDragImageHook(
        [view = QPointer<PhotoTemplateView>(this)] { return view ? view->drawImageInRect() : QImage(); });
}

PhotoTemplateView::~PhotoTemplateView()
{
    if (m_model)
        m_model->setDragImageHook({});
}

QString PhotoTemplateView::title() const
{
    if (!m_model || m_model->isSinglePhotoTemplate_())
        return {};
    return QStringLiteral("%1 / %2 Photos")
        .arg(m_model->slideLineItem()->slideshowName())
        .arg(m_model->aryPhotoItems().size());
}

QImage PhotoTemplateView::drawImageInRect()
{
    return snapshot();
}

void PhotoTemplateView::drawRect(const Rect&, QPainter& painter)
{
    if (!m_model)
        return;
    const Rect b = bounds();
    const Rect r = makeRect(1, 1, b.size.width - 2, b.size.height - 2);
    const QPainterPath p = TimelineDrawing::roundedRect(r, 8);
    const bool single = m_model->isSinglePhotoTemplate_();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!single) {
        QLinearGradient gradient(QPointF(0, r.origin.y), QPointF(0, r.origin.y + r.size.height));
        gradient.setColorAt(0, QColor(42, 79, 51));
        gradient.setColorAt(1, QColor(48, 91, 59));
        painter.fillPath(p, gradient);
        painter.setPen(Qt::black);
        painter.drawLine(QPointF(0, 77.5), QPointF(b.size.width, 77.5));
        const QString text = title();
        painter.setFont(titleFont());
        const QFontMetricsF metrics(painter.font());
        const Rect textRect = makeRect(6, 78, metrics.horizontalAdvance(text), metrics.height());
        painter.setPen(QColor(0, 0, 0, 160));
        View::drawText(
            painter,
            makeRect(textRect.origin.x, textRect.origin.y - 0.5, textRect.size.width + 1, textRect.size.height), text);
        painter.setPen(TimelineDrawing::grey(0.8));
        View::drawText(painter,
                       makeRect(textRect.origin.x, textRect.origin.y, textRect.size.width + 1, textRect.size.height),
                       text);
    }
    if (m_model->isChoose_())
        painter.strokePath(single ? TimelineDrawing::roundedRect(makeRect(1, 3, b.size.width - 2, 72), 8) : p,
                           QPen(TimelineDrawing::chosenColor(), 3));
    if (!single && m_model->isAccept_())
        painter.strokePath(p, QPen(TimelineDrawing::acceptColor(), 4));
}

void PhotoTemplateView::mouseDown(const MouseEvent& event)
{
    if (!m_model)
        return;
    makeFirstResponder();
    TimelineItemInput::chooseByModifiers(*m_model, event.modifierFlags);
}

// Dragging the chosen entries belongs to the track's drag and drop; a drag here is not passed up.
void PhotoTemplateView::mouseDragged(const MouseEvent&)
{
}
void PhotoTemplateView::mouseUp(const MouseEvent&)
{
}

void PhotoTemplateView::rightMouseDown(const MouseEvent& event)
{
    if (!m_model)
        return;
    TimelineItemInput::chooseByModifiers(*m_model, event.modifierFlags);
    View::rightMouseDown(event);
}

QMenu* PhotoTemplateView::menuForEvent(const MouseEvent&)
{
    return TimelineItemInput::itemMenuForView(this, m_menu, QStringLiteral("Photo Photo Item Menu"));
}
