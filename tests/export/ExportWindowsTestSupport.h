#pragma once
// Shared pieces of the export windows' tests: folders for the globals, captured log lines,
// the dark theme for the screenshots, and a row of the export menu clicked with the mouse.
#include "support/LogCapture.h"

#include <QApplication>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QWidget;

namespace exportwindows {

// Points the data and temporary folders at a fresh folder while it lives.
class ScopedExportFolders {
public:
    ScopedExportFolders();
    ~ScopedExportFolders();
    ScopedExportFolders(const ScopedExportFolders&) = delete;
    ScopedExportFolders& operator=(const ScopedExportFolders&) = delete;

    QString dataFolder() const;
    QString tempFolder() const;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_oldData;
    QString m_oldTemp;
};

// The log lines written while it lives.
using CapturedLog = testsupport::LogCapture;

// The application's dark theme for one scope; the previous look comes back after.
class ScopedDarkTheme {
public:
    ScopedDarkTheme();
    ~ScopedDarkTheme();
    ScopedDarkTheme(const ScopedDarkTheme&) = delete;
    ScopedDarkTheme& operator=(const ScopedDarkTheme&) = delete;

private:
    QString m_styleName;
    QPalette m_palette;
    QString m_styleSheet;
};

// Renders the widget into "<name>.png" under folder and, when STUDIO_SCREENSHOT_DIR is set,
// there too. Returns the picture.
QImage saveScreenshot(QWidget* widget, const QString& folder, const QString& name);

// A press and release at a point given bottom-left in the widget.
void clickAt(QWidget* widget, double x, double yFromBottom);

} // namespace exportwindows
