#pragma once
// File-manager additions: the per-user and per-process temporary folders, per-purpose scratch
// folders in the process's one, fresh scratch file names, and the application's default folders.
//
// The system temporary folder is shared between users, so everything temporary lives under a
// per-user folder named with the user id, mode 0700 and owned by the user; a folder of that name
// that is a symbolic link, belongs to someone else or cannot be made private is refused (the
// functions then answer an empty path). Inside it every process has a folder of its own (see
// ScratchFolder), so processes never clean each other's files. Nothing here deletes through a
// symbolic link.
#include <QString>

namespace FileManagerExtention {

// The folder the per-user temporary folder is made in: the system temporary folder unless a
// test has set another with setTemporaryBase (an empty path restores the system one).
QString temporaryBase();
void setTemporaryBase(const QString& path);

// base / "<bundle identifier>-<uid>", made when missing and checked; empty (with a message) when refused.
QString perUserTemporaryFolder(QString* error = nullptr);

// This process's temporary folder inside the per-user one: made on first use (the folders of
// processes that no longer run are removed then), made again when the base changes, removed
// when the process ends normally. Empty (with a message) when it cannot be made safely.
QString processTemporaryFolder(QString* error = nullptr);
// Removes this process's folder now (before an exit on a signal); the next use makes a new one.
void releaseProcessTemporaryFolder();

// Makes the folder with its missing parents when nothing exists at the path; errors are ignored.
void createDirectoryAtPathIfCan(const QString& path);

// The scratch folder of a purpose inside the process's temporary folder, made when missing.
// A prefix holding "/" or naming "." or ".." is refused (empty result).
QString tempFileDirectory(const QString& prefix);

// A fresh path in the prefix's scratch folder, without extension: a random name of our own
// starting with the prefix that nothing occupies. Nothing is created there; callers append
// the extension they need. Empty when the folder is refused.
QString tempFilePath(const QString& prefix);

// Creates a new empty file exclusively in the prefix's scratch folder, named
// "<prefix><random>.<extension>", and answers its path (empty on failure).
QString createTempFile(const QString& prefix, const QString& extension);

// Deletes the prefix's scratch folder with everything in it; nothing when it does not exist.
void removeTempFile(const QString& prefix);

// Deletes everything inside the process's temporary folder.
void removeTempFiles();

// Removes a file or a folder tree without following symbolic links. True when nothing is left.
bool removeItemNoFollow(const QString& path);

bool isDirectoryAtPath(const QString& path);
bool isSymbolicLinkFileAtPath(const QString& path);

// Deletes whatever is at the path (not following a link) and makes its parent folder.
void prepareForCreateFilePath(const QString& path);

// The user's Movies folder / bundle identifier, made when missing, symbolic links resolved.
QString defaultOutputPath();
QString defaultOutputVideoPath();
QString defaultSaveDocumentPath();
// The same in the Music and Pictures folders.
QString defaultOutputMusicPath();
QString defaultOutputScreenshotPath();
// defaultOutputPath / "RecordWavePath.mov".
QString defaultRecordPath();
// defaultSaveDocumentPath / "project", respectively "library", made when missing.
QString projectPath();
QString libraryPath();
// Makes the scratch folder of the prefix "defaultRecordPath"; removes nothing.
void removeAllRecordFiles();
// The path (with "mov" appended when it has no extension); while a file exists there, the next
// candidate is folder / "<name><n>.<ext>" with n counting from 1.
QString fullPathWithNumberIncreaseIfExist(const QString& path);
// The per-user application data folder / bundle identifier; not made.
QString applicationSupportPath();

} // namespace FileManagerExtention
