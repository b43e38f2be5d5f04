/*
 * Lists the existing resource folders and translates template kinds between their number, their
 * folder and their kind string. The folder names are relative and meant to be joined to a root. A
 * new kind needs its enum value, a case in both switches and a higher kTypeCount, or the lookups
 * miss it.
 */
#include "render/TemplateResources.h"

#include "foundation/Bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace TemplateResources {

QStringList resourceRoots()
{
    QStringList roots;
    // The first mention of a folder wins, which keeps the search order. Duplicates are found by
    // comparing the path text.
    for (const QString& folder : Bundle::resourceSearchPaths())
        if (QFileInfo(folder).isDir() && !roots.contains(folder))
            roots << folder;
    return roots;
}

QString folderOfType(int type)
{
    switch (type) {
    case Slideshow:
        return QStringLiteral("Template/Slideshows");
    case Motion:
        return QStringLiteral("Template/Motions");
    case Subtitle:
        return QStringLiteral("Template/Subtitles");
    case Transition:
        return QStringLiteral("Template/Transitions");
    case Text:
        return QStringLiteral("Template/Texts");
    default:
        return {};
    }
}

QString kindStringOfType(int type)
{
    switch (type) {
    case Slideshow:
        return QStringLiteral("QuartzType_Slideshow");
    case Motion:
        return QStringLiteral("QuartzType_Motion");
    case Subtitle:
        return QStringLiteral("QuartzType_Subtitle");
    case Transition:
        return QStringLiteral("QuartzType_Transition");
    case Text:
        return QStringLiteral("QuartzType_Text");
    default:
        return {};
    }
}

int typeOfKindString(const QString& kind)
{
    // Searches through kindStringOfType(), so the two directions cannot disagree:
    // "QuartzType_Subtitle" matches at 2. An empty kind gives -1 as long as each number below
    // kTypeCount has a string.
    for (int t = 0; t < kTypeCount; ++t)
        if (kind == kindStringOfType(t))
            return t;
    return -1;
}

} // namespace TemplateResources
