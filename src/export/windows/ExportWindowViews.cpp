/*
 * Ties the names of six custom view classes to the classes themselves, so that a layout can ask
 * for one by name. The strings must match the names used in the layouts letter for letter,
 * "ExportBottomBackBiew" included.
 */
#include "export/windows/ExportWindowViews.h"

#include "appkit/ViewRegistry.h"
#include "export/windows/ExportBottomBackBiew.h"
#include "export/windows/ExportMenuBackView.h"
#include "export/windows/ExportMiddleBackView.h"
#include "export/windows/SingleExportItemView.h"
#include "export/windows/SingleMenuView.h"
#include "export/windows/WndTitleBackView.h"

#include <mutex>

void registerExportWindowViews()
{
    // Later calls skip the block, and a call from another thread waits until the first has
    // finished.
    static std::once_flag once;
    std::call_once(once, [] {
        ViewRegistry::registerView<ExportMenuBackView>(QStringLiteral("ExportMenuBackView"));
        ViewRegistry::registerView<SingleExportItemView>(QStringLiteral("SingleExportItemView"));
        ViewRegistry::registerView<ExportBottomBackBiew>(QStringLiteral("ExportBottomBackBiew"));
        ViewRegistry::registerView<ExportMiddleBackView>(QStringLiteral("ExportMiddleBackView"));
        ViewRegistry::registerView<SingleMenuView>(QStringLiteral("SingleMenuView"));
        ViewRegistry::registerView<WndTitleBackView>(QStringLiteral("WndTitleBackView"));
    });
}
