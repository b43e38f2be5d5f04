/*
 * Binds the names that layouts use to the library's view classes. The static once flag lets the
 * first call do the work; a call from another thread meanwhile waits until it is done.
 */
#include "library/LibraryViews.h"

#include "appkit/ScrollView.h"
#include "appkit/ViewRegistry.h"
#include "library/ProjectDeleteView.h"
#include "library/ProjectInfoView.h"
#include "library/ProjectTextField.h"
#include "library/TopItemBackView.h"

#include <mutex>

void registerLibraryViews()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ViewRegistry::registerView<ProjectInfoView>(QStringLiteral("ProjectInfoView"));
        ViewRegistry::registerView<ProjectDeleteView>(QStringLiteral("ProjectDeleteView"));
        ViewRegistry::registerView<ProjectTextField>(QStringLiteral("ProjectTextField"));
        ViewRegistry::registerView<TopItemBackView>(QStringLiteral("TopItemBackView"));
        ViewRegistry::registerView<TopMediaBackView>(QStringLiteral("TopMediaBackView"));
        // Other code may have registered the scroll view already; the check leaves that
        // registration in place.
        if (!ViewRegistry::isRegistered(QStringLiteral("ScrollView")))
            ViewRegistry::registerView<ScrollView>(QStringLiteral("ScrollView"));
    });
}
