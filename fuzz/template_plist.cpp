// libFuzzer target: any bytes as a template's property list, loaded by the template store as a
// template of one kind (the first byte picks it) beside a composition of every port kind, then
// read as the store's callers read it: the information, the renderers it asks for, a frame.
#include "render/RenderController.h"
#include "render/TemplateResources.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The position is the kind number handed to the store, and the text is the folder name. The loops
// to 5 and the "% 5" on the first byte rely on this length.
const char* const kKinds[5] = {"Slideshows", "Motions", "Subtitles", "Transitions", "Texts"};

// Named "F.qtz" and "F Index.qtz" beside the property list; the seeds name them.
const QByteArray kComposition = R"({"format": "composer/1",
  "inputs": {"Time": {"type": "number"}, "FromInfo": {"type": "dictionary", "default": {"X": 0, "Y": 0, "Zoom": 1}},
             "ToInfo": {"type": "dictionary"}, "MaskInfo": {"type": "dictionary"}, "Images": {"type": "array"},
             "ImageA": {"type": "image"}, "Count": {"type": "number"}},
  "outputs": {"Indexs": {"type": "visibleIndexes", "period": 1, "from": 0, "to": 2}},
  "layers": [{"type": "solid", "color": "#202020"},
             {"type": "image", "source": {"input": "ImageA"}, "fit": "fill", "zoom": {"input": "FromInfo.Zoom"},
              "focusX": {"input": "FromInfo.X"}, "focusY": {"input": "ToInfo.Y"},
              "frame": [{"input": "MaskInfo.X"}, {"input": "MaskInfo.Y"}, {"input": "MaskInfo.Width"}, 1],
              "shadow": {"x": {"input": "ToInfo.X"}, "y": {"input": "ToInfo.Zoom"}}},
             {"type": "gradient", "kind": "radial", "radius": {"input": "FromInfo.Zoom"},
              "fromX": {"input": "ToInfo.X"}, "stops": [[0, "#00000000"], [1, "#000000"]]}]})";

// A temporary resource tree with one template folder per kind, each holding both compositions. The
// compositions are written once; only T.plist changes from input to input. QTemporaryDir deletes
// the tree when the object is destroyed.
struct Folder {
    QTemporaryDir root;
    QString dirOf(int kind) const
    {
        // Kind 2, for example, gives "Template/Subtitles/f" under the root.
        return QDir(root.path()).filePath(QStringLiteral("Template/%1/f").arg(QLatin1String(kKinds[kind])));
    }
    Folder()
    {
        for (int kind = 0; kind < 5; ++kind) {
            QDir().mkpath(dirOf(kind));
            for (const char* name : {"F.qtz", "F Index.qtz"}) {
                QFile f(QDir(dirOf(kind)).filePath(QLatin1String(name)));
                if (f.open(QIODevice::WriteOnly))
                    f.write(kComposition);
            }
        }
    }
};

Folder& folder()
{
    // Built on first use and shared by all inputs, which saves making the folders and compositions
    // again on each run.
    static Folder f;
    return f;
}

void write(const QString& path, const QByteArray& bytes)
{
    // The file is closed when f goes out of scope, so the bytes are on disk before the store is
    // built.
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// Walks nested maps and lists and traps on a NaN or infinity at any depth. Only values held as
// double are tested; other types pass.
void checkNumbers(const QVariant& v)
{
    if (v.typeId() == QMetaType::Double && !std::isfinite(v.toDouble()))
        __builtin_trap(); // the store lets no non-finite number through
    if (v.typeId() == QMetaType::QVariantMap)
        for (const QVariant& e : v.toMap())
            checkNumbers(e);
    if (v.typeId() == QMetaType::QVariantList)
        for (const QVariant& e : v.toList())
            checkNumbers(e);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Must come before the application object is built, because Qt picks its platform plugin then.
    // "offscreen" lets the target run without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString&) {}); // skips are logged at every input
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // A first byte of 7 gives 7 % 5 = 2, so the rest is loaded as a subtitle template.
    const int kind = data[0] % 5;
    const QByteArray plist(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    Folder& f = folder();
    // An earlier input may have used another kind, so T.plist is removed from all five folders.
    // Otherwise the store would also find a stale template and the result would depend on the
    // order of inputs.
    for (int k = 0; k < 5; ++k)
        QFile::remove(QDir(f.dirOf(k)).filePath(QStringLiteral("T.plist")));
    write(QDir(f.dirOf(kind)).filePath(QStringLiteral("T.plist")), plist);

    // A new store for each input, made after the write, so no template loaded for an earlier input
    // is carried over.
    const RenderController store(QStringList{f.root.path()});
    for (const auto& item : store.quartzItemsOfQuartzType(kind)) {
        QVariantMap info = item->dicInformation();
        checkNumbers(info);
        // The finite test is needed beside the sign test, since NaN < 0 is false and would slip
        // through.
        if (!std::isfinite(item->dBestDuration()) || item->dBestDuration() < 0)
            __builtin_trap();
        store.thumbnailWithInformation(info);
        store.informationOfQuartzType(kind, item->strQuartzName());
        // Replaces any size the property list gave, so the input cannot ask for a huge frame.
        info.insert(QStringLiteral("RenderingWidth"), 24);
        info.insert(QStringLiteral("RenderingHeight"), 18);
        // Without default arguments this is an empty map, and the three ports below are then set
        // to invalid values.
        const QVariantMap arguments = info.value(QStringLiteral("DefaultArguments")).toMap();
        if (auto r = store.renderWithInformation(info)) {
            for (const char* port : {"FromInfo", "ToInfo", "MaskInfo"})
                r->setValue(arguments.value(QLatin1String(port)), QLatin1String(port));
            r->setValue(0.5, QStringLiteral("Time"));
            r->renderAtTime(0.5);
        }
        // Each item is offered to every kind of renderer, whatever its own kind, and an empty
        // result is simply skipped.
        if (auto r = store.slideshowRendererWithInformation(info))
            r->snapshotCIImageAtTime(1.0);
        if (auto r = store.transitionRenderWithInformation(info))
            r->snapshotCIImageAtTime(0.5);
        if (auto r = store.indexsRenderWithInformation(info))
            r->renderAtTime(0.5);
        QSizeF motionSize;
        store.motionItemWithInformation(info, &motionSize);
    }
    return 0;
}
