/*
 * Finds templates by kind and name and builds renderers from them. Loading fills one
 * QuartzController per kind, and later lookups reach it through quartzControllerOfType(), which
 * answers an out-of-range kind with null. The renderer factories take a property map, find the
 * item it names, check its kind in itemOfType() and make a renderer at the map's size. A failed
 * lookup gives a null pointer, a null image or an empty result, so callers must test what they
 * get.
 */
#include "render/RenderController.h"

#include "render/TemplateResources.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace {

// Text that is no number reads as 0. A NaN or infinity passes through here and is refused later by
// PlenvorRenderer::checkSize().
double numberOf(const QVariant& v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0.0;
}

} // namespace

RenderController::RenderController()
{
    load(TemplateResources::resourceRoots());
}

RenderController::RenderController(const QStringList& resourceRoots)
{
    load(resourceRoots);
}

void RenderController::load(const QStringList& roots)
{
    // Slideshows, motions, subtitles, transitions, texts: the order of the kinds.
    for (int type = 0; type < TemplateResources::kTypeCount; ++type) {
        const QString sub = TemplateResources::folderOfType(type);
        QString folder;
        QStringList others;
        for (const QString& root : roots) {
            const QString candidate = QDir(root).filePath(sub);
            if (!QFileInfo(candidate).isDir())
                continue;
            // The first root that has the folder supplies the templates; later ones serve just as
            // thumbnail folders. With roots A, B and C where A lacks the folder, B's is loaded and
            // C's is searched for thumbnails.
            if (folder.isEmpty())
                folder = candidate;
            else
                others << candidate;
        }
        m_controllers[type] = std::make_unique<QuartzController>(folder, type, others);
    }
}

QuartzController* RenderController::quartzControllerOfType(int type) const
{
    if (type < 0 || type >= TemplateResources::kTypeCount)
        return nullptr;
    return m_controllers[type].get();
}

const QuartzItem* RenderController::quartzItemWithInformation(const QVariantMap& info) const
{
    // "QuartzType" picks the controller and "QuartzName" the item in it. The result points into
    // that controller's list, so it must not outlive this object.
    const QuartzController* c = quartzControllerOfType(
        TemplateResources::typeOfKindString(info.value(QStringLiteral("QuartzType")).toString()));
    return c ? c->getQuartzItemByName(info.value(QStringLiteral("QuartzName")).toString()) : nullptr;
}

int RenderController::countOfQuartzsForType(int type) const
{
    const QuartzController* c = quartzControllerOfType(type);
    return c ? int(c->mtAryQuartzItems().size()) : 0;
}

std::vector<std::shared_ptr<const QuartzItem>> RenderController::quartzItemsOfQuartzType(int type) const
{
    const QuartzController* c = quartzControllerOfType(type);
    // The list is copied but its items are shared, so they stay valid for the caller even after
    // this controller is gone.
    return c ? c->mtAryQuartzItems() : std::vector<std::shared_ptr<const QuartzItem>>{};
}

QVariantMap RenderController::informationOfQuartzType(int type, int index) const
{
    const QuartzController* c = quartzControllerOfType(type);
    // The index is tested for being negative before the cast to size_t below, which would turn -1
    // into a huge position.
    if (!c || index < 0 || index >= int(c->mtAryQuartzItems().size()))
        return {};
    return c->mtAryQuartzItems()[size_t(index)]->dicInformation();
}

// Compares names exactly, without the "Custom.qtz" rule of getQuartzItemByName(), so the two
// lookups can differ for motions and subtitles. An empty optional means no such template, which an
// empty map would not tell apart from a template without entries.
std::optional<QVariantMap> RenderController::informationOfQuartzType(int type, const QString& name) const
{
    const QuartzController* c = quartzControllerOfType(type);
    if (!c)
        return std::nullopt;
    for (const auto& item : c->mtAryQuartzItems())
        if (item->strQuartzName() == name)
            return item->dicInformation();
    return std::nullopt;
}

QImage RenderController::thumbnailWithInformation(const QVariantMap& info) const
{
    const QuartzItem* item = quartzItemWithInformation(info);
    return item ? item->imgThumbnailImage() : QImage();
}

QSizeF RenderController::renderingSizeOf(const QVariantMap& info)
{
    // A missing width or height reads as 0, a size for which the renderer factories give nothing.
    return QSizeF(numberOf(info.value(QStringLiteral("RenderingWidth"))),
                  numberOf(info.value(QStringLiteral("RenderingHeight"))));
}

const QuartzItem* RenderController::itemOfType(const QVariantMap& info, int type) const
{
    const QuartzItem* item = quartzItemWithInformation(info);
    // A negative type accepts an item of every kind. Otherwise a map naming a transition, handed
    // to the slideshow factory, gives nothing instead of a renderer running the wrong composition.
    if (!item || (type >= 0 && item->enumQuartzType() != type))
        return nullptr;
    return item;
}

std::unique_ptr<PlenvorRenderer> RenderController::renderWithInformation(const QVariantMap& info) const
{
    const QuartzItem* item = itemOfType(info, -1);
    return item ? PlenvorRenderer::initOffScreenWithSize(renderingSizeOf(info), item->oComposition()) : nullptr;
}

std::unique_ptr<SlideshowRenderer> RenderController::slideshowRendererWithInformation(const QVariantMap& info) const
{
    const QuartzItem* item = itemOfType(info, TemplateResources::Slideshow);
    return item ? SlideshowRenderer::initOffScreenWithSize(renderingSizeOf(info), item->oComposition()) : nullptr;
}

std::unique_ptr<PlenvorRenderer> RenderController::indexsRenderWithInformation(const QVariantMap& info) const
{
    const QuartzItem* item = itemOfType(info, TemplateResources::Slideshow);
    // A slideshow without an index composition passes null here, and the factory then returns
    // nothing.
    return item ? PlenvorRenderer::initOffScreenWithSize(renderingSizeOf(info), item->oCompositionIndexs()) : nullptr;
}

std::unique_ptr<TransitionRenderer> RenderController::transitionRenderWithInformation(const QVariantMap& info) const
{
    const QuartzItem* item = itemOfType(info, TemplateResources::Transition);
    return item ? TransitionRenderer::initOffScreenWithSize(renderingSizeOf(info), item->oComposition()) : nullptr;
}

std::unique_ptr<TextRenderer> RenderController::textRenderWithInformation(const QVariantMap& info) const
{
    const QuartzItem* item = itemOfType(info, TemplateResources::Text);
    return item ? TextRenderer::initOffScreenWithSize(renderingSizeOf(info), item->oComposition()) : nullptr;
}

const QuartzItem* RenderController::motionItemWithInformation(const QVariantMap& info, QSizeF* size) const
{
    const QuartzItem* item = itemOfType(info, TemplateResources::Motion);
    // The size is written when an item is found and left untouched otherwise. It comes straight
    // from the map, without the check that the renderer factories make.
    if (item && size)
        *size = renderingSizeOf(info);
    return item;
}
