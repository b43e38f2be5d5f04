#pragma once
// The pictures of the export windows, by resource name. A shipped picture wins; when the
// resources hold none, a drawn stand-in of the same role keeps the windows looking whole.
#include <QFont>
#include <QImage>
#include <QString>

namespace ExportArtwork {

// The named picture, or the drawn stand-in at about the given size (null for unknown names).
QImage imageNamed(const QString& name, int size = 64);

// A font whose size is given in window points (one point is one pixel here).
QFont fontOfSize(double points, bool bold = false, const QString& family = {});

} // namespace ExportArtwork
