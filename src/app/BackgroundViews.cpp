/*
 * Paints each panel from its current bounds, ignoring the dirty rectangle, with y growing upwards
 * from the bottom edge. Where a panel has a fill, it goes first and the hairlines go over it. The
 * icon column takes its rows from a fixed table whose edges agree with the borders drawn by
 * TimeLineBackView, so the two must change together.
 */
#include "app/BackgroundViews.h"

#include "app/MainWndArtwork.h"
#include "foundation/Color.h"
#include "model/ToolControl.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

// The pen is one unit wide and centred on the coordinates: a horizontal line at y 14.5 covers 14
// to 15. Flat caps keep the stroke from running past its end points.
void line(QPainter& p, const QColor& colour, double x0, double y0, double x1, double y1)
{
    p.setPen(QPen(colour, 1, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(x0, y0), QPointF(x1, y1));
}

// From start at the bottom edge to end at the top (90 degrees); swap them for 270.
void verticalGradient(QPainter& p, const Rect& b, const QColor& bottom, const QColor& top)
{
    QLinearGradient g(0, 0, 0, b.size.height);
    g.setColorAt(0, bottom);
    g.setColorAt(1, top);
    p.fillRect(QRectF(0, 0, b.size.width, b.size.height), g);
}

} // namespace

void MediaSourceBackView::drawRect(const Rect&, QPainter& p)
{
    const double w = bounds().size.width, h = bounds().size.height;
    p.fillRect(QRectF(0, 0, w, h), colorWithRGBA(0.16, 0.16, 0.16));
    // The grey rule lies just inside the black one: at a width of 300 they cover 298 to 299 and
    // 299 to 300.
    line(p, colorWithRGBA(0.26, 0.26, 0.26), w - 1.5, h - 1, w - 1.5, 0);
    line(p, blackColor(), w - 0.5, h - 1, w - 0.5, 0);
    line(p, blackColor(), 0, h, w, h);
}

void PlayAreaBackView::drawRect(const Rect&, QPainter& p)
{
    const double w = bounds().size.width, h = bounds().size.height;
    p.fillRect(QRectF(0, 0, w, h), colorWithRGBA(0.2, 0.2, 0.2));
    line(p, blackColor(), 0, h, w, h);
}

void TimeLineBackView::drawRect(const Rect&, QPainter& p)
{
    const double w = bounds().size.width, h = bounds().size.height;
    p.fillRect(QRectF(0, 0, w, h), colorWithRGBA(0.15, 0.15, 0.15));
    // Each border is a grey line with a black one directly above it, meeting at a row edge: 14.5
    // and 15.5 meet at 15, where the lowest track row begins.
    for (double y : {14.5, 54.5, 94.5, 134.5, 234.5})
        line(p, colorWithRGBA(0.2, 0.2, 0.2), 0, y, w, y);
    for (double y : {15.5, 55.5, 95.5, 135.5, 235.5})
        line(p, blackColor(), 0, y, w, y);
}

void MidControlBackView::drawRect(const Rect&, QPainter& p)
{
    const Rect b = bounds();
    const double w = b.size.width, h = b.size.height;
    // Lighter at the top.
    verticalGradient(p, b, colorWithRGBA255(50, 50, 50), colorWithRGBA255(80, 80, 80));
    line(p, blackColor(), 0, h - 0.5, w, h - 0.5);
    line(p, blackColor(), 0, 0.5, w, 0.5);
}

void MidControlBackView::mouseDown(const MouseEvent& event)
{
    View::mouseDown(event);
    // The bar takes no focus, so the window does: a text field being edited lets go.
    if (QWidget* w = window()) {
        // Looks only inside this window and is null when no child has taken the focus.
        if (QWidget* focused = w->focusWidget())
            focused->clearFocus();
        w->setFocus(Qt::MouseFocusReason);
    }
}

void BottomBackView::drawRect(const Rect&, QPainter& p)
{
    // Darker at the bottom.
    verticalGradient(p, bounds(), colorWithRGBA255(50, 50, 50), colorWithRGBA255(70, 70, 70));
}

// The widths are 0 because the column's width is known only when drawing; iconRectInRow fills it
// in. Each row starts where the one below ends: 15 + 40 = 55, then 95, 135 and a top edge at 235.
// The table is static, so callers must not free it.
const TimeLeftSortBackView::TrackRow* TimeLeftSortBackView::trackRows(int* count)
{
    static const TrackRow rows[] = {
        {makeRect(0, 15, 0, 40), "RecordAudioTrack.png"},
        {makeRect(0, 55, 0, 40), "ImportAudioTrack.png"},
        {makeRect(0, 95, 0, 40), "TextTrack.png"},
        {makeRect(0, 135, 0, 100), "VideoTrack.png"},
    };
    // The count may be left out by passing null; the 4 is kept by hand and must follow the table.
    if (count)
        *count = 4;
    return rows;
}

Rect TimeLeftSortBackView::iconRectInRow(const Rect& row, double columnWidth)
{
    // Leaves 22 points of the width free: a column of 60 gives a side of 38.
    const double side = columnWidth - 22;
    if (side <= 0)
        return zeroRect();
    Rect r = row;
    r.size.width = columnWidth;
    return ToolControl::sizeInMidSourceRect(r, makeSize(side, side));
}

void TimeLeftSortBackView::drawRect(const Rect&, QPainter& p)
{
    const double w = bounds().size.width, h = bounds().size.height;
    line(p, blackColor(), w - 0.5, 0, w - 0.5, h);
    line(p, colorWithRGBA(0.2, 0.2, 0.2), w - 1.5, 0, w - 1.5, h);
    // The icons are scaled to a size that follows the column width, so they need smoothing.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    int count = 0;
    const TrackRow* rows = trackRows(&count);
    for (int i = 0; i < count; ++i) {
        const Rect icon = iconRectInRow(rows[i].rect, w);
        // The column is too narrow for an icon.
        if (icon.size.width <= 0)
            continue;
        drawImage(p, icon, MainWndArtwork::imageNamed(QString::fromLatin1(rows[i].image)));
    }
}
