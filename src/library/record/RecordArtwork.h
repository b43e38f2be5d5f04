#pragma once
// The recording pictures by resource name ("TimeBack.png", "Time_0.png".."Time_9.png",
// "Time_Sep.png", "Time_Dot.png"). A shipped picture wins; when the resources hold none, a drawn
// stand-in of the same size role keeps the clock readable. All ten digits share one size.
#include <QImage>
#include <QString>

namespace RecordArtwork {

// The named picture or its drawn stand-in; null for a name it does not know.
QImage imageNamed(const QString& name);

} // namespace RecordArtwork
