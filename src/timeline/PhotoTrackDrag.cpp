/*
 * Writes positions on the photo track as keyed archives and reads them back at a drop. A read
 * passes ownData, then rootDictionary, then wholeNumber or positionList, and a failure at any step
 * gives nullopt rather than a partial result. What comes out has the right types but is not yet
 * matched to the track, so sortedPositionsIn has to be called with the current list size before
 * the positions are used as indexes.
 */
#include "timeline/PhotoTrackDrag.h"

#include "appkit/DragTypes.h"
#include "foundation/KeyedArchiver.h"
#include "foundation/KeyedUnarchiver.h"
#include "foundation/Pasteboard.h"
#include "timeline/TimelineLog.h"

#include <algorithm>
#include <limits>

namespace PhotoTrackDrag {
namespace {

std::optional<QVariantMap> rootDictionary(const QByteArray& data)
{
    if (data.isEmpty() || data.size() > kMaxDataSize)
        return std::nullopt;
    QString error;
    const QVariant root = KeyedUnarchiver::unarchiveObjectWithData(data, &error);
    // The type must match exactly, because toMap() on another type would give an empty map instead
    // of a failure.
    if (root.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return root.toMap();
}

// Only the two integer types pass. A double, a bool or a string is refused, although QVariant
// could convert each of them to a number.
std::optional<int> wholeNumber(const QVariant& value)
{
    const int type = value.typeId();
    if (type != QMetaType::Int && type != QMetaType::LongLong)
        return std::nullopt;
    // The range is checked in 64 bits before narrowing: 2147483648 is refused here, where a plain
    // cast to int would change its value.
    const qint64 n = value.toLongLong();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(n);
}

std::optional<QList<int>> positionList(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList list = value.toList();
    // Checked before the reserve, so the size of the list in the data can't ask for more than
    // kMaxPositions places.
    if (list.size() > kMaxPositions)
        return std::nullopt;
    QList<int> positions;
    positions.reserve(list.size());
    for (const QVariant& v : list) {
        const auto n = wholeNumber(v);
        // One bad element refuses the whole list, since skipping it would move fewer items than
        // were dragged.
        if (!n)
            return std::nullopt;
        positions.append(*n);
    }
    return positions;
}

// The bytes of a type of our own: only from a drag this process started.
std::optional<QByteArray> ownData(const DraggingInfo& info, const QString& type)
{
    // The type is tested before the source, so drags of other kinds end here without a warning in
    // the log.
    if (!info.draggingPasteboard().hasType(type))
        return std::nullopt;
    if (!info.draggingSourceIsThisProcess()) {
        qCWarning(lcTimeline).noquote() << QStringLiteral("%1 from another program was refused").arg(type);
        return std::nullopt;
    }
    return info.draggingPasteboard().data(type);
}

} // namespace

QByteArray tileDragData(const QVariantMap& info)
{
    return KeyedArchiver::archivedData(info);
}

QByteArray templateDragData(const QVariantMap& info)
{
    return KeyedArchiver::archivedData(info);
}

std::optional<TileDrag> tileDragFromData(const QByteArray& data)
{
    const auto root = rootDictionary(data);
    if (!root)
        return std::nullopt;
    // A missing key gives an invalid QVariant, which wholeNumber and positionList refuse like a
    // wrong type. The entry number is not range-checked here.
    const auto num = wholeNumber(root->value(kTemplateLocalNumKey));
    const auto positions = positionList(root->value(kPhotosKey));
    if (!num || !positions)
        return std::nullopt;
    return TileDrag{*num, *positions};
}

std::optional<QList<int>> templateDragFromData(const QByteArray& data)
{
    const auto root = rootDictionary(data);
    if (!root)
        return std::nullopt;
    return positionList(root->value(kTemplatePhotosKey));
}

std::optional<TileDrag> tileDrag(const DraggingInfo& info)
{
    const auto data = ownData(info, kPhotoItemType);
    return data ? tileDragFromData(*data) : std::nullopt;
}

std::optional<QList<int>> templateDrag(const DraggingInfo& info)
{
    const auto data = ownData(info, kTemplateItemType);
    return data ? templateDragFromData(*data) : std::nullopt;
}

std::optional<QList<int>> sortedPositionsIn(const QList<int>& positions, qsizetype count)
{
    if (positions.isEmpty())
        return std::nullopt;
    QList<int> sorted = positions;
    // Sorting puts equal positions side by side, so comparing neighbours finds every repeat. With
    // count 5, {4, 1, 2} gives {1, 2, 4}, while {1, 1} and {5} give nullopt.
    std::sort(sorted.begin(), sorted.end());
    for (qsizetype k = 0; k < sorted.size(); ++k)
        if (sorted[k] < 0 || sorted[k] >= count || (k > 0 && sorted[k] == sorted[k - 1]))
            return std::nullopt;
    return sorted;
}

} // namespace PhotoTrackDrag
