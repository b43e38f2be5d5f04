#pragma once
// Where the template folders live and how their kinds are named.
#include <QString>
#include <QStringList>

namespace TemplateResources {

enum QuartzType { Slideshow = 0, Motion = 1, Subtitle = 2, Transition = 3, Text = 4 };
constexpr int kTypeCount = 5;

// The resource folders that exist, in the order the bundle searches them.
QStringList resourceRoots();

// "Template/Slideshows" ... for kinds 0..4, empty otherwise.
QString folderOfType(int type);
// "QuartzType_Slideshow" ... for kinds 0..4, empty otherwise.
QString kindStringOfType(int type);
// The kind of a kind string, or -1.
int typeOfKindString(const QString& kind);

} // namespace TemplateResources
