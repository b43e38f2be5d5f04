/*
 * Loads one kind's templates from a folder tree and finds them by name. Each property list that
 * can be read and has a usable "QuartzName" becomes one item; the others are logged and skipped,
 * so one bad template does not stop the rest. Compositions are looked up beside the property list,
 * thumbnails in further folders too. The sorted path order becomes the item order, which the
 * "Custom.qtz" lookup depends on.
 */
#include "render/QuartzController.h"

#include "foundation/PropertyList.h"
#include "render/RenderLog.h"
#include "render/TemplateInformation.h"
#include "render/TemplateResources.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {

// Names in a property list must stay inside its folder.
bool isPlainFileName(const QString& name)
{
    // Both separators are refused on every platform, so a name such as "../a.qtz" or "..\a.qtz"
    // cannot lead out of the folder.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && name != QLatin1String(".") && name != QLatin1String("..");
}

double numberOf(const QVariant& v)
{
    bool ok = false;
    // Text that is no number, a missing key, a NaN and an infinity all read as 0.
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0.0;
}

} // namespace

QuartzController::QuartzController(const QString& folder, int type, const QStringList& thumbnailFolders)
    : m_enumQuartzType(type)
{
    setupQuartzWithquartzDictoryPath(folder, thumbnailFolders);
}

void QuartzController::setupQuartzWithquartzDictoryPath(const QString& folder, const QStringList& thumbnailFolders)
{
    m_mtAryQuartzItems.clear();
    const QDir root(folder);
    QStringList lists;
    // Special files and dangling links are listed too, so that skipping them is logged.
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The suffix is compared exactly, so "a.PLIST" is not picked up. Relative paths are kept
        // because the thumbnail search needs the place below the root.
        if (QFileInfo(path).suffix() == QLatin1String("plist"))
            lists << root.relativeFilePath(path);
    }
    // The platform's listing order is not fixed; a plain sort makes the loading order so.
    std::sort(lists.begin(), lists.end());

    for (const QString& relative : lists) {
        const QString path = root.filePath(relative);
        QString error;
        const QVariant plist = PropertyList::readFile(path, &error);
        if (plist.typeId() != QMetaType::QVariantMap) {
            qCWarning(lcRender, "Template property list %s cannot be read, skipped: %s", qUtf8Printable(path),
                      qUtf8Printable(error.isEmpty() ? QStringLiteral("not a dictionary") : error));
            continue;
        }
        const QVariantMap info = TemplateInformation::checked(plist.toMap(), path);
        const QString name = info.value(QStringLiteral("QuartzName")).toString();
        if (!isPlainFileName(name)) {
            qCWarning(lcRender, "Template property list %s has no usable \"QuartzName\", skipped",
                      qUtf8Printable(path));
            continue;
        }
        const QString dir = QFileInfo(path).absolutePath();
        // For "Set/a.plist" this is "Set"; for a list directly in the folder it is ".", which
        // leaves the alternative folder itself.
        const QString relativeDir = QFileInfo(relative).path();

        // The item is added whatever this returns; PlenvorRenderer::make() gives no renderer for a
        // null composition.
        auto composition = QCComposition::compositionWithFile(QDir(dir).filePath(name));
        std::shared_ptr<const QCComposition> indexs;
        const QString indexName = info.value(QStringLiteral("QuartzIndex")).toString();
        // The index composition is optional: an absent name passes silently, an unusable one is
        // logged, and in both cases the pointer stays null.
        if (!indexName.isEmpty()) {
            if (isPlainFileName(indexName))
                indexs = QCComposition::compositionWithFile(QDir(dir).filePath(indexName));
            else
                qCWarning(lcRender, "Template %s: \"QuartzIndex\" %s is not a plain file name", qUtf8Printable(path),
                          qUtf8Printable(indexName));
        }

        QImage thumbnail;
        const QString thumbName = info.value(QStringLiteral("ThumbnailName")).toString();
        if (isPlainFileName(thumbName)) {
            QStringList candidates{QDir(dir).filePath(thumbName)};
            // With the list at "Set/a.plist" and an alternative folder "gen", the second candidate
            // is "gen/Set/" followed by the thumbnail's name.
            for (const QString& alt : thumbnailFolders)
                candidates << QDir(QDir(alt).filePath(relativeDir)).filePath(thumbName);
            for (const QString& c : candidates) {
                // A file that exists but fails to load does not end the search; the next candidate
                // is tried.
                if (QFileInfo::exists(c) && thumbnail.load(c))
                    break;
            }
        }
        // A missing thumbnail is logged, yet the template is still added with a null image.
        if (thumbnail.isNull())
            qCWarning(lcRender, "%s\n", qUtf8Printable(thumbName));

        m_mtAryQuartzItems.push_back(
            std::make_shared<const QuartzItem>(m_enumQuartzType, std::move(composition), std::move(indexs), name,
                                               thumbnail, numberOf(info.value(QStringLiteral("BestDuration"))), info));
    }
}

const QuartzItem* QuartzController::getQuartzItemByName(const QString& name) const
{
    // This answer depends on the sort: a new property list whose path sorts after the others takes
    // over as the "Custom.qtz" item. The returned pointer belongs to this controller's list.
    if ((m_enumQuartzType == TemplateResources::Motion || m_enumQuartzType == TemplateResources::Subtitle)
        && name == QLatin1String("Custom.qtz"))
        return m_mtAryQuartzItems.empty() ? nullptr : m_mtAryQuartzItems.back().get();
    for (const auto& item : m_mtAryQuartzItems)
        if (item->strQuartzName() == name)
            return item.get();
    return nullptr;
}
