/*
 * Fills the view's whole bounds with one picture, whichever part is dirty.
 */
#include "export/windows/ExportBottomBackBiew.h"

#include "export/windows/ExportArtwork.h"

void ExportBottomBackBiew::drawRect(const Rect&, QPainter& painter)
{
    drawImage(painter, bounds(), ExportArtwork::imageNamed(QStringLiteral("ExportBottom.png")));
}
