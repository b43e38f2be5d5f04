#pragma once
// The built-in menu designs, drawn procedurally with QPainter. Each one serves
// both aspects: its item frames are fractions of the menu area.
#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

namespace halvern {

struct MenuStyle {
    QString name;
    QString category;
    double duration = 15;          // seconds
    QString musicRecipe;           // empty: a silent menu
    std::vector<QRectF> unitItems; // top-left origin, fractions of the menu size
    QColor frameColor;
    QColor highlightColor;
    QColor textColor;
    void (*paintBackground)(QPainter& painter, const QSizeF& size) = nullptr;
};

const std::vector<MenuStyle>& builtInMenuStyles();

} // namespace halvern
