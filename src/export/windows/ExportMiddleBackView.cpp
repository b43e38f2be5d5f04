/*
 * Fills the whole view with the picture, whatever part of it is dirty.
 */
#include "export/windows/ExportMiddleBackView.h"

#include "export/windows/ExportArtwork.h"

void ExportMiddleBackView::drawRect(const Rect&, QPainter& painter)
{
    drawImage(painter, bounds(), ExportArtwork::imageNamed(QStringLiteral("ExportMiddle.png")));
}
