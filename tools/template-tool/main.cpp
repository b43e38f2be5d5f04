// template-tool <source resources> <generated resources>
//
// Draws the gallery's sample pictures ("MotionImage.png", "TransitionImageA.png",
// "TransitionImageB.png", "Preview<i>.jpg" for every index below the largest "BestCount") and
// renders each template's thumbnail from its own composition, into the generated resources
// folder at the template's relative place. A thumbnail shows what its template does: the
// moments its property list names in "ThumbnailTimes" (a text's way in as a trail of ghosts,
// or, with "ThumbnailSweep", time running across the picture), a motion's start and end frames.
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
#include <cmath>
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
    // What a slideshow's background shows in its thumbnail, in place of plain black.
    QImage backdrop;
    QList<QImage> previews;
};

// The moments a thumbnail shows, as values of the composition's "Time" input: "ThumbnailTimes"
// in the property list, else one moment that suits the kind.
QList<double> thumbnailTimes(int kind, const QVariantMap& info)
{
    QList<double> times;
    for (const QVariant& v : info.value(QStringLiteral("ThumbnailTimes")).toList()) {
        bool ok = false;
        const double t = v.toDouble(&ok);
        if (ok && std::isfinite(t))
            times << t;
    }
    if (times.isEmpty())
        times << (kind == 0 ? info.value(QStringLiteral("BestDuration")).toDouble() * 0.4 : 0.5);
    return times;
}

class ThumbnailMaker {
public:
    ThumbnailMaker(int kind, const QVariantMap& info, const std::shared_ptr<const QCComposition>& comp,
                   const Samples& samples)
        : m_renderer(kThumbnailSize, comp)
    {
        if (kind == 0) {
            QVariantList images;
            const int count = info.value(QStringLiteral("BestCount")).toInt();
            for (int i = 0; i < count && i < samples.previews.size(); ++i)
                images << QVariantMap{{QStringLiteral("Image"), samples.previews[i]}};
            m_renderer.setValue(images, QStringLiteral("Images"));
        } else if (kind == 1) {
            m_renderer.setValue(samples.motion, QStringLiteral("Image"));
            const QVariantMap args = info.value(QStringLiteral("DefaultArguments")).toMap();
            for (auto it = args.begin(); it != args.end(); ++it)
                m_renderer.setValue(*it, it.key());
        } else if (kind == 3) {
            m_renderer.setValue(samples.transitionA, QStringLiteral("ImageA"));
            m_renderer.setValue(samples.transitionB, QStringLiteral("ImageB"));
        } else if (kind == 4) {
            // One short word, large, so its way in spans the cell.
            m_renderer.setValue(QStringLiteral("Title"), QStringLiteral("Content"));
            m_renderer.setValue(110, QStringLiteral("FontSize"));
        } else {
            // Large enough to read in a gallery cell.
            m_renderer.setValue(56, QStringLiteral("FontSize"));
        }
        if (kind == 0 || kind == 3)
            m_renderer.setValue(samples.backdrop, QStringLiteral("BackgroundImage"));
    }

    QImage frameAt(double time)
    {
        m_renderer.setValue(time, QStringLiteral("Time"));
        m_renderer.renderAtTime(0);
        return m_renderer.snapshotImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    // Texts over a dimmed picture (an outline or a shadow shows there, as over a photo): the
    // earlier moments as fainter ghosts under the last, so the way in reads as a trail.
    QImage textTrail(const QList<double>& times, const QImage& backdrop)
    {
        QImage out = backdrop;
        QPainter p(&out);
        for (int i = 0; i < times.size(); ++i) {
            const bool last = i == times.size() - 1;
            p.setOpacity(last ? 1.0 : 0.35 + 0.4 * i / std::max<qsizetype>(1, times.size() - 1));
            p.drawImage(0, 0, frameAt(times[i]));
        }
        return out;
    }

    // Time running from the first moment at the left edge to the last at the right: a fade or a
    // dissolve shows as a ramp across the picture.
    QImage sweep(double from, double to, const QImage& backdrop)
    {
        QImage out = backdrop.isNull() ? QImage(kThumbnailSize, QImage::Format_ARGB32_Premultiplied) : backdrop;
        if (backdrop.isNull())
            out.fill(Qt::black);
        QPainter p(&out);
        const int strip = 2;
        for (int x = 0; x < kThumbnailSize.width(); x += strip) {
            const double f = (x + strip / 2.0) / kThumbnailSize.width();
            const QImage frame = frameAt(from + (to - from) * f);
            p.drawImage(QPoint(x, 0), frame, QRect(x, 0, strip, frame.height()));
        }
        return out;
    }

private:
    QCRenderer m_renderer;
};

// A motion's start and end frames over its picture, as the motion editor shows them: the picture
// dimmed outside the end frame, the start frame dashed, lines from its corners to the end frame's.
QImage motionFrames(const QVariantMap& info, const QImage& picture)
{
    const QVariantMap args = info.value(QStringLiteral("DefaultArguments")).toMap();
    const QVariantMap from = args.value(QStringLiteral("FromInfo")).toMap();
    const QVariantMap to = args.value(QStringLiteral("ToInfo")).toMap();
    const double w = kThumbnailSize.width(), h = kThumbnailSize.height();
    // Centre x, y in half picture sizes from the middle (y up), size as a share of the picture.
    auto rectOf = [&](const QVariantMap& centre, double size) {
        size = std::clamp(std::isfinite(size) ? size : 1.0, 0.05, 2.0);
        const double cx = (0.5 + centre.value(QStringLiteral("X")).toDouble() / 2) * w;
        const double cy = (0.5 - centre.value(QStringLiteral("Y")).toDouble() / 2) * h;
        return QRectF(cx - size * w / 2, cy - size * h / 2, size * w, size * h);
    };
    // The zooms are crossed: the start frame takes the end key frame's size and the other way.
    const QRectF start = rectOf(from, to.value(QStringLiteral("Zoom"), 1.0).toDouble());
    const QRectF end = rectOf(to, from.value(QStringLiteral("Zoom"), 1.0).toDouble());

    const QImage pic = picture.scaled(kThumbnailSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage out(kThumbnailSize, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::black);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(0.4);
    p.drawImage(0, 0, pic);
    p.setOpacity(1);
    p.save();
    p.setClipRect(end);
    p.drawImage(0, 0, pic);
    p.restore();

    const QRectF inner = QRectF(0, 0, w, h).adjusted(2, 2, -2, -2);
    const QRectF s = start.intersected(inner), e = end.intersected(inner);
    const QPointF sc[] = {s.topLeft(), s.topRight(), s.bottomRight(), s.bottomLeft()};
    const QPointF ec[] = {e.topLeft(), e.topRight(), e.bottomRight(), e.bottomLeft()};
    // Strokes thick enough to read when the gallery shows the thumbnail at half its size.
    p.setPen(QPen(QColor(255, 220, 90, 220), 2.2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 4; ++i) {
        const QLineF line(sc[i], ec[i]);
        if (line.length() < 8)
            continue;
        p.drawLine(line);
        // An arrowhead where the corner arrives.
        QLineF back(line.p2(), line.p1());
        back.setLength(std::min(12.0, line.length() / 2));
        for (double turn : {28.0, -28.0}) {
            QLineF head = back;
            head.setAngle(back.angle() + turn);
            p.drawLine(head);
        }
    }
    // The start frame: a light veil and a dashed edge; the end frame: a solid edge.
    p.fillRect(s, QColor(255, 255, 255, 40));
    p.setPen(QPen(QColor(255, 255, 255, 230), 2.4, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(s);
    p.setPen(QPen(QColor(255, 220, 90), 3.5));
    p.drawRect(e);
    return out;
}

QImage thumbnail(int kind, const QVariantMap& info, const std::shared_ptr<const QCComposition>& comp,
                 const Samples& samples)
{
    if (kind == 1)
        return motionFrames(info, samples.motion);
    ThumbnailMaker maker(kind, info, comp, samples);
    const QList<double> times = thumbnailTimes(kind, info);
    const bool sweep = info.value(QStringLiteral("ThumbnailSweep")).toBool() && times.size() >= 2;
    QImage backdrop;
    if (kind == 2 || kind == 4) {
        backdrop = samples.motion.scaled(kThumbnailSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter dim(&backdrop);
        dim.fillRect(backdrop.rect(), QColor(0, 0, 0, 110));
    }
    if (sweep)
        return maker.sweep(times.first(), times.last(), backdrop);
    if (!backdrop.isNull())
        return maker.textTrail(times, backdrop);
    return maker.frameAt(times.last());
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: template-tool <source resources> <generated resources>\n");
        return 2;
    }
    // Absolute, so the listing's paths stay relative to the source folder however it was named.
    const QDir source(QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath());
    const QDir output(QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath());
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
    samples.transitionB = SamplePictures::scene(kSampleSize, 25, QStringLiteral("B"), true);
    samples.backdrop = SamplePictures::backdrop(kThumbnailSize);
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
