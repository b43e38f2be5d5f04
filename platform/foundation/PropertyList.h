#pragma once
// Property lists (XML or binary) as a QVariant tree.
//
// Values map as: dictionary <-> QVariantMap, array <-> QVariantList, string <-> QString,
// integer <-> qint64 (64-bit two's complement; writing an unsigned value above INT64_MAX fails), real <-> double,
// boolean <-> bool, data <-> QByteArray, date <-> QDateTime (UTC).
// Reading is strict: garbage, truncated input, cycles, unsupported node types and nesting
// deeper than maxDepth() fail with an error message and never crash. The readers and the binary
// writer are our own (the library's readers abort on some hostile input); XML is written through
// libplist.
#include <QByteArray>
#include <QString>
#include <QVariant>

class PropertyList {
public:
    enum class Format { Binary, Xml };

    // Deepest nesting of containers accepted when reading or writing.
    static constexpr int maxDepth() { return 256; }
    // Largest input accepted by read() and readFile(), in bytes.
    static constexpr qint64 maxInputSize() { return qint64(256) * 1024 * 1024; }

    // Parses XML or binary (detected from the content). On failure returns an invalid
    // QVariant and, when error is given, a message.
    static QVariant read(const QByteArray& data, QString* error = nullptr);
    static QVariant readFile(const QString& path, QString* error = nullptr);

    // Serialises a tree built of the types above. An unsupported value (or a map key that
    // is not a string) fails with an empty result and a message.
    static QByteArray write(const QVariant& root, Format format = Format::Binary, QString* error = nullptr);

    // Writes to a fresh temporary file in the same folder and renames it over the path, so an
    // existing file (possibly a hard link shared with another path) is never changed in place.
    static bool writeFile(const QVariant& root, const QString& path, Format format = Format::Binary,
                          QString* error = nullptr);
};

// Writes data to a fresh file beside path and renames it into place (the shared helper of
// the property list and keyed archive writers).
bool writeFileByRename(const QByteArray& data, const QString& path, QString* error = nullptr);
