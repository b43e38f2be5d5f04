#include "timeline/PhotoLineBackView.h"

#include "appkit/ViewRegistry.h"

#include <mutex>

PhotoLineBackView::PhotoLineBackView(QWidget* parent) : View(parent)
{
}

void registerTimelineViews()
{
    static std::once_flag once;
    std::call_once(once, [] { ViewRegistry::registerView<PhotoLineBackView>(QStringLiteral("PhotoLineBackView")); });
}
