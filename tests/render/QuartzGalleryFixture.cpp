/*
 * Writes a template folder to disk and opens a RenderController on it. The constructor lays down
 * the templates through add, then the sample pictures, then makes the folder known to Bundle, and
 * creates the store last, when all it may read exists. The destructor takes the folder out of the
 * search and empties the image cache, so later tests don't get these pictures.
 */
#include "QuartzGalleryFixture.h"

#include "LogCapture.h"

#include "foundation/Bundle.h"
#include "foundation/PropertyList.h"
#include "render/TemplateResources.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace gallerytest {

namespace {

// Every port a gallery sets, so the tests can read back what the hover gave the renderer.
const QByteArray kComposition = R"({"format": "composer/1", "background": "#202020",
    "inputs": {"Time": {"type": "number"}, "Images": {"type": "array"}, "Image": {"type": "image"},
               "ImageA": {"type": "image"}, "ImageB": {"type": "image"},
               "FromInfo": {"type": "dictionary"}, "ToInfo": {"type": "dictionary"},
               "MaskInfo": {"type": "dictionary"}},
    "layers": [{"type": "solid", "color": "#3366cc", "frame": [0.1, 0.1, 0.8, 0.8],
                "opacity": {"key": "Time", "frames": [[0, 0.3], [1, 1]]}}]})";

// Only the starting zoom differs between motions, so FromInfo tells which motion's arguments
// arrived.
QVariantMap motionArguments(double fromZoom)
{
    auto frame = [](double zoom) { return QVariantMap{{"X", 0.0}, {"Y", 0.0}, {"Zoom", zoom}}; };
    return {{"DefaultArguments",
             QVariantMap{{"FromInfo", frame(fromZoom)},
                         {"ToInfo", frame(1.0)},
                         {"MaskInfo", QVariantMap{{"X", 0.0}, {"Y", 0.0}, {"Width", 1.0}, {"Height", 1.0}}}}}};
}

} // namespace

QColor GalleryTree::previewColor(int i)
{
    static const QColor colors[] = {QColor(220, 30, 30), QColor(30, 200, 30), QColor(30, 30, 220),
                                    QColor(220, 220, 30)};
    // Colours repeat after four, so 5 gives the same as 1; i must not be negative.
    return colors[i % 4];
}

GalleryTree::GalleryTree()
{
    // EXPECT rather than ASSERT throughout the constructor: ASSERT returns from the function,
    // which GoogleTest does not allow in a constructor.
    EXPECT_TRUE(m_dir.isValid());
    add("Template/Slideshows/01 Show", "Show.qtz", "QuartzType_Slideshow",
        {{"BestCount", 4}, {"BestDuration", 4.0}, {"NormalDuration", 2.0}});
    // The final false leaves out the composition file, while the plist and thumbnail are still
    // written.
    add("Template/Slideshows/02 Missing", "Missing.qtz", "QuartzType_Slideshow",
        {{"BestCount", 2}, {"BestDuration", 5.0}}, false);
    add("Template/Motions/01 Zoom In", "ZoomIn.qtz", "QuartzType_Motion", motionArguments(0.6));
    add("Template/Motions/02 Pan Left", "PanLeft.qtz", "QuartzType_Motion", motionArguments(0.8));
    add("Template/Transitions/01 Fade", "Fade.qtz", "QuartzType_Transition", {{"BestDuration", 1.5}});
    for (int i = 1; i <= 7; ++i)
        add(QStringLiteral("Template/Texts/0%1 Text").arg(i), QStringLiteral("Text%1.qtz").arg(i), "QuartzType_Text");
    // An existing but empty folder: a kind without templates.
    QDir().mkpath(QDir(root()).filePath("Template/Subtitles"));

    for (int i = 0; i < 4; ++i) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(previewColor(i));
        // JPEG is lossy, so a colour read back may differ slightly from previewColor.
        EXPECT_TRUE(image.save(QDir(root()).filePath(QStringLiteral("Preview%1.jpg").arg(i)), "JPG", 95));
    }
    for (const char* name : {"MotionImage.png", "TransitionImageA.png", "TransitionImageB.png"}) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::gray);
        EXPECT_TRUE(image.save(QDir(root()).filePath(QString::fromLatin1(name))));
    }
    Bundle::addResourceSearchPath(root());
    // Drops pictures cached earlier under the same names, which would otherwise hide the ones just
    // written.
    Bundle::clearImageCache();
    const LogCapture quiet; // the slideshow without composition says so
    m_store = std::make_unique<RenderController>(QStringList{root()});
}

GalleryTree::~GalleryTree()
{
    // The folder still exists here: the store and then the temporary directory are destroyed after
    // this body.
    Bundle::removeResourceSearchPath(root());
    Bundle::clearImageCache();
}

void GalleryTree::add(const QString& kindFolder, const QString& name, const QString& type, QVariantMap extra,
                      bool withComposition)
{
    const QString dir = QDir(root()).filePath(kindFolder);
    QDir().mkpath(dir);
    // The part before the first dot, so "ZoomIn.qtz" gives ZoomIn.plist and ZoomIn.png.
    const QString base = name.section(QLatin1Char('.'), 0, 0);
    QVariantMap plist{{"QuartzName", name},
                      {"QuartzType", type},
                      {"ThumbnailName", base + ".png"},
                      {"BestDuration", 3.0}};
    // Extras go in after the defaults and replace them: the Fade transition's BestDuration becomes
    // 1.5 instead of 3.0.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        plist.insert(it.key(), it.value());
    // A failure here leaves only add; the constructor goes on with the next template.
    ASSERT_TRUE(PropertyList::writeFile(plist, QDir(dir).filePath(base + ".plist"), PropertyList::Format::Xml));
    if (withComposition) {
        QFile f(QDir(dir).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kComposition);
    }
    QImage thumb(80, 60, QImage::Format_RGB32);
    // The remainder is taken before the cast, which keeps the hue within 0 to 359 however large
    // the hash is.
    thumb.fill(QColor::fromHsv(int(qHash(name) % 360), 160, 200));
    ASSERT_TRUE(thumb.save(QDir(dir).filePath(base + ".png")));
}

QColor centreColor(const QImage& image)
{
    // A 64 x 48 picture is read at (32, 24); the image must not be empty.
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace gallerytest
