#pragma once
// The media side of one project save: the numbers of the photo and clip copies, the copies
// that failed, and how to put the items' names and paths back when the save is abandoned.
// A save runs on the main thread; the state is guarded all the same.
#include <QString>
#include <QStringList>
#include <functional>

namespace MediaSaveSession {

// Starts a save: both counters 0, no failures, nothing to undo.
void begin();
// The next photo (clip) number of this save: 1 for the first.
qint64 nextImageIndex();
qint64 nextVideoIndex();

// A media file that could not be linked or copied: the save must not be taken for a success.
void recordFailure(const QString& message);
bool failed();
QStringList failures();

// Undo steps for the items' in-project names and paths, run newest first by revert().
void recordUndo(std::function<void()> undo);
// Puts every item changed by this save back as it was; the failures stay recorded.
void revert();

// Hard-links source to target, else copies it. False with a message when neither worked,
// when either path is empty or when something already lies at the target.
bool linkOrCopy(const QString& source, const QString& target, QString* error);

// A name read from an archive, made safe to join to the project folder: its last path
// component, or an empty string for "", "." and ".." (which are refused).
QString projectMediaName(const QString& archivedName);

} // namespace MediaSaveSession
