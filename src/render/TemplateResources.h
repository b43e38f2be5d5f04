#pragma once
// Where the template folders live and how their kinds are named.
#include <QString>
#include <QStringList>

namespace TemplateResources {

enum QuartzType { Slideshow = 0, Motion = 1, Subtitle = 2, Transition = 3, Text = 4 };
constexpr int kTypeCount = 5;

// The resource folders searched, first to last: the installed program's
// <exe dir>/../share/slideshow-studio/resources when it exists, then the source tree's
// resources and the build's generated resources.
QStringList resourceRoots();

// "Template/Slideshows" ... for kinds 0..4, empty otherwise.
QString folderOfType(int type);
// "QuartzType_Slideshow" ... for kinds 0..4, empty otherwise.
QString kindStringOfType(int type);
// The kind of a kind string, or -1.
int typeOfKindString(const QString& kind);

} // namespace TemplateResources
