#pragma once
// Loads a Qt Designer layout. Plain QWidget containers become Views (so frames inside a
// layout are bottom-left too) and registered class names become our View subclasses.
// After loading, every View in the tree gets awakeFromNib.
#include <QString>

class QWidget;

class LayoutLoader {
public:
    // resources/layouts/<name>.ui through the Bundle; empty when none exists.
    static QString pathForLayout(const QString& name);
    // The root widget (owned by the caller, or by parent when given); nullptr with error set
    // when the file is missing or unreadable.
    static QWidget* load(const QString& path, QWidget* parent = nullptr, QString* error = nullptr);
};
