#pragma once
// The drag data of a template dragged out of a gallery: a keyed archive whose root is the
// template's information dictionary as the store loaded it.
#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <optional>

class RenderController;

inline const QString kQuartzPreviewDragType = QStringLiteral("TORV_Quartz_Preview_Drag");

namespace QuartzPreviewDrag {

// Largest drag data read; a template's dictionary is a few hundred bytes.
constexpr qsizetype kMaxDataSize = 1 << 20;

// The archive of the dictionary, without the renderer's "RenderingWidth" and "RenderingHeight".
QByteArray dragDataOfInformation(const QVariantMap& information);

// What a drop target takes from the drag data. Any program can offer the type, so the data is
// read strictly: a dictionary with the string keys "QuartzType" (a known kind) and "QuartzName",
// naming a template the store really has. The answer is the store's own copy of that
// template's dictionary, never the dragged one; anything else gives nothing.
std::optional<QVariantMap> informationFromDragData(const QByteArray& data, const RenderController& store);

} // namespace QuartzPreviewDrag
