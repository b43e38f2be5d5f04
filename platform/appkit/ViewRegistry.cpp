/*
 * Maps class names to widget factories behind one mutex; table and mutex are built on first use,
 * so registration works at any point of start-up.
 */
#include "appkit/ViewRegistry.h"

#include <QHash>
#include <mutex>

namespace {
std::mutex& mutex()
{
    static std::mutex m;
    return m;
}
QHash<QString, ViewRegistry::Factory>& factories()
{
    static QHash<QString, ViewRegistry::Factory> f;
    return f;
}
} // namespace

void ViewRegistry::registerClass(const QString& className, Factory factory)
{
    std::lock_guard lock(mutex());
    // An empty factory withdraws the name, after which create gives nullptr for it.
    if (factory)
        factories().insert(className, std::move(factory));
    else
        factories().remove(className);
}

bool ViewRegistry::isRegistered(const QString& className)
{
    std::lock_guard lock(mutex());
    return factories().contains(className);
}

QStringList ViewRegistry::registeredClasses()
{
    std::lock_guard lock(mutex());
    QStringList names = factories().keys();
    names.sort();
    return names;
}

QWidget* ViewRegistry::create(const QString& className, QWidget* parent)
{
    // The factory is copied and run after unlocking, as it may call back into the registry and the
    // mutex is not recursive.
    Factory f;
    {
        std::lock_guard lock(mutex());
        f = factories().value(className);
    }
    return f ? f(parent) : nullptr;
}
