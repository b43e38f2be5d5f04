#pragma once
// The pictures of the media panel and the project browser by resource name. A shipped
// picture wins; without one, a drawn stand-in of the same role keeps the panel whole.
#include <QImage>
#include <QString>

namespace LibraryArtwork {

// "PIVC_ProjectFolder.icns", "PIVC_DeleteHighlight.png", "PIVC_DeleteDarkness.png" and the
// tab header pictures "TopMedia.png", "TopMedia2.png", "TopAudio(2).png", "TopVideo(2).png",
// "TopProject(2).png"; null for other names that the resources do not hold.
QImage imageNamed(const QString& name);

} // namespace LibraryArtwork
