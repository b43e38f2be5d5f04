#pragma once
// Custom widget classes that layout files may name. A .ui file places one of our View
// subclasses by its class name (as a custom widget); the loader asks this registry for it.
// Static libraries drop unreferenced registrations, so each library registers its classes
// from a function the application (or a test) calls at start-up.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

class ViewRegistry {
public:
    using Factory = std::function<QWidget*(QWidget* parent)>;

    static void registerClass(const QString& className, Factory factory);
    template <class T>
    static void registerView(const QString& className)
    {
        registerClass(className, [](QWidget* parent) -> QWidget* { return new T(parent); });
    }
    static bool isRegistered(const QString& className);
    static QStringList registeredClasses();
    // nullptr when the class is not registered.
    static QWidget* create(const QString& className, QWidget* parent);
};
