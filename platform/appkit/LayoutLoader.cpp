/*
 * Builds a widget tree from a .ui file with a QUiLoader that substitutes the toolkit's own view
 * classes, then wakes the views. Waking waits until the whole tree exists, so a view can rely on
 * its subviews being in place.
 */
#include "appkit/LayoutLoader.h"

#include "foundation/Bundle.h"
#include "appkit/ScrollView.h"
#include "appkit/View.h"
#include "appkit/ViewRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUiLoader>
#include <algorithm>

namespace {

class Loader : public QUiLoader {
public:
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override
    {
        // The registry is asked first, so a class registered under one of the names below takes
        // precedence. Names that nothing here handles fall through to Qt's own widgets.
        QWidget* w = ViewRegistry::create(className, parent);
        if (!w && className == QLatin1String("QWidget"))
            w = new View(parent);
        if (!w && className == QLatin1String("View"))
            w = new View(parent);
        if (!w && className == QLatin1String("ScrollView"))
            w = new ScrollView(parent);
        if (w) {
            w->setObjectName(name);
            return w;
        }
        return QUiLoader::createWidget(className, parent, name);
    }
};

} // namespace

QString LayoutLoader::pathForLayout(const QString& name)
{
    return Bundle::pathForResource(name, QStringLiteral("ui"), QStringLiteral("layouts"));
}

QWidget* LayoutLoader::load(const QString& path, QWidget* parent, QString* error)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Could not open the layout \"%1\"").arg(path);
        return nullptr;
    }
    Loader loader;
    // Relative paths in the layout resolve against its own folder, so this must precede load().
    loader.setWorkingDirectory(QFileInfo(path).absoluteDir());
    QWidget* root = loader.load(&file, parent);
    if (!root) {
        if (error)
            *error = QStringLiteral("Could not load the layout \"%1\": %2").arg(path, loader.errorString());
        return nullptr;
    }
    // Deepest first, so that a view's subviews are awake when it wakes.
    QList<View*> views = root->findChildren<View*>();
    // findChildren() lists a parent before its descendants, so A holding B and C wakes as C, B, A.
    // It leaves out the root, which is appended to wake last.
    std::reverse(views.begin(), views.end());
    if (auto* v = qobject_cast<View*>(root))
        views.append(v);
    for (View* v : views)
        v->callAwakeFromNib();
    return root;
}
