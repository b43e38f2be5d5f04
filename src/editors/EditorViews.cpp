/*
 * Fills the layout loader's table of view classes once per process, so that layouts naming these
 * classes can be loaded; it has to run before the first such layout.
 */
#include "editors/EditorViews.h"

#include "appkit/ColorWell.h"
#include "foundation/FontSubstitutions.h"
#include "appkit/PopUpButton.h"
#include "appkit/RadioMatrix.h"
#include "appkit/Slider.h"
#include "appkit/TextField.h"
#include "appkit/ViewRegistry.h"
#include "editors/NormalDisplayView.h"
#include "editors/TopTitleView.h"
#include "render/gallery/QuartzPreviewController.h"

#include <mutex>

void registerEditorViews()
{
    static std::once_flag once;
    // A later call returns without registering anything again, and one made from another thread
    // during the first waits until that has finished.
    std::call_once(once, [] {
        FontSubstitutions::install();
        QuartzPreviewController::registerViewClasses();
        // The string is the key under which a layout asks for the class, so renaming a class must
        // leave it matching the layouts.
        ViewRegistry::registerView<TopTitleView>(QStringLiteral("TopTitleView"));
        ViewRegistry::registerView<NormalDisplayView>(QStringLiteral("NormalDisplayView"));
        ViewRegistry::registerView<RatioImageDisplayView>(QStringLiteral("RatioImageDisplayView"));
        ViewRegistry::registerView<GradientDisplayView>(QStringLiteral("GradientDisplayView"));
        ViewRegistry::registerView<Slider>(QStringLiteral("Slider"));
        ViewRegistry::registerView<TextField>(QStringLiteral("TextField"));
        ViewRegistry::registerView<ColorWell>(QStringLiteral("ColorWell"));
        ViewRegistry::registerView<PopUpButton>(QStringLiteral("PopUpButton"));
        ViewRegistry::registerView<RadioMatrix>(QStringLiteral("RadioMatrix"));
    });
}
