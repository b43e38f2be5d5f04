#pragma once
// Typed drag and clipboard data: a map from type names to bytes, in the order set.
// File names travel as their own type and map to Qt's URI lists.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class QMimeData;

// The type of a list of file paths.
inline const QString kFilenamesPboardType = QStringLiteral("FilenamesPboardType");

class Pasteboard {
public:
    Pasteboard() = default;

    void clearContents() { m_items.clear(); }
    void setData(const QString& type, const QByteArray& data);
    QByteArray data(const QString& type) const; // empty when the type is absent
    bool hasType(const QString& type) const;
    QStringList types() const;
    // The first of the given types present, in the given order; empty when none is.
    QString availableTypeFromArray(const QStringList& types) const;

    void setFilenames(const QStringList& paths);
    QStringList filenames() const;

    // Qt transport. Each type travels as "application/x-studio-<type>"; file names as URLs.
    QMimeData* toMimeData() const; // caller owns
    static Pasteboard fromMimeData(const QMimeData* mime);
    static QString mimeTypeFor(const QString& type);

private:
    std::vector<std::pair<QString, QByteArray>> m_items;
};
