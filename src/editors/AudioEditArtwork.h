#pragma once
// The audio editor's pictures by resource name: the trim bar's "TrimLeft.png", "TrimRight.png",
// "TrimPlaybtn.png", "ProcessBack.png", "TrimArea.png" and the button's "Play.png" and
// "Pause.png". A shipped picture wins; without one a drawn stand-in of the same role and size
// keeps the editor whole. Main thread only (the drawn pictures are cached).
#include <QImage>
#include <QString>

namespace AudioEditArtwork {

// The named picture, or its drawn stand-in; null for names the audio editor does not use.
QImage imageNamed(const QString& name);

} // namespace AudioEditArtwork
