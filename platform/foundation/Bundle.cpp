/*
 * Looks up resource files by name in an ordered list of folders and keeps loaded images in a
 * cache. Folders added at run time come first, the latest in front, followed by the two built-in
 * folders and the installed one near the application; the first match wins. The added folders and
 * the cache share one mutex, held only around the access itself and not while files are searched
 * or read.
 */
#include "foundation/Bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <mutex>

namespace {

std::mutex& mutex()
{
    static std::mutex m;
    return m;
}

QStringList& extraPaths()
{
    static QStringList paths;
    return paths;
}

QHash<QString, QImage>& imageCache()
{
    static QHash<QString, QImage> cache;
    return cache;
}

// Keeps a lookup below its root folder. Whole parts are compared, so "a..b" passes while "../a"
// does not; an empty string passes because type and subfolder are optional.
bool safeComponent(const QString& s)
{
    if (s.isEmpty())
        return true;
    if (QDir::isAbsolutePath(s) || s.contains(QLatin1Char('\\')))
        return false;
    for (const auto& part : s.split(QLatin1Char('/')))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

} // namespace

QString Bundle::bundleIdentifier()
{
    return QStringLiteral("org.slideshowstudio.SlideshowStudio");
}

QStringList Bundle::resourceSearchPaths()
{
    QStringList paths;
    {
        std::lock_guard lock(mutex());
        paths = extraPaths();
    }
    paths.append(QStringLiteral(STUDIO_RESOURCE_DIR));
    paths.append(QStringLiteral(STUDIO_GENERATED_RESOURCE_DIR));
    // applicationDirPath() needs an application object, so the installed folder is left out until
    // one exists.
    if (QCoreApplication::instance())
        paths.append(QDir::cleanPath(QCoreApplication::applicationDirPath()
                                     + QStringLiteral("/../share/slideshow-studio/resources")));
    return paths;
}

QString Bundle::resourcePath()
{
    for (const auto& p : resourceSearchPaths())
        if (QFileInfo(p).isDir())
            return p;
    return {};
}

// A folder already listed keeps its place instead of moving to the front. Images cached earlier,
// misses included, stay as they are until clearImageCache().
void Bundle::addResourceSearchPath(const QString& folder)
{
    std::lock_guard lock(mutex());
    if (!extraPaths().contains(folder))
        extraPaths().prepend(folder);
}

void Bundle::removeResourceSearchPath(const QString& folder)
{
    std::lock_guard lock(mutex());
    extraPaths().removeAll(folder);
}

QString Bundle::pathForResource(const QString& name, const QString& type, const QString& subfolder)
{
    if (name.isEmpty() || !safeComponent(name) || !safeComponent(type) || !safeComponent(subfolder)
        || type.contains(QLatin1Char('/')))
        return {};
    QString file = name;
    // Both "logo" and "logo.png" with type "png" give "logo.png".
    if (!type.isEmpty() && !name.endsWith(QLatin1Char('.') + type))
        file += QLatin1Char('.') + type;
    for (const auto& root : resourceSearchPaths()) {
        const QString path = subfolder.isEmpty() ? root + QLatin1Char('/') + file
                                                 : root + QLatin1Char('/') + subfolder + QLatin1Char('/') + file;
        if (QFileInfo(path).isFile())
            return QDir::cleanPath(path);
    }
    return {};
}

QImage Bundle::imageNamed(const QString& name)
{
    {
        // Released before the search, because pathForResource() takes the same non-recursive mutex
        // through resourceSearchPaths() and would deadlock. Two threads may thus load one image at
        // once; the later insert replaces the earlier.
        std::lock_guard lock(mutex());
        auto it = imageCache().constFind(name);
        if (it != imageCache().constEnd())
            return *it;
    }
    QString path = pathForResource(name);
    if (path.isEmpty())
        path = pathForResource(name, {}, QStringLiteral("images"));
    QImage image;
    if (!path.isEmpty())
        image.load(path);
    // Missing pictures are cached too: the lookups run while drawing.
    std::lock_guard lock(mutex());
    imageCache().insert(name, image);
    return image;
}

QPixmap Bundle::pixmapNamed(const QString& name)
{
    const QImage image = imageNamed(name);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

void Bundle::clearImageCache()
{
    std::lock_guard lock(mutex());
    imageCache().clear();
}
