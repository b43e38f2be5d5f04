/*
 * Stores typed bytes as an ordered list of pairs, found by linear search, and converts that list
 * to and from QMimeData. File paths are one entry of newline-separated UTF-8 under their own type,
 * but cross the Qt boundary as URLs, so they take a separate branch in both directions.
 */
#include "foundation/Pasteboard.h"

#include <QMimeData>
#include <QUrl>

namespace {
const QString kMimePrefix = QStringLiteral("application/x-studio-");
}

void Pasteboard::setData(const QString& type, const QByteArray& data)
{
    // An existing type keeps its place in the order and only its bytes change.
    for (auto& item : m_items) {
        if (item.first == type) {
            item.second = data;
            return;
        }
    }
    m_items.emplace_back(type, data);
}

QByteArray Pasteboard::data(const QString& type) const
{
    for (const auto& item : m_items)
        if (item.first == type)
            return item.second;
    // A type stored with empty bytes gives the same result; hasType tells the two apart.
    return {};
}

bool Pasteboard::hasType(const QString& type) const
{
    for (const auto& item : m_items)
        if (item.first == type)
            return true;
    return false;
}

QStringList Pasteboard::types() const
{
    QStringList out;
    for (const auto& item : m_items)
        out.append(item.first);
    return out;
}

QString Pasteboard::availableTypeFromArray(const QStringList& types) const
{
    for (const auto& t : types)
        if (hasType(t))
            return t;
    return {};
}

void Pasteboard::setFilenames(const QStringList& paths)
{
    // One path per line; paths holding a line break cannot be dragged and are dropped.
    QStringList kept;
    for (const auto& p : paths)
        if (!p.contains(QLatin1Char('\n')) && !p.isEmpty())
            kept.append(p);
    // The list "/a", "", "/b" is stored as "/a\n/b". An empty list still sets the type, with no
    // bytes.
    setData(kFilenamesPboardType, kept.join(QLatin1Char('\n')).toUtf8());
}

QStringList Pasteboard::filenames() const
{
    if (!hasType(kFilenamesPboardType))
        return {};
    return QString::fromUtf8(data(kFilenamesPboardType)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString Pasteboard::mimeTypeFor(const QString& type)
{
    return kMimePrefix + type;
}

QMimeData* Pasteboard::toMimeData() const
{
    auto* mime = new QMimeData;
    for (const auto& [type, bytes] : m_items) {
        if (type == kFilenamesPboardType) {
            QList<QUrl> urls;
            for (const auto& p : filenames())
                urls.append(QUrl::fromLocalFile(p));
            mime->setUrls(urls);
        } else {
            mime->setData(mimeTypeFor(type), bytes);
        }
    }
    return mime;
}

Pasteboard Pasteboard::fromMimeData(const QMimeData* mime)
{
    Pasteboard pb;
    if (!mime)
        return pb;
    for (const auto& format : mime->formats()) {
        // The size test drops a format that is the bare prefix, which would give an empty type
        // name.
        if (format.startsWith(kMimePrefix) && format.size() > kMimePrefix.size())
            pb.setData(format.mid(kMimePrefix.size()), mime->data(format));
    }
    // Handled after the prefixed formats, so local file URLs replace a file name entry that came
    // in as one of those.
    if (mime->hasUrls()) {
        QStringList paths;
        for (const auto& url : mime->urls())
            if (url.isLocalFile())
                paths.append(url.toLocalFile());
        if (!paths.isEmpty())
            pb.setFilenames(paths);
    }
    return pb;
}
