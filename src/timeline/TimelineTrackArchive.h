#pragma once
// A track's part of a saved project: its item records as one list under the track's key of the
// project dictionary. Reading is forgiving per item: a value that is not a list gives no items,
// and list members that are not records of the track's class are left out, each case with a
// log line, so one bad record does not cost the rest of the track.
#include "foundation/KeyedArchiver.h"
#include "timeline/TimelineLog.h"

#include <QVariantMap>
#include <memory>
#include <vector>

namespace TimelineTrackArchive {

template <class T>
void saveItems(QVariantMap& dictionary, const QString& key, const std::vector<std::shared_ptr<T>>& items)
{
    QVariantList list;
    for (const auto& item : items)
        list.append(archiveObjectValue(item));
    dictionary.insert(key, list);
}

// The records of class T under the key; none when the key is absent. `track` names the track
// and `records` its records in the log lines ("the photo track", "photo-track entries").
template <class T>
std::vector<std::shared_ptr<T>> readItems(const QVariantMap& dictionary, const QString& key, const char* track,
                                          const char* records)
{
    std::vector<std::shared_ptr<T>> items;
    const QVariant value = dictionary.value(key);
    if (!value.isValid())
        return items;
    if (value.typeId() != QMetaType::QVariantList) {
        qCWarning(lcTimeline).noquote() << QStringLiteral("readAllDateFromDic: \"%1\" is not a list; %2 stays empty")
                                               .arg(key, QLatin1String(track));
        return items;
    }
    int refused = 0;
    for (const QVariant& v : value.toList()) {
        if (auto item = archiveObjectFromValue<T>(v))
            items.push_back(std::move(item));
        else
            ++refused;
    }
    if (refused > 0)
        qCWarning(lcTimeline).noquote() << QStringLiteral(
                                               "readAllDateFromDic: %1 stored values are not %2 and were left out")
                                               .arg(refused)
                                               .arg(QLatin1String(records));
    return items;
}

} // namespace TimelineTrackArchive
