/*
 * Turns a template's dictionary into drag data and drag data back into a template. Going out, the
 * dictionary is archived without the two size keys; coming in, just its kind and name are used, to
 * look the template up in the store, so other dragged values have no effect.
 */
#include "render/gallery/QuartzPreviewDrag.h"

#include "foundation/KeyedArchiver.h"
#include "foundation/KeyedUnarchiver.h"
#include "render/RenderController.h"
#include "render/TemplateResources.h"

namespace QuartzPreviewDrag {

QByteArray dragDataOfInformation(const QVariantMap& information)
{
    QVariantMap info = information;
    info.remove(QStringLiteral("RenderingWidth"));
    info.remove(QStringLiteral("RenderingHeight"));
    return KeyedArchiver::archivedData(info);
}

std::optional<QVariantMap> informationFromDragData(const QByteArray& data, const RenderController& store)
{
    if (data.isEmpty() || data.size() > kMaxDataSize)
        return std::nullopt;
    const QVariant root = KeyedUnarchiver::unarchiveObjectWithData(data);
    if (root.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap info = root.toMap();
    const QVariant kind = info.value(QStringLiteral("QuartzType"));
    const QVariant name = info.value(QStringLiteral("QuartzName"));
    // The types are tested before the values are read, because toString would turn a number into a
    // string and let it through.
    if (kind.typeId() != QMetaType::QString || name.typeId() != QMetaType::QString)
        return std::nullopt;
    const int type = TemplateResources::typeOfKindString(kind.toString());
    if (type < 0 || name.toString().isEmpty())
        return std::nullopt;
    // By exact name: the "Custom.qtz" stand-in for the last motion is no template of its own.
    return store.informationOfQuartzType(type, name.toString());
}

} // namespace QuartzPreviewDrag
