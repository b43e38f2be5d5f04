/*
 * Builds the dark look in three layers: the Fusion style, a palette and a stylesheet.
 * applyDarkTheme puts them on the application in that order and takes the sheet from
 * darkThemeStyleSheet, which holds no state and returns the same text on each call. Palette and
 * sheet are written separately but share several colours, so a colour changed in one usually needs
 * the same change in the other.
 */
#include "appkit/Theme.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

QString darkThemeStyleSheet()
{
    // Where two rules of equal weight match, the later one wins, so the order matters: a pressed
    // button is also hovered, and its pressed rule must stay below the hover rule. The translucent
    // whites lighten whatever lies beneath: over the window's grey of 30, alpha 28 gives about 55,
    // hover's 48 about 72 and pressed's 80 about 101.
    return QStringLiteral(R"(
QWidget { color: #e6e6e6; font-size: 12px; }
QMainWindow, QDialog { background-color: #1e1e1e; }
QToolTip { color: #f0f0f0; background-color: rgba(20, 20, 20, 230); border: 1px solid rgba(255, 255, 255, 60); padding: 3px; }
QPushButton, QToolButton {
    background-color: rgba(255, 255, 255, 28); border: 1px solid rgba(255, 255, 255, 70);
    border-radius: 4px; padding: 3px 12px; min-height: 18px;
}
QPushButton:hover, QToolButton:hover { background-color: rgba(255, 255, 255, 48); }
QPushButton:pressed, QToolButton:pressed, QToolButton:checked { background-color: rgba(255, 255, 255, 80); }
QPushButton:default { border: 1px solid rgba(120, 170, 255, 200); }
QPushButton:disabled, QToolButton:disabled { color: rgba(230, 230, 230, 90); border-color: rgba(255, 255, 255, 30); }
QCheckBox, QRadioButton { spacing: 6px; background: transparent; }
QCheckBox::indicator, QRadioButton::indicator {
    width: 13px; height: 13px; border: 1px solid rgba(255, 255, 255, 110); background-color: rgba(255, 255, 255, 20);
}
QCheckBox::indicator { border-radius: 3px; }
QRadioButton::indicator { border-radius: 7px; }
QCheckBox::indicator:checked, QRadioButton::indicator:checked { background-color: rgba(120, 170, 255, 210); }
QComboBox {
    background-color: rgba(255, 255, 255, 28); border: 1px solid rgba(255, 255, 255, 70);
    border-radius: 4px; padding: 2px 8px; min-height: 18px;
}
QComboBox QAbstractItemView { background-color: #262626; selection-background-color: #3d6fb8; border: 1px solid #444; }
QLineEdit, QSpinBox, QDoubleSpinBox, QTextEdit, QPlainTextEdit {
    background-color: rgba(0, 0, 0, 90); border: 1px solid rgba(255, 255, 255, 60); border-radius: 3px;
    padding: 2px 4px; selection-background-color: #3d6fb8;
}
QTableView, QTreeView, QListView {
    background-color: rgba(0, 0, 0, 60); alternate-background-color: rgba(255, 255, 255, 10);
    border: 1px solid rgba(255, 255, 255, 40); gridline-color: rgba(255, 255, 255, 30);
    selection-background-color: #3d6fb8;
}
QHeaderView::section { background-color: rgba(255, 255, 255, 20); border: none; border-right: 1px solid rgba(255, 255, 255, 30); padding: 3px; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }
QScrollBar::handle { background: rgba(255, 255, 255, 70); border-radius: 4px; min-height: 20px; min-width: 20px; }
QScrollBar::handle:hover { background: rgba(255, 255, 255, 110); }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QSlider::groove:horizontal { height: 4px; background: rgba(255, 255, 255, 50); border-radius: 2px; }
QSlider::handle:horizontal { width: 12px; margin: -5px 0; border-radius: 6px; background: #d8d8d8; }
QProgressBar { background-color: rgba(255, 255, 255, 25); border: 1px solid rgba(255, 255, 255, 60); border-radius: 3px; text-align: center; }
QProgressBar::chunk { background-color: rgba(120, 170, 255, 200); border-radius: 2px; }
QTabBar::tab { background: rgba(255, 255, 255, 20); padding: 4px 10px; border: 1px solid rgba(255, 255, 255, 40); }
QTabBar::tab:selected { background: rgba(255, 255, 255, 60); }
QMenu { background-color: rgba(30, 30, 30, 240); border: 1px solid rgba(255, 255, 255, 50); }
QMenu::item:selected { background-color: #3d6fb8; }
QGroupBox { border: 1px solid rgba(255, 255, 255, 40); border-radius: 4px; margin-top: 8px; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; }
)");
}

void applyDarkTheme(QApplication& app)
{
    // The factory returns null for a style it does not know, and the current style then stays. The
    // application takes ownership of the new style. This comes before the palette because
    // switching styles can reset the palette.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);
    QPalette p;
    // These match the sheet's hex values: 30 is 1e, 230 is e6, and 61, 111, 184 is 3d6fb8, the
    // selection colour.
    const QColor window(30, 30, 30), base(22, 22, 22), text(230, 230, 230), disabled(120, 120, 120),
        highlight(61, 111, 184);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(38, 38, 38));
    p.setColor(QPalette::ToolTipBase, QColor(20, 20, 20));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(48, 48, 48));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(120, 170, 255));
    p.setColor(QPalette::PlaceholderText, disabled);
    // setColor without a group fills all the colour groups, so the disabled shade must be set
    // after the general colours above or they would overwrite it.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    // The palette still counts under the sheet: it colours what no rule names, such as links and
    // placeholder text.
    app.setPalette(p);
    app.setStyleSheet(darkThemeStyleSheet());
}
