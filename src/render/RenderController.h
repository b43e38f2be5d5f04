#pragma once
// The template store: the five template folders, loaded once, then only read (by any thread).
#include "render/PlenvorRenderer.h"
#include "render/QuartzController.h"
#include "render/SlideshowRenderer.h"
#include "render/TextRenderer.h"
#include "render/TransitionRenderer.h"

#include <QImage>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <vector>

class RenderController {
public:
    // Loads the folders below the program's resource folders (TemplateResources::resourceRoots()).
    RenderController();
    // Loads from the given resource folders: each kind's templates come from the first folder
    // holding its "Template/..." folder; thumbnails are looked up in all of them.
    explicit RenderController(const QStringList& resourceRoots);

    QuartzController* oSlideshowQuartzController() const { return m_controllers[0].get(); }
    QuartzController* oMotionQuartzController() const { return m_controllers[1].get(); }
    QuartzController* oSubtitleQuartzController() const { return m_controllers[2].get(); }
    QuartzController* oTransitionQuartzController() const { return m_controllers[3].get(); }
    QuartzController* oTextQuartzController() const { return m_controllers[4].get(); }

    QuartzController* quartzControllerOfType(int type) const;
    const QuartzItem* quartzItemWithInformation(const QVariantMap& info) const;
    int countOfQuartzsForType(int type) const;
    std::vector<std::shared_ptr<const QuartzItem>> quartzItemsOfQuartzType(int type) const;
    // A copy of the item's property list; an index out of range gives an empty dictionary.
    QVariantMap informationOfQuartzType(int type, int index) const;
    // The copy for the first item of exactly that name (no "Custom.qtz" rule), or nothing.
    std::optional<QVariantMap> informationOfQuartzType(int type, const QString& name) const;
    QImage thumbnailWithInformation(const QVariantMap& info) const;

    // Renderer factories: the template is resolved from "QuartzType" and "QuartzName", its kind
    // checked, and the size read from "RenderingWidth" and "RenderingHeight". A wrong kind,
    // an unknown template, a missing composition or a size of 0 gives nothing.
    std::unique_ptr<PlenvorRenderer> renderWithInformation(const QVariantMap& info) const;
    std::unique_ptr<SlideshowRenderer> slideshowRendererWithInformation(const QVariantMap& info) const;
    std::unique_ptr<PlenvorRenderer> indexsRenderWithInformation(const QVariantMap& info) const;
    std::unique_ptr<TransitionRenderer> transitionRenderWithInformation(const QVariantMap& info) const;
    std::unique_ptr<TextRenderer> textRenderWithInformation(const QVariantMap& info) const;
    // The motion template a motion renderer is made for (kind 1), and its output size; the
    // motion itself is drawn by the picture layer, not by the composition.
    const QuartzItem* motionItemWithInformation(const QVariantMap& info, QSizeF* size = nullptr) const;

    static QSizeF renderingSizeOf(const QVariantMap& info);

private:
    void load(const QStringList& roots);
    const QuartzItem* itemOfType(const QVariantMap& info, int type) const;

    std::unique_ptr<QuartzController> m_controllers[5];
};
