#pragma once
// File operations with every failure reported as a readable text. Nothing here follows a
// symbolic link when it deletes, and nothing writes into an existing file in place.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

struct FileAttributes {
    qint64 size = 0;
    QDateTime modificationDate;
    bool isDirectory = false;
    bool isSymbolicLink = false;
    bool isRegularFile = false;
};

class FileManager {
public:
    // Follows symbolic links, as a plain existence check does.
    static bool fileExists(const QString& path, bool* isDirectory = nullptr);
    static bool isSymbolicLink(const QString& path);

    // A hard link at dst to src. dst must not exist.
    static bool linkItem(const QString& src, const QString& dst, QString* error = nullptr);
    // A hard link where the file system allows it, a copy otherwise (another device, a folder).
    static bool linkOrCopyItem(const QString& src, const QString& dst, QString* error = nullptr);
    // Copies a file or a folder tree; symbolic links are copied as links. dst must not exist.
    static bool copyItem(const QString& src, const QString& dst, QString* error = nullptr);
    // Renames; across file systems, copies and then removes the source. dst must not exist.
    static bool moveItem(const QString& src, const QString& dst, QString* error = nullptr);
    // Removes a file, a link (not what it points to) or a whole folder tree.
    static bool removeItem(const QString& path, QString* error = nullptr);
    static bool createDirectory(const QString& path, bool withIntermediates, QString* error = nullptr);
    // Names in the folder (no "." or ".."), sorted; empty with an error when unreadable.
    static QStringList contentsOfDirectory(const QString& path, QString* error = nullptr);
    // Of the item itself (a link is not followed).
    static std::optional<FileAttributes> attributesOfItem(const QString& path, QString* error = nullptr);
};
