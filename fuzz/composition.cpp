// libFuzzer target: any bytes as a composition. A load either fails with a reason or gives a
// composition that renders at small sizes, with pictures and lists on its ports, in bounded time
// and memory whatever numbers it holds.
#include "composer/QCComposition.h"
#include "composer/QCRenderer.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QVariantList>
#include <QVariantMap>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QImage picture(QSize size, QColor colour)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(colour);
    return img;
}

// Fills every port with a value of its type, so pictures, dictionaries and replicators draw.
void fillPorts(QCRenderer& r, const QCComposition& c)
{
    const QImage photo = picture(QSize(12, 9), QColor(200, 40, 40, 255));
    QVariantList items;
    for (int i = 0; i < 6; ++i)
        items << QVariantMap{{QStringLiteral("Image"), photo}, {QStringLiteral("X"), 0.1 * i}};
    for (const composer::InputPort& port : c.document().inputs) {
        switch (port.type) {
        case composer::InputPort::Type::Image:
            r.setValue(photo, port.name);
            break;
        case composer::InputPort::Type::Array:
            r.setValue(items, port.name);
            break;
        case composer::InputPort::Type::String:
            r.setValue(QStringLiteral("Title"), port.name);
            break;
        default:
            break;
        }
    }
}

} // namespace

// Text drawing loads fontconfig's configuration once for the life of the process; fontconfig never
// frees it, so the leak check at exit would report it after every run.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const auto composition = QCComposition::compositionWithData(bytes, QString(), &error);
    if (!composition) {
        if (error.isEmpty())
            __builtin_trap(); // every failure must say why
        return 0;
    }
    for (const QSize size : {QSize(24, 18), QSize(7, 5)}) {
        QCRenderer r(size, composition);
        fillPorts(r, *composition);
        for (const double time : {0.0, 0.5, 2.5}) {
            r.setValue(time, QStringLiteral("Time"));
            r.renderAtTime(time);
        }
        for (const QString& key : composition->outputKeys())
            r.valueForOutputKey(key);
        if (r.snapshotImage().size() != size)
            __builtin_trap();
    }
    return 0;
}
