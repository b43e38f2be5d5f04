/*
 * Shows one audio item and turns mouse events into edits of its MusicItemModel. The model's hooks
 * make the view repaint or take over a new frame, so changes to the model reach the screen without
 * the caller knowing the view. A press chooses the item and starts a MusicItemGesture, drags feed
 * it, and the release ends it. When the gesture answers that the drag should re-order items, the
 * view drops it and runs a DragSession instead.
 */
#include "timeline/MusicItemView.h"

#include "appkit/DragSession.h"
#include "foundation/DrawnImages.h"
#include "foundation/KeyedArchiver.h"
#include "timeline/MusicItemModel.h"
#include "timeline/TimelineDrawing.h"
#include "timeline/TimelineItemInput.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <cmath>

namespace {

QFont titleFont()
{
    QFont font(QStringLiteral("Lucida Grande"));
    // 11 of the layout's points, which are pixels here: at 11 typographic points the line is
    // taller than the space above the item's line and its top is cut off.
    font.setPixelSize(11);
    return font;
}

// The logo of the item's kind: the resource when it is there, else a plain badge drawn here.
QImage logoImage(bool voiceOver)
{
    static DrawnImages drawn;
    const QString name = voiceOver ? QStringLiteral("RecordLogo.png") : QStringLiteral("MusicLogo.png");
    return drawn.imageNamed(name, [mic = voiceOver] {
        QImage image = DrawnImages::canvas(27, 27);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 200));
        p.drawEllipse(QRectF(1, 1, 25, 25));
        p.setBrush(QColor(40, 40, 40));
        if (mic) {
            p.drawRoundedRect(QRectF(10, 5, 7, 12), 3.5, 3.5);
            p.drawRect(QRectF(12.5, 17, 2, 4));
            p.drawRect(QRectF(9, 21, 9, 1.5));
        } else {
            p.drawEllipse(QRectF(7, 16, 7, 5));
            p.drawRect(QRectF(12.5, 6, 1.5, 13));
            p.drawRect(QRectF(12.5, 6, 6, 2));
        }
        return image;
    });
}

} // namespace

// The frame is read before the move empties the parameter, because the View base is initialised
// ahead of m_model.
MusicItemView::MusicItemView(std::shared_ptr<MusicItemModel> model, QWidget* parent)
    : View(model ? model->frame() : zeroRect(), parent), m_model(std::move(model))
{
    if (!m_model)
        return;
    // The model is shared and can outlive the view; the QPointer turns null with the view, so a
    // late call does nothing.
    m_model->setDisplayHook([view = QPointer<MusicItemView>(this)] {
        if (view)
            view->setNeedsDisplay();
    });
    m_model->setFrameHook([view = QPointer<MusicItemView>(this)] {
        if (view && view->m_model) {
            view->setFrame(view->m_model->frame());
            // The right-hand cursor strip is placed from the width, so it has to be rebuilt after
            // a resize.
            view->invalidateCursorRects();
        }
    });
}

MusicItemView::~MusicItemView()
{
    releaseModel();
}

// The gesture was started with its own shared pointer to the model, so it goes first. The hooks
// are cleared because the model may live on elsewhere. A repeated call finds no model and returns.
void MusicItemView::releaseModel()
{
    m_gesture.reset();
    if (!m_model)
        return;
    m_model->setDisplayHook({});
    m_model->setFrameHook({});
    m_model.reset();
}

void MusicItemView::drawViewItemInRect(QPainter& painter, const MusicItemModel& item, const Rect& r)
{
    if (!(r.size.width > 3 && r.size.height > 3))
        return;
    const bool voiceOver = item.isRecordViewControl();
    const Rect i = makeRect(r.origin.x + 1, r.origin.y + 1, r.size.width - 2, r.size.height - 2);
    const Size b = item.frame().size;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = TimelineDrawing::roundedRect(i, 4);
    // Angle 270: from the top edge down to the bottom one (y grows upwards here).
    QLinearGradient gradient(QPointF(0, maxY(i)), QPointF(0, minY(i)));
    gradient.setColorAt(0, voiceOver ? QColor(114, 98, 2) : QColor(210, 230, 40));
    gradient.setColorAt(1, voiceOver ? QColor(114, 146, 2) : QColor(66, 113, 2));
    painter.fillPath(shape, gradient);

    // A height of 60 gives floor(30) - 4 + 0.5 = 26.5. The half puts the 1 px line in the middle
    // of a pixel row instead of between two.
    const double lineY = std::floor(b.height / 2) - 4 + 0.5;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.7f), 1));
    painter.drawLine(QPointF(35, lineY), QPointF(b.width, lineY));
    painter.drawLine(QPointF(35.5, 0), QPointF(35.5, b.height));
    painter.setRenderHint(QPainter::Antialiasing);

    View::drawImage(painter, makeRect(4, (b.height - 27) / 2, 27, 27), logoImage(voiceOver));

    const QString title = item.title();
    if (!title.isEmpty()) {
        painter.setFont(titleFont());
        const QFontMetricsF metrics(painter.font());
        const Rect at = makeRect(45, lineY + 4, metrics.horizontalAdvance(title) + 1, metrics.height());
        painter.setPen(QColor(0, 0, 0, 160));
        // With y growing upwards, -0.5 puts the dark copy half a pixel below the white text, as a
        // shadow.
        View::drawText(painter, offsetRect(at, 0, -0.5), title);
        painter.setPen(Qt::white);
        View::drawText(painter, at, title);
    }
    if (item.isChoose_())
        painter.strokePath(shape, QPen(TimelineDrawing::chosenColor(), 3));
    painter.restore();
}

void MusicItemView::drawRect(const Rect&, QPainter& painter)
{
    if (m_model)
        drawViewItemInRect(painter, *m_model, bounds());
}

void MusicItemView::resetCursorRects()
{
    const Rect b = bounds();
    const double zone = MusicItemGesture::kEdgeZone;
    addCursorRect(makeRect(0, 0, zone, b.size.height), Qt::SizeHorCursor);
    addCursorRect(makeRect(b.size.width - zone, 0, zone, b.size.height), Qt::SizeHorCursor);
}

// The pointer's x in the track, which stays steady while a gesture shifts the view under it: a
// view at 100 with the pointer 10 in gives 110, and so does a view at 105 with it 5 in.
double MusicItemView::trackX(const MouseEvent& event) const
{
    return frame().origin.x + event.location.x;
}

void MusicItemView::mouseDown(const MouseEvent& event)
{
    if (!m_model)
        return;
    makeFirstResponder();
    const std::shared_ptr<MusicItemModel> keep = m_model;
    TimelineItemInput::chooseByModifiers(*keep, event.modifierFlags);
    m_gesture.emplace(keep, event.location, trackX(event));
}

void MusicItemView::mouseDragged(const MouseEvent& event)
{
    if (!m_gesture)
        return;
    if (m_gesture->drag(trackX(event))) {
        // Dropped before the drag session starts, so a later mouseUp has no gesture left to end.
        m_gesture.reset();
        startReorderingDrag(event);
    }
}

void MusicItemView::mouseUp(const MouseEvent&)
{
    if (!m_gesture)
        return;
    // The member is emptied first, so anything end() sets off sees a view without a gesture, and
    // the local copy lasts even if the view lets go of its model.
    MusicItemGesture gesture = *m_gesture;
    m_gesture.reset();
    gesture.end();
}

void MusicItemView::startReorderingDrag(const MouseEvent& event)
{
    const std::shared_ptr<MusicItemModel> keep = m_model; // alive for the length of the drag
    MusicItemDelegate* track = keep ? keep->delegate() : nullptr;
    if (!track)
        return;
    // With chosen items at 100 and 200 and the pointer 10 into the second, o is 200 - 100 = 100
    // and the stored distance is 110. The drop takes 110 off the pointer's x to find the span's
    // left edge, and the image starts at -100, over that same edge.
    const float o = track->getViewDragImageLocal(*keep);
    const QByteArray data = KeyedArchiver::archivedData(QVariantMap{{kMouseDownXValue, double(o) + event.location.x}});
    const QImage image = track->getDragImage();
    if (image.isNull())
        return;
    // start() gives its result when the drag is over, and the view may be gone by then, so the
    // code after it goes through keep and self.
    QPointer<MusicItemView> self(this);
    const unsigned done = DragSession::start(this, dragTypeFor(keep->isRecordViewControl()), data, image,
                                             makePoint(-o, 0), DragOperationCopy);
    // A drop lays the track out; a drag that went nowhere leaves the items where the move put
    // them, so their seconds must follow those places too.
    if (done == DragOperationNone && keep->delegate())
        keep->delegate()->refreshMusictemPoint();
    if (self)
        self->setNeedsDisplay();
}

void MusicItemView::rightMouseDown(const MouseEvent& event)
{
    if (!m_model)
        return;
    TimelineItemInput::chooseByModifiers(*m_model, event.modifierFlags);
    View::rightMouseDown(event);
}

QMenu* MusicItemView::menuForEvent(const MouseEvent&)
{
    return TimelineItemInput::itemMenuForView(this, m_menu, QStringLiteral("Music Item Menu"));
}
