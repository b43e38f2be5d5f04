/*
 * Builds the mouse cursors for a view's draggable regions and attaches them as cursor rectangles.
 * Horizontal, vertical and plain arrows are Qt's own; the two diagonal ones come from bundle
 * pictures, or are painted here when a picture cannot be loaded. addCursorRegions is the entry
 * point for whole lists and goes through cursorOfKind for each cursor it needs.
 */
#include "editors/EditorCursors.h"

#include "appkit/View.h"
#include "foundation/Bundle.h"

#include <QPainter>
#include <QPixmap>

namespace EditorCursors {

namespace {

// A black-edged white double arrow along one diagonal of a 16 x 16 square.
QPixmap drawnDiagonalArrow(bool leftDiagonal)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps x to 16 - x, so the arrow head at (2, 14) lands on (14, 14).
    if (!leftDiagonal) // mirror: top-left to bottom-right
        p.setTransform(QTransform(-1, 0, 0, 1, 16, 0));
    const QPolygonF head1({QPointF(2, 14), QPointF(2, 8), QPointF(8, 14)});
    const QPolygonF head2({QPointF(14, 2), QPointF(14, 8), QPointF(8, 2)});
    // The order matters: the white pass, 2 wide, covers the middle of the black one, 4 wide, and
    // leaves a black edge one pixel thick on each side.
    for (const auto& [colour, width] : {std::pair{QColor(Qt::black), 4.0}, std::pair{QColor(Qt::white), 2.0}}) {
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(colour);
        p.drawLine(QPointF(4, 12), QPointF(12, 4));
        p.drawPolygon(head1);
        p.drawPolygon(head2);
    }
    return pixmap;
}

QCursor diagonalResizeCursor(bool leftDiagonal)
{
    QPixmap pixmap = Bundle::pixmapNamed(leftDiagonal ? QStringLiteral("Crop_Resize_Cursor_L.png")
                                                      : QStringLiteral("Crop_Resize_Cursor_R.png"));
    if (pixmap.isNull())
        pixmap = drawnDiagonalArrow(leftDiagonal);
    // Halving the actual size keeps the hot spot central for a picture of another size; the drawn
    // 16 x 16 arrow gets (8, 8).
    return QCursor(pixmap, pixmap.width() / 2, pixmap.height() / 2);
}

} // namespace

QCursor cursorOfKind(CursorKind kind)
{
    switch (kind) {
    case CursorKind::ResizeL:
        return diagonalResizeCursor(true);
    case CursorKind::ResizeR:
        return diagonalResizeCursor(false);
    case CursorKind::LeftRight:
        return QCursor(Qt::SizeHorCursor);
    case CursorKind::UpDown:
        return QCursor(Qt::SizeVerCursor);
    case CursorKind::Arrow:
        break;
    }
    // Reached by Arrow and by a value outside the enumeration, so the function returns a valid
    // cursor either way.
    return QCursor(Qt::ArrowCursor);
}

void addCursorRegions(View& view, const std::vector<CursorRegion>& regions)
{
    // The image cursors are made once per rebuild.
    const QCursor resizeL = cursorOfKind(CursorKind::ResizeL), resizeR = cursorOfKind(CursorKind::ResizeR);
    for (const CursorRegion& region : regions) {
        if (isEmptyRect(region.rect))
            continue;
        if (region.kind == CursorKind::ResizeL)
            view.addCursorRect(region.rect, resizeL);
        else if (region.kind == CursorKind::ResizeR)
            view.addCursorRect(region.rect, resizeR);
        else
            view.addCursorRect(region.rect, cursorOfKind(region.kind));
    }
}

} // namespace EditorCursors
