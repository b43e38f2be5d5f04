/*
 * Builds the surroundings in which frame rendering can be tested without real templates or video
 * files. `TemplateTree` writes a folder tree of small JSON compositions with their property lists
 * and thumbnails, then opens a `RenderController` on it. `ScopedClipFactory` replaces the source
 * of clip stills with one that paints the requested time as a colour and records it in a shared
 * script. The drawing helpers turn the resulting picture into a bitmap, and `pixelAt` reads it
 * from the bottom-left corner. A test can thus tell from a pixel which clip time was drawn.
 */
#include "FrameRenderFixtures.h"

#include "foundation/PropertyList.h"
#include "picture/CIContext.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace rendertest {

namespace {

const QByteArray kMotionComposition = R"({"format": "composer/1", "inputs": {"Time": {"type": "number"}}})";

// ImageB lies over ImageA and its opacity follows Time, from 0 at the start to 1 at the end.
// BackgroundImage is declared as an input, but no layer draws it.
const QByteArray kTransitionComposition = R"({"format": "composer/1", "inputs": {
    "Time": {"type": "number"}, "BackgroundImage": {"type": "image"},
    "ImageA": {"type": "image"}, "ImageB": {"type": "image"}},
    "layers": [{"type": "image", "source": {"input": "ImageA"}},
               {"type": "image", "source": {"input": "ImageB"},
                "opacity": {"key": "Time", "frames": [[0, 0], [1, 1]]}}]})";

// The period of 3 and the range from -1 to 4 match the index composition written for `kSlideshow`;
// a change to one needs the same change in the other.
const QByteArray kSlideshowComposition = R"({"format": "composer/1", "inputs": {
    "Time": {"type": "number"}, "BackgroundImage": {"type": "image"}, "Images": {"type": "array"}},
    "layers": [{"type": "image", "source": {"input": "BackgroundImage"}},
               {"type": "replicator", "array": "Images", "period": 3, "from": -1, "to": 4,
                "layers": [{"type": "image", "source": {"item": "Image"}, "fit": "fill"}]}]})";

// The numbers are placed between two pieces of JSON, and the final braces close the output, the
// outputs and the document.
QByteArray indexComposition(double from, double to)
{
    return QByteArray(R"({"format": "composer/1", "inputs": {"Time": {"type": "number"}, "Count": {"type": "number"}},
        "outputs": {"Indexs": {"type": "visibleIndexes", "period": 3, "from": )")
           + QByteArray::number(from) + R"(, "to": )" + QByteArray::number(to) + "}}}";
}

// The text fades in from Time 0 to 0.25. FontName, MoveIn, MoveOut, X and Y are inputs that no
// layer reads, so they do not change the drawn picture.
const QByteArray kTextComposition = R"({"format": "composer/1", "inputs": {
    "Time": {"type": "number"}, "Content": {"type": "string"}, "FontName": {"type": "string"},
    "FontSize": {"type": "number"}, "FontColor": {"type": "color"}, "MoveIn": {"type": "number"},
    "MoveOut": {"type": "number"}, "X": {"type": "number"}, "Y": {"type": "number"}},
    "layers": [{"type": "text", "text": {"input": "Content"}, "fontSize": {"input": "FontSize"},
                "color": {"input": "FontColor"},
                "opacity": {"key": "Time", "frames": [[0, 0], [0.25, 1]]}}]})";

// The parent folder is created first because opening a file does not create it. A failed open is
// silent and shows only later, as a missing file.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
}

// Shares the script with the test, which can read the requested times even after the renderer has
// dropped the clip.
class ScriptedClip : public ClipStillSource {
public:
    explicit ScriptedClip(std::shared_ptr<ClipScript> script) : m_script(std::move(script)) {}
    double videoLength() override { return m_script->length; }
    CIImage sourceImageAtTime(float seconds) override { return frame(seconds); }
    CIImage previewImageAtTime(float seconds) override { return frame(seconds); }

private:
    CIImage frame(float seconds)
    {
        {
            // The lock covers just the list of times, so frames can be asked for from several
            // threads. The image is painted outside it, and the script's width and height must not
            // change meanwhile.
            std::lock_guard<std::mutex> lock(m_script->mutex);
            m_script->times.push_back(seconds);
        }
        QImage img(m_script->width, m_script->height, QImage::Format_RGB32);
        img.fill(QColor(clipRed(seconds), 0, 200));
        return CIImage::imageWithQImage(img);
    }
    std::shared_ptr<ClipScript> m_script;
};

} // namespace

// Maps a time to a red value in steps of 0.1 s: 2.5 s gives 25. Times below 0 give 0 and those
// from 25.5 s on give 255, so later times cannot be told apart.
int clipRed(double t)
{
    return int(std::lround(std::clamp(t, 0.0, 25.5) * 10));
}

TemplateTree::TemplateTree()
{
    add(QStringLiteral("Template/Motions/Pan"), kMotion, QStringLiteral("QuartzType_Motion"), kMotionComposition);
    add(QStringLiteral("Template/Transitions/Fade"), kTransition, QStringLiteral("QuartzType_Transition"),
        kTransitionComposition);
    // The four slideshows draw with the same composition and differ in their index: a range of -1
    // to 4, no index file at all, 1000 to 1001, and -100000 to 100000.
    add(QStringLiteral("Template/Slideshows/Show"), kSlideshow, QStringLiteral("QuartzType_Slideshow"),
        kSlideshowComposition, QStringLiteral("Show Index.qtz"), indexComposition(-1, 4));
    add(QStringLiteral("Template/Slideshows/Blind"), kSlideshowNoIndex, QStringLiteral("QuartzType_Slideshow"),
        kSlideshowComposition);
    add(QStringLiteral("Template/Slideshows/Hidden"), kSlideshowHidden, QStringLiteral("QuartzType_Slideshow"),
        kSlideshowComposition, QStringLiteral("Hidden Index.qtz"), indexComposition(1000, 1001));
    add(QStringLiteral("Template/Slideshows/All"), kSlideshowAll, QStringLiteral("QuartzType_Slideshow"),
        kSlideshowComposition, QStringLiteral("All Index.qtz"), indexComposition(-100000, 100000));
    add(QStringLiteral("Template/Texts/Words"), kText, QStringLiteral("QuartzType_Text"), kTextComposition);
    // Every kind folder exists, so nothing is taken from the program's own resources.
    QDir(m_root.path()).mkpath(QStringLiteral("Template/Subtitles"));
    // The store is created last, when all folders and files are in place.
    m_store = std::make_unique<RenderController>(QStringList{m_root.path()});
}

void TemplateTree::add(const QString& kindFolder, const QString& name, const QString& type,
                       const QByteArray& composition, const QString& indexName, const QByteArray& index)
{
    const QDir dir(QDir(m_root.path()).filePath(kindFolder));
    QVariantMap plist{{QStringLiteral("QuartzName"), name},
                      {QStringLiteral("QuartzType"), type},
                      {QStringLiteral("BestDuration"), 3.0},
                      {QStringLiteral("ThumbnailName"), QStringLiteral("thumb.png")}};
    QImage thumb(8, 7, QImage::Format_RGB32);
    thumb.fill(Qt::darkGray);
    QDir().mkpath(dir.path());
    thumb.save(dir.filePath(QStringLiteral("thumb.png")));
    // Without an index name the property list gets no QuartzIndex entry and no index file is
    // written.
    if (!indexName.isEmpty()) {
        plist.insert(QStringLiteral("QuartzIndex"), indexName);
        writeFile(dir.filePath(indexName), index);
    }
    writeFile(dir.filePath(name), composition);
    // The list is named after the part before the first dot, so a composition "Show.qtz" gets
    // "Show.plist" beside it.
    PropertyList::writeFile(plist, dir.filePath(name.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".plist")),
                            PropertyList::Format::Xml);
}

QString TemplateTree::writePicture(const QString& name, const QImage& image) const
{
    // Pictures go into a folder of their own, apart from the template tree the store is opened on.
    // `save` picks the format from the extension in `name`.
    const QString path = QDir(m_files.path()).filePath(name);
    image.save(path);
    return path;
}

QString TemplateTree::writeSolid(const QString& name, int width, int height, const QColor& color) const
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(color);
    return writePicture(name, img);
}

ScopedClipFactory::ScopedClipFactory(std::shared_ptr<ClipScript> script)
{
    // The lambda holds its own reference to the script, which therefore lives as long as the
    // factory. The path is ignored, so every clip opened meanwhile follows the same script.
    m_previous = ClipStillSource::setFactory([script](const QString&) -> std::unique_ptr<ClipStillSource> {
        return std::make_unique<ScriptedClip>(script);
    });
}

// Puts back the factory found at construction, so nested objects must be destroyed in reverse
// order.
ScopedClipFactory::~ScopedClipFactory()
{
    ClipStillSource::setFactory(m_previous);
}

// The rectangle starts at the origin and sets the bitmap's size, whatever the extent of the
// picture.
QImage draw(const CIImage& picture, int width, int height)
{
    CIContext context;
    return context.createQImage(picture, CIRect(0, 0, width, height));
}

QImage draw(const CIImage& picture)
{
    CIContext context;
    return context.createQImage(picture);
}

QColor pixelAt(const QImage& bitmap, int x, int y)
{
    // Bitmap rows count from the top, so in a height of 180 y = 0 reads row 179.
    return bitmap.pixelColor(x, bitmap.height() - 1 - y);
}

} // namespace rendertest
