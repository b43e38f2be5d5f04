// template-tool <source resources> <generated resources>
//
// Draws the gallery's sample pictures ("MotionImage.png", "TransitionImageA.png",
// "TransitionImageB.png", "Preview<i>.jpg" for every index below the largest "BestCount") and
// renders each template's thumbnail from its own composition, into the generated resources
// folder at the template's relative place.
#include "SamplePictures.h"

#include "foundation/PropertyList.h"
#include "composer/QCComposition.h"
#include "composer/QCRenderer.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cstdio>

namespace {

const QSize kSampleSize(800, 600);
const QSize kThumbnailSize(200, 150);

bool save(const QImage& img, const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString tmp = path + QStringLiteral(".part");
    const char* format = path.endsWith(QLatin1String(".jpg")) ? "JPG" : "PNG";
    if (!img.save(tmp, format, 90) || (QFile::exists(path) && !QFile::remove(path)) || !QFile::rename(tmp, path)) {
        QFile::remove(tmp);
        std::fprintf(stderr, "template-tool: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

struct Samples {
    QImage motion, transitionA, transitionB;
    QList<QImage> previews;
};

QImage thumbnail(int kind, const QVariantMap& info, const std::shared_ptr<const QCComposition>& comp,
                 const Samples& samples)
{
    QCRenderer r(kThumbnailSize, comp);
    double time = 0.5;
    if (kind == 0) {
        QVariantList images;
        const int count = info.value(QStringLiteral("BestCount")).toInt();
        for (int i = 0; i < count && i < samples.previews.size(); ++i)
            images << QVariantMap{{QStringLiteral("Image"), samples.previews[i]}};
        r.setValue(images, QStringLiteral("Images"));
        time = info.value(QStringLiteral("BestDuration")).toDouble() * 0.4;
    } else if (kind == 1) {
        r.setValue(samples.motion, QStringLiteral("Image"));
        const QVariantMap args = info.value(QStringLiteral("DefaultArguments")).toMap();
        for (auto it = args.begin(); it != args.end(); ++it)
            r.setValue(*it, it.key());
        time = 0.6;
    } else if (kind == 3) {
        r.setValue(samples.transitionA, QStringLiteral("ImageA"));
        r.setValue(samples.transitionB, QStringLiteral("ImageB"));
        time = 0.45;
    } else {
        // Large enough to read in a gallery cell.
        r.setValue(56, QStringLiteral("FontSize"));
    }
    r.setValue(time, QStringLiteral("Time"));
    r.renderAtTime(0);
    QImage out = r.snapshotImage();
    if (kind == 2 || kind == 4) {
        QImage backdrop = SamplePictures::textBackdrop(kThumbnailSize);
        QPainter p(&backdrop);
        p.drawImage(0, 0, out);
        out = backdrop;
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: template-tool <source resources> <generated resources>\n");
        return 2;
    }
    const QDir source(QString::fromLocal8Bit(argv[1]));
    const QDir output(QString::fromLocal8Bit(argv[2]));
    const QStringList kinds{QStringLiteral("Template/Slideshows"), QStringLiteral("Template/Motions"),
                            QStringLiteral("Template/Subtitles"), QStringLiteral("Template/Transitions"),
                            QStringLiteral("Template/Texts")};

    struct Entry {
        int kind;
        QString relative;
        QVariantMap info;
    };
    QList<Entry> entries;
    int largestBestCount = 0;
    for (int kind = 0; kind < kinds.size(); ++kind) {
        QStringList lists;
        QDirIterator it(source.filePath(kinds[kind]), {QStringLiteral("*.plist")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            lists << source.relativeFilePath(it.next());
        std::sort(lists.begin(), lists.end());
        for (const QString& rel : lists) {
            QString error;
            const QVariant plist = PropertyList::readFile(source.filePath(rel), &error);
            if (plist.typeId() != QMetaType::QVariantMap) {
                std::fprintf(stderr, "template-tool: %s: %s\n", qPrintable(rel), qPrintable(error));
                return 1;
            }
            entries.push_back({kind, rel, plist.toMap()});
            if (kind == 0)
                largestBestCount = std::max(largestBestCount, plist.toMap().value(QStringLiteral("BestCount")).toInt());
        }
    }

    Samples samples;
    samples.motion = SamplePictures::scene(kSampleSize, 200, QString());
    samples.transitionA = SamplePictures::scene(kSampleSize, 215, QStringLiteral("A"));
    samples.transitionB = SamplePictures::scene(kSampleSize, 25, QStringLiteral("B"));
    bool ok = save(samples.motion, output.filePath(QStringLiteral("MotionImage.png")))
              && save(samples.transitionA, output.filePath(QStringLiteral("TransitionImageA.png")))
              && save(samples.transitionB, output.filePath(QStringLiteral("TransitionImageB.png")));
    for (int i = 0; i < largestBestCount; ++i) {
        const QImage preview = SamplePictures::scene(kSampleSize, (i * 47 + 10) % 360, QString::number(i + 1));
        samples.previews << preview;
        ok = save(preview, output.filePath(QStringLiteral("Preview%1.jpg").arg(i))) && ok;
    }

    for (const Entry& e : entries) {
        const QString folder = QFileInfo(source.filePath(e.relative)).absolutePath();
        const QString name = e.info.value(QStringLiteral("QuartzName")).toString();
        const QString thumb = e.info.value(QStringLiteral("ThumbnailName")).toString();
        QString error;
        auto comp = QCComposition::compositionWithFile(QDir(folder).filePath(name), &error);
        if (!comp || thumb.isEmpty() || thumb.contains(QLatin1Char('/'))) {
            std::fprintf(stderr, "template-tool: %s: no thumbnail made: %s\n", qPrintable(e.relative),
                         qPrintable(error.isEmpty() ? QStringLiteral("no usable \"ThumbnailName\"") : error));
            ok = false;
            continue;
        }
        const QString outFolder = output.filePath(QFileInfo(e.relative).path());
        ok = save(thumbnail(e.kind, e.info, comp, samples), QDir(outFolder).filePath(thumb)) && ok;
    }
    return ok ? 0 : 1;
}
