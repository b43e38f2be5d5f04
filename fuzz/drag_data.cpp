// libFuzzer target: drag data as any program may offer it. The input is split into the parts a
// drag carries (a template drag's archive, a URI list, a type of any name with its bytes); the
// pasteboard decodes them and the gallery's drop side reads the template drag against the
// shipped templates. Nothing may crash, and a template is only ever the store's own.
#include "foundation/Pasteboard.h"
#include "render/RenderController.h"
#include "render/gallery/QuartzPreviewDrag.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QMimeData>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const RenderController& store()
{
    static const RenderController shipped(QStringList{QStringLiteral(STUDIO_FUZZ_RESOURCE_DIR)});
    return shipped;
}

// Parts are separated by the four bytes "\n--\n".
QList<QByteArray> parts(const QByteArray& bytes)
{
    QList<QByteArray> out;
    qsizetype from = 0;
    while (out.size() < 3) {
        const qsizetype at = bytes.indexOf("\n--\n", from);
        if (at < 0)
            break;
        out << bytes.mid(from, at - from);
        from = at + 4;
    }
    out << bytes.mid(from);
    while (out.size() < 4)
        out << QByteArray();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // What the galleries put on a drag reads back as the same template.
    const QVariantMap first = store().informationOfQuartzType(1, 0);
    const auto back = QuartzPreviewDrag::informationFromDragData(QuartzPreviewDrag::dragDataOfInformation(first),
                                                                 store());
    if (first.isEmpty() || !back
        || back->value(QStringLiteral("QuartzName")) != first.value(QStringLiteral("QuartzName")))
        __builtin_trap(); // the shipped templates did not load
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QList<QByteArray> p = parts(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    QMimeData mime;
    mime.setData(Pasteboard::mimeTypeFor(kQuartzPreviewDragType), p[0]);
    mime.setData(QStringLiteral("text/uri-list"), p[1]);
    if (!p[2].isEmpty())
        mime.setData(QString::fromUtf8(p[2]), p[3]);

    const Pasteboard pb = Pasteboard::fromMimeData(&mime);
    pb.types();
    pb.filenames();
    pb.availableTypeFromArray({kQuartzPreviewDragType, kFilenamesPboardType});
    const QByteArray drag = pb.data(kQuartzPreviewDragType);
    for (const QByteArray& candidate : {drag, p[0], p[3]}) {
        const std::optional<QVariantMap> info = QuartzPreviewDrag::informationFromDragData(candidate, store());
        if (info && !store().quartzItemWithInformation(*info))
            __builtin_trap(); // only templates the store has
    }
    return 0;
}
