#pragma once
// Names for recordings. A recording never takes a name that is in use: the first free one of
// "<base>.<ext>", "<base>_0.<ext>", "<base>_1.<ext>", ... is chosen, so a file that may already be
// hard-linked into a recordings folder or a project is never replaced.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace RecordFileNames {

// "yyyy-MM-dd HH:mm:ss" (voice-overs) and "yyyy-MM-dd HH-mm-ss" (camera recordings) in local time.
QString voiceoverStamp(const QDateTime& when);
QString cameraStamp(const QDateTime& when);

// folder/base.ext, or the first free numbered form. With several extensions, the numbered form is
// free only when it is free for all of them (a camera recording's picture and sound share a base).
// The returned path has the first extension.
QString freePath(const QString& folder, const QString& base, const QStringList& extensions);
QString freePath(const QString& folder, const QString& base, const QString& extension);

// Files a finished recording into folder: a hard link, else a copy, under the recording's own
// file name or the first free numbered form of it. The target path, or empty with error set.
QString fileRecording(const QString& recordingPath, const QString& folder, QString* error = nullptr);

} // namespace RecordFileNames
