#pragma once
// File rules of an export: the output name, a check that the destination can be written, and
// moving a finished result into place without ever losing what is already there.
#include <QString>

#include <functional>

namespace ExportFiles {

// The path itself when nothing (not even a dangling link) is there, else "<base>_1.<ext>",
// "<base>_2.<ext>" ... beside it: how an export names its result when the user did not confirm
// replacing what is at the chosen name.
QString freeNumberedPath(const QString& path);

// folder / "<name>.mov" (the name's own extension replaced), numbered as freeNumberedPath does.
// Only the name's last path component is used; an empty name, "." or ".." gives an empty path.
QString movieOutputPath(const QString& folder, const QString& name);

// True when a file can be made in the folder: a probe file is made and removed again (unnamed
// where the file system allows it, so nothing shows). A missing folder is not made.
bool checkWritableFolder(const QString& folder, QString* error = nullptr);

// True when the folder's file system has at least `bytes` free for this user; false (with a
// message naming the folder and both sizes) when it has less or cannot be asked.
bool checkFreeSpace(const QString& folder, double bytes, QString* error = nullptr);

// A file made ready on the destination's file system but not yet at its name: the source itself
// when it is already there; else a copy in an unnamed file of the destination folder, or, where
// the file system has no unnamed files, a hidden "." part file beside the destination. What is
// not committed is gone when the object goes; an unnamed copy leaves nothing even after a kill.
class StagedFile {
public:
    StagedFile() = default;
    ~StagedFile();
    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&& other) noexcept;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    bool isValid() const { return !source_.isEmpty() || fd_ >= 0 || !partPath_.isEmpty(); }
    // The name the staged copy has meanwhile: the source, a part file, or empty (an unnamed file).
    QString visiblePath() const { return fd_ >= 0 ? QString() : partPath_.isEmpty() ? source_ : partPath_; }

private:
    friend StagedFile stageMove(const QString& from, const QString& to, QString* error);
    friend bool commitMove(StagedFile& staged, const QString& to, QString* error);
    void reset();

    QString source_;   // same file system: the source is renamed on commit
    int fd_ = -1;      // an unnamed copy in the destination folder
    QString partPath_; // a hidden copy beside the destination
};

// Moving is split in two so that only the quick part needs to be exclusive of a cancel:
// stageMove makes the file ready on the destination's file system; commitMove gives it the
// destination's name, failing when something is already there (the source then stays).
StagedFile stageMove(const QString& from, const QString& to, QString* error = nullptr);
bool commitMove(StagedFile& staged, const QString& to, QString* error = nullptr);

// Both steps; on failure nothing is left at the destination and the source stays.
bool moveWithoutReplacing(const QString& from, const QString& to, QString* error = nullptr);

// Moves a file or a folder to a free name, never replacing: a rename, or across file systems a
// copy under a hidden name beside `to` that is renamed into place once complete. On failure
// nothing is left at `to` and the source stays.
bool moveItemWithoutReplacing(const QString& from, const QString& to, QString* error = nullptr);

// How a result is moved; a seam for tests (a full disk).
using MoveFunction = std::function<bool(const QString& from, const QString& to, QString* error)>;

// A finished result (a file or a folder) put in place so that what was there is kept until the
// new one is wholly in place. Without replace, a taken name is left alone and the result goes
// to freeNumberedPath. With replace, what is at the name is moved aside under a hidden name
// first and put back when the new result cannot be moved in. keep() then removes the old one;
// an object destroyed without keep() takes the new result away again and puts the old one back,
// so several results can be placed and kept all together or not at all.
class PlacedResult {
public:
    PlacedResult() = default;
    ~PlacedResult();
    PlacedResult(const PlacedResult&) = delete;
    PlacedResult& operator=(const PlacedResult&) = delete;

    // False (with a message) when the result could not be put in place; nothing changed then.
    bool place(const QString& from, const QString& to, bool replace, QString* error,
               const MoveFunction& move = moveItemWithoutReplacing);
    // Where the result went; empty before a successful place.
    QString path() const { return path_; }
    void keep();

private:
    void undo();

    QString path_;
    QString backup_;
    bool kept_ = false;
};

} // namespace ExportFiles
