#pragma once
// The real main window in a test: fresh data and temporary folders, the globals at their
// launch values, the dark theme, and the window built and shown offscreen at a fixed size.
#include "ExportWindowsTestSupport.h"

#include "app/MainWndController.h"
#include "app/AppStartup.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QStringList>
#include <memory>

namespace mainwndtest {

class MainWndFixture {
public:
    MainWndFixture();
    ~MainWndFixture();

    // Builds the window (the store opens or makes a project) and shows it at 1350 x 770.
    MainWndController& launch();
    // Closes the window through the will-close road and drops it.
    void close();
    MainWndController& wnd() { return *m_wnd; }
    bool hasWindow() const { return bool(m_wnd); }

    QString dataFolder() const { return m_folders.dataFolder(); }
    QString tempFolder() const { return m_folders.tempFolder(); }
    QString projectInfoFolder() const { return dataFolder() + QStringLiteral("/ProjectInfo"); }
    // Project folders under "ProjectInfo".
    QStringList projectFolders() const;

    // Generated media in a folder of the fixture's own.
    QString writePhoto(const QString& name, int width, int height, const QColor& color) const;
    QString writeClip(const QString& name, double seconds) const;
    // A stereo 44.1 kHz tone.
    QString writeTone(const QString& name, double seconds) const;

    // Waits until the photo track has placed every import and the sheet is down.
    bool waitForImports(int timeoutMs = 20000);
    // Appends the files to the photo track through the window's open panel; true once the track
    // holds expectedEntries entries and the import is over.
    bool importThroughPanel(const QStringList& paths, int expectedEntries);
    // count generated photos of different colours, "p0.png" ...
    QStringList writePhotos(int count) const;
    // Runs the event loop for a while.
    static void spin(int ms);

private:
    exportwindows::ScopedDarkTheme m_theme;
    exportwindows::ScopedExportFolders m_folders;
    QString m_mediaFolder;
    std::unique_ptr<MainWndController> m_wnd;
};

} // namespace mainwndtest
