// Exports from the real main window: its button road saves the edited project, the movie holds
// the timeline's frames, a cancelled export leaves the project and the folders as they were and
// the window exports again.
#include "../MainWndTestSupport.h"

#include "ExportFixtures.h"

#include "appkit/AlertPanel.h"
#include "export/windows/ExportWndController.h"
#include "export/windows/ProgressWndController.h"
#include "foundation/RunLoopTimer.h"
#include "foundation/Workspace.h"
#include "model/Globals.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cmath>

using mainwndtest::MainWndFixture;

namespace {

// Every file of the project folders with its size and modification time.
QStringList projectState(const QString& folder)
{
    QStringList state;
    for (const QString& project : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QFileInfo& f : QDir(QDir(folder).filePath(project)).entryInfoList(QDir::Files))
            state << QStringLiteral("%1/%2 %3 %4")
                         .arg(project, f.fileName())
                         .arg(f.size())
                         .arg(f.lastModified().toMSecsSinceEpoch());
    return state;
}

TEST(MainWndExport, AMovieFromTheWindowAndACancelledOneThatChangesNothing)
{
    MainWndFixture fixture;
    MainWndController& wnd = fixture.launch();
    ASSERT_TRUE(fixture.importThroughPanel(fixture.writePhotos(2), 2));
    MainWndFixture::spin(300); // the import's change marks the project
    ASSERT_TRUE(wnd.isDocumentEdited());
    AlertRecorder alerts;
    WorkspaceRecorder workspace;
    ExportFlow& flow = *wnd.exportFlow();
    flow.setPollInterval(0.05);
    ExportWndController& settings = flow.exportWnd();

    // The menu's Movie entry: the project is saved, then the window runs; Share starts it.
    performAfterDelay(&flow, 0, [&] {
        settings.outlet<QLineEdit>(QStringLiteral("edtVideoName_"))->setText(QStringLiteral("Window"));
        settings.share();
    });
    wnd.exportToMovie();
    EXPECT_FALSE(wnd.isDocumentEdited());
    const QString movie = fixture.dataFolder() + QStringLiteral("/Window.mov");
    ASSERT_TRUE(QFileInfo::exists(movie)) << (alerts.count() ? alerts.last().title.toStdString() : "");
    const exportfixtures::Probe p = exportfixtures::probe(movie);
    EXPECT_EQ(p.width, int(g_exportSize().width));
    EXPECT_EQ(p.height, int(g_exportSize().height));
    EXPECT_NEAR(p.videoFrames, std::lround(wnd.getVideoLength() * flow.frameRate()), 1);
    ASSERT_EQ(workspace.requests().size(), 1u);
    EXPECT_EQ(workspace.requests()[0].path, movie);

    // Cancelled half-way: nothing new in the data folder, the project untouched.
    const QStringList project = projectState(fixture.projectInfoFolder());
    const QStringList data = QDir(fixture.dataFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    performAfterDelay(&flow, 0, [&] {
        settings.outlet<QLineEdit>(QStringLiteral("edtVideoName_"))->setText(QStringLiteral("Cancelled"));
        settings.share();
    });
    performAfterDelay(&flow, 0.3, [&] { flow.progressWnd().cancelButton()->click(); });
    wnd.exportToMovie();
    MainWndFixture::spin(200);
    EXPECT_EQ(QDir(fixture.dataFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), data);
    EXPECT_EQ(projectState(fixture.projectInfoFolder()), project);
    EXPECT_FALSE(wnd.isDocumentEdited());
    EXPECT_FALSE(g_isConverting.load());
    EXPECT_EQ(workspace.requests().size(), 1u);
    EXPECT_TRUE(alerts.records().empty());

    // The window is still usable: the same road exports again.
    performAfterDelay(&flow, 0, [&] {
        settings.outlet<QLineEdit>(QStringLiteral("edtVideoName_"))->setText(QStringLiteral("Again"));
        settings.share();
    });
    wnd.exportToMovie();
    EXPECT_TRUE(QFileInfo::exists(fixture.dataFolder() + QStringLiteral("/Again.mov")));
}

} // namespace
