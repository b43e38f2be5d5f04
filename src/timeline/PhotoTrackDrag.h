#pragma once
// The photo track's own drag data: the chosen tiles of an entry ("DragViewPhotoItemPasteboard")
// and the track's chosen entries ("DragViewTemplatePhotoItemPasteboard"), each a keyed archive of
// a small dictionary of positions. Any program can offer these types and an import can shift the
// track while a drag runs, so the readers are strict: the data is only taken from a drag this
// process started, decoded with the strict unarchiver under a size cap, and its positions must
// be whole numbers, unique and inside the lists as they are at the drop.
//
// Threads: main thread (drag and drop).
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

class DraggingInfo;

namespace PhotoTrackDrag {

inline const QString kPhotoItemType = QStringLiteral("DragViewPhotoItemPasteboard");
inline const QString kTemplateItemType = QStringLiteral("DragViewTemplatePhotoItemPasteboard");
inline const QString kPhotosKey = QStringLiteral("PhotosGragInfo");
inline const QString kTemplateLocalNumKey = QStringLiteral("TemplateLocalNum");
inline const QString kTemplatePhotosKey = QStringLiteral("TemplatePhotosGragInfo");

// Largest drag data read; the positions of a whole track take a few kilobytes.
constexpr qsizetype kMaxDataSize = 1 << 20;
// Most positions one drag may name.
constexpr qsizetype kMaxPositions = 100000;

struct TileDrag {
    int templateLocalNum = -1; // the source entry's place on the track
    QList<int> positions;      // as written, not yet checked against the entry
};

// The dictionaries as the drag sources write them.
QByteArray tileDragData(const QVariantMap& info);
QByteArray templateDragData(const QVariantMap& info);

// The data of the type from the drag, when it comes from this process and decodes strictly.
std::optional<TileDrag> tileDrag(const DraggingInfo& info);
std::optional<QList<int>> templateDrag(const DraggingInfo& info);
std::optional<TileDrag> tileDragFromData(const QByteArray& data);
std::optional<QList<int>> templateDragFromData(const QByteArray& data);

// The positions sorted ascending, when every one lies in [0, count) and none repeats.
std::optional<QList<int>> sortedPositionsIn(const QList<int>& positions, qsizetype count);

} // namespace PhotoTrackDrag
