#pragma once
// The application's dark theme: a dark palette and a stylesheet with translucent,
// heads-up-display style buttons, check boxes, pop-ups, tables, sliders and scrollers.
class QApplication;
class QString;

void applyDarkTheme(QApplication& app);
// The stylesheet alone, for windows that are styled on their own.
QString darkThemeStyleSheet();
