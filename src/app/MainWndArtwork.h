#pragma once
// The main window's pictures by resource name: the theme-tab icons ("SlideImage1.png" up,
// "SlideImage2.png" down, and the motion, transition and text pairs) and the track icons
// ("VideoTrack.png", "TextTrack.png", "ImportAudioTrack.png", "RecordAudioTrack.png"). A shipped
// picture wins; when the resources hold none, a drawn one of the same role stands in.
// Main thread only (the drawn pictures are cached).
#include <QImage>
#include <QString>

namespace MainWndArtwork {

// The named picture, or the drawn stand-in (null for names this window does not use).
QImage imageNamed(const QString& name);

} // namespace MainWndArtwork
