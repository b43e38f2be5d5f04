/*
 * Ties each class name used in a layout to the C++ class that is built for it. Call it before
 * loading a layout that uses these names. The strings are the lookup keys, so renaming a class
 * must not change its string unless the layout changes too.
 */
#include "app/AppViews.h"

#include "app/BackgroundViews.h"
#include "app/TemplateButtonBackView.h"
#include "appkit/ViewRegistry.h"
#include "timeline/ZoomBackView.h"

void registerAppViews()
{
    ViewRegistry::registerView<MediaSourceBackView>(QStringLiteral("MediaSourceBackView"));
    ViewRegistry::registerView<PlayAreaBackView>(QStringLiteral("PlayAreaBackView"));
    ViewRegistry::registerView<TimeLineBackView>(QStringLiteral("TimeLineBackView"));
    ViewRegistry::registerView<MidControlBackView>(QStringLiteral("MidControlBackView"));
    ViewRegistry::registerView<BottomBackView>(QStringLiteral("BottomBackView"));
    ViewRegistry::registerView<TimeLeftSortBackView>(QStringLiteral("TimeLeftSortBackView"));
    ViewRegistry::registerView<TemplateButtonBackView>(QStringLiteral("TemplateButtonBackView"));
    ViewRegistry::registerView<ZoomBackView>(QStringLiteral("ZoomBackView"));
}
