#include "editors/EditorCursors.h"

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
    if (!leftDiagonal) // mirror: top-left to bottom-right
        p.setTransform(QTransform(-1, 0, 0, 1, 16, 0));
    const QPolygonF head1({QPointF(2, 14), QPointF(2, 8), QPointF(8, 14)});
    const QPolygonF head2({QPointF(14, 2), QPointF(14, 8), QPointF(8, 2)});
    for (const auto& [colour, width] : {std::pair{QColor(Qt::black), 4.0}, std::pair{QColor(Qt::white), 2.0}}) {
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(colour);
        p.drawLine(QPointF(4, 12), QPointF(12, 4));
        p.drawPolygon(head1);
        p.drawPolygon(head2);
    }
    return pixmap;
}

} // namespace

QCursor diagonalResizeCursor(bool leftDiagonal)
{
    QPixmap pixmap = Bundle::pixmapNamed(leftDiagonal ? QStringLiteral("Crop_Resize_Cursor_L.png")
                                                      : QStringLiteral("Crop_Resize_Cursor_R.png"));
    if (pixmap.isNull())
        pixmap = drawnDiagonalArrow(leftDiagonal);
    return QCursor(pixmap, pixmap.width() / 2, pixmap.height() / 2);
}

} // namespace EditorCursors
