/*
 * Wraps a QScrollArea and converts between its scroll positions, counted from the top, and the
 * document's bottom-left coordinates. Horizontal values pass straight through; vertical ones are
 * flipped against the document's current height. The constructor installs an empty document, so
 * the other methods use m_documentView without a check.
 */
#include "appkit/ScrollView.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

ScrollView::ScrollView(QWidget* parent) : View(parent), m_area(new QScrollArea(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_area);
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setWidgetResizable(false);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setDocumentView(new View);
}

ScrollView::ScrollView(const Rect& frame, QWidget* parent) : ScrollView(parent)
{
    setFrame(frame);
}

void ScrollView::setDocumentView(View* view)
{
    if (!view || view == m_documentView)
        return;
    // takeWidget passes ownership back, so the old document must be deleted here; setWidget would
    // otherwise delete it at once, even during one of its own handlers.
    if (QWidget* old = m_area->takeWidget())
        old->deleteLater();
    view->setPositionedByContainer(true);
    // Read first and set again afterwards, because setWidget may resize a widget that never had an
    // explicit size.
    const Size size = view->frame().size;
    m_area->setWidget(view);
    view->setFrameSize(size);
    view->show();
    m_documentView = view;
}

Size ScrollView::contentSize() const
{
    const QSize s = m_area->viewport()->size();
    return makeSize(s.width(), s.height());
}

Rect ScrollView::documentVisibleRect() const
{
    const Size c = contentSize();
    const Size doc = m_documentView->frame().size;
    const double x = m_area->horizontalScrollBar()->value();
    const double topOffset = m_area->verticalScrollBar()->value();
    const double h = std::min(c.height, doc.height);
    // With a document 1000 high and 200 visible, offset 0 gives y 800 and offset 800 gives y 0. A
    // document shorter than the area gives y 0 and its own height.
    return makeRect(x, std::max(0.0, doc.height - topOffset - h), std::min(c.width, doc.width), h);
}

void ScrollView::scrollToPoint(const Point& origin)
{
    const Size c = contentSize();
    const double docHeight = m_documentView->frame().size.height;
    m_area->horizontalScrollBar()->setValue(int(std::lround(origin.x)));
    // The inverse: origin y 800 in that document gives offset 0, the top. The scroll bar clamps
    // values outside its range.
    m_area->verticalScrollBar()->setValue(int(std::lround(docHeight - origin.y - c.height)));
}

void ScrollView::scrollRectToVisible(const Rect& r)
{
    const QRectF q = toQRectF(r, m_documentView->frame().size.height);
    // ensureVisible takes a point and margins, so the centre with half the width and height covers
    // the rectangle.
    m_area->ensureVisible(int(q.center().x()), int(q.center().y()), int(q.width() / 2), int(q.height() / 2));
}

void ScrollView::setHasVerticalScroller(bool has)
{
    m_area->setVerticalScrollBarPolicy(has ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void ScrollView::setHasHorizontalScroller(bool has)
{
    m_area->setHorizontalScrollBarPolicy(has ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void ScrollView::setDrawsBackground(bool draws)
{
    m_area->viewport()->setAutoFillBackground(draws);
    m_area->setStyleSheet(draws ? QString() : QStringLiteral("QScrollArea { background: transparent; }"));
}
