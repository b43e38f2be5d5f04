#pragma once
// The application's resources: the source resources folder, the build's generated one and,
// for an installed program, <exe dir>/../share/slideshow-studio/resources.
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

class Bundle {
public:
    // Organisation-qualified, one constant.
    static QString bundleIdentifier();

    // The first folder that exists among the search folders.
    static QString resourcePath();
    // Every folder searched, in order.
    static QStringList resourceSearchPaths();
    // Tests may add a folder searched before the others.
    static void addResourceSearchPath(const QString& folder);
    static void removeResourceSearchPath(const QString& folder);

    // "name.type" (or "name" when type is empty, or when name already ends in ".type") in
    // subfolder of a resource folder; empty when no folder holds it. Names with ".." or an
    // absolute path are refused.
    static QString pathForResource(const QString& name, const QString& type = {}, const QString& subfolder = {});

    // A picture by file name ("Play.png"), searched at the top of the resource folders and in
    // "images". Cached; a null image when it is missing or unreadable.
    static QImage imageNamed(const QString& name);
    static QPixmap pixmapNamed(const QString& name);
    static void clearImageCache();
};
