#pragma once
// File operations with every failure reported as a readable text. Nothing here follows a
// symbolic link when it deletes, and nothing writes into an existing file in place.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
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

    // Renames within one file system; fails when something lies at dst (never replaces it).
    static bool renameItem(const QString& src, const QString& dst, QString* error = nullptr);
    // Swaps two paths in one atomic step. False with exchangeUnsupported set when the file
    // system cannot do it (nothing was changed then).
    static bool exchangeItems(const QString& a, const QString& b, QString* error = nullptr,
                              bool* exchangeUnsupported = nullptr);
    // Flushes a file or a folder (its entries) to the disk.
    static bool synchronizeItem(const QString& path, QString* error = nullptr);

    // Test seam: while a hook is set, every operation that changes the disk asks it first, and
    // one it answers true for fails (as an input/output error) without changing anything.
    // The keyed archive and property list writers ask it too, as Write.
    enum class Operation { Link, Copy, Move, Rename, Exchange, Remove, CreateDirectory, Write, Synchronize };
    using FaultHook = std::function<bool(Operation operation, const QString& path)>;
    static void setFaultHook(FaultHook hook);
    // True (with the error text set) when the hook fails this operation.
    static bool injectedFault(Operation operation, const QString& path, QString* error);
    // The bytes of a regular file (links followed), read up to maxSize and no further: a device,
    // a pipe, a socket, a link loop or a file larger than maxSize gives nothing and an error. Never
    // waits on a pipe with no writer.
    static std::optional<QByteArray> contentsOfRegularFile(const QString& path, qint64 maxSize,
                                                           QString* error = nullptr);
};
