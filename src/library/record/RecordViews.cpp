/*
 * Makes the four custom views of the recording windows known to the layout loader under their
 * class names, which must match the names used in the layouts.
 */
#include "library/record/RecordViews.h"

#include "appkit/ViewRegistry.h"
#include "library/record/RecordImageBrowserView.h"
#include "library/record/RecordLevelIndicator.h"
#include "library/record/TimeShowView.h"
#include "library/record/VideoRecordControlBackView.h"

#include <mutex>

void registerRecordViews()
{
    static std::once_flag once;
    // Later calls return without registering again, and a call from another thread waits until the
    // first is done.
    std::call_once(once, [] {
        ViewRegistry::registerView<RecordLevelIndicator>(QStringLiteral("RecordLevelIndicator"));
        ViewRegistry::registerView<TimeShowView>(QStringLiteral("TimeShowView"));
        ViewRegistry::registerView<VideoRecordControlBackView>(QStringLiteral("VideoRecordControlBackView"));
        ViewRegistry::registerView<RecordImageBrowserView>(QStringLiteral("RecordImageBrowserView"));
    });
}
