#pragma once
// File rules of a movie export: the output name, and moving the finished file into place without
// ever replacing a file that is already there.
#include <QString>

namespace ExportFiles {

// folder / "<name>.mov" (the name's own extension replaced), or "<name>_1.mov", "<name>_2.mov" ...
// while a file (or anything else) is at the candidate. Only the name's last path component is
// used; an empty name, "." or ".." gives an empty path.
QString movieOutputPath(const QString& folder, const QString& name);

// Moving is split in two so that only the quick part needs to be exclusive of a cancel:
// stageMove makes the file ready on the destination's file system (the file itself when it is
// already there, else a fresh hidden copy beside the destination) and answers that path;
// commitMove renames it to the destination, failing when something is already there.
QString stageMove(const QString& from, const QString& to, QString* error = nullptr);
bool commitMove(const QString& staged, const QString& to, QString* error = nullptr);

// Both steps; on failure nothing is left at the destination and the source stays.
bool moveWithoutReplacing(const QString& from, const QString& to, QString* error = nullptr);

} // namespace ExportFiles
