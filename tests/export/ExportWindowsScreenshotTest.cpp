// Renders every export window offscreen into PNGs, with the application's dark theme.
#include "ExportWindowsTestSupport.h"

#include "export/windows/CustomExportSizeWndController.h"
#include "export/windows/ExportMenuViewController.h"
#include "export/windows/ExportWndController.h"
#include "export/windows/ProgressWndController.h"
#include "export/windows/SingleExportItemView.h"
#include "export/windows/WndTitleBackView.h"
#include "support/fakes/FakeMainWnd.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace exportwindows;

namespace {

// Test-body locals are destroyed before the fixture's members, so the windows are gone by the time
// the theme and the folders are restored.
class ExportScreenshots : public ::testing::Test {
protected:
    // A picture with some variety in it: neither blank nor a single colour.
    static void expectDrawn(const QImage& image, const QSize& size)
    {
        // ASSERT in a helper returns from the helper alone; the calling test carries on with its
        // next check.
        ASSERT_EQ(image.size(), size);
        // Every third pixel in both directions is enough to count colours; a blank picture yields
        // one and fails the limit of 20.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 20);
        // Dark overall.
        double sum = 0;
        // The mean grey of all pixels must stay below 110 out of 255, which a window drawn in a
        // light theme would exceed.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                sum += qGray(image.pixel(x, y));
        EXPECT_LT(sum / (image.width() * image.height()), 110);
    }
    void expectSaved(const QString& name)
    {
        // Looks in the folder the tests pass to saveScreenshot, so it shows that the PNG was
        // really written.
        EXPECT_TRUE(QFileInfo::exists(shots.filePath(name + ".png"))) << name.toStdString();
    }

    ScopedDarkTheme theme;
    ScopedExportFolders folders;
    QTemporaryDir shots;
    fakes::FakeMainWnd mainWnd;
};

} // namespace

TEST_F(ExportScreenshots, ExportMenu)
{
    ExportMenuViewController menu;
    View* root = menu.view();
    root->show();
    SingleExportItemView* movie = menu.itemViews().at(2);
    QMouseEvent move(QEvent::MouseMove, QPointF(90, 20), movie->mapToGlobal(QPointF(90, 20)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // Puts the "Movie..." row into its highlighted state, so the picture shows that look too.
    QCoreApplication::sendEvent(movie, &move);
    // On a dark backdrop, as the pop-over shows it.
    QWidget backdrop;
    backdrop.setStyleSheet(QStringLiteral("background-color: rgb(34, 34, 36);"));
    backdrop.resize(196, 220);
    // setParent hides a widget, so root is placed and shown again. The backdrop's width of 196 is
    // the 180 of a row plus 8 on each side.
    root->setParent(&backdrop);
    root->move(8, 8);
    root->show();
    const QImage image = saveScreenshot(&backdrop, shots.path(), QStringLiteral("ExportMenu"));
    expectDrawn(image, QSize(196, 220));
    expectSaved(QStringLiteral("ExportMenu"));
    // A widget deletes its children, and backdrop is destroyed before menu; detaching root keeps
    // it from being deleted while menu still exists.
    root->setParent(nullptr);
}

TEST_F(ExportScreenshots, ExportWindowForEachKind)
{
    mainWnd.videoLength = 95;
    // The height is the expected result; menu and output are applied to kind 0 alone.
    const struct {
        int kind;
        const char* name;
        int height;
        bool menu;
        int output;
    } shotsToTake[] = {
        {2, "ExportWnd-Movie", 468, true, 0},    {1, "ExportWnd-iTunes", 468, true, 0},
        {3, "ExportWnd-Facebook", 468, true, 0}, {4, "ExportWnd-YouTube", 468, true, 0},
        {0, "ExportWnd-DVD", 560, true, 0},      {0, "ExportWnd-DVD-NoMenu-Image", 460, false, 3},
    };
    // One window serves all kinds in turn, so each picture also shows that nothing of the previous
    // layout is left.
    ExportWndController wnd;
    wnd.setDelegate(&mainWnd);
    for (const auto& s : shotsToTake) {
        SCOPED_TRACE(s.name);
        wnd.shareVideoFormat(s.kind);
        if (s.kind == 0) {
            // Unchecking the menu box lays the panel out again, giving 460 instead of 560, so it
            // has to happen before the grab.
            wnd.outlet<QCheckBox>(QStringLiteral("btnAddMenu_"))->setChecked(s.menu);
            wnd.outlet<QComboBox>(QStringLiteral("popBurnType_"))->setCurrentIndex(s.output);
        } else if (s.kind == 2) {
            // The second preset brings a resolution hint; chooseVideoFormat is called by hand
            // after the index changes so that the label shows it.
            wnd.outlet<QComboBox>(QStringLiteral("popVideoFormat_"))->setCurrentIndex(1);
            wnd.chooseVideoFormat();
        }
        const QImage image = saveScreenshot(wnd.window(), shots.path(), QString::fromLatin1(s.name));
        expectDrawn(image, QSize(520, s.height));
        expectSaved(QString::fromLatin1(s.name));
    }
}

TEST_F(ExportScreenshots, ProgressWindow)
{
    ProgressWndController progress;
    progress.startExport();
    progress.showConverteredProgress(0.42f);
    // Called directly 75 times, so the picture shows used time without waiting for it.
    for (int i = 0; i < 75; ++i)
        progress.flushUsedTime();
    const QImage image = saveScreenshot(progress.window(), shots.path(), QStringLiteral("ProgressWnd"));
    // The expected size comes from the window itself, so this checks content and darkness, not
    // fixed dimensions.
    expectDrawn(image, progress.window()->size());
    expectSaved(QStringLiteral("ProgressWnd"));
    // Ends the export begun by startExport before the controller goes out of scope.
    progress.cancelExport();
}

TEST_F(ExportScreenshots, CustomSizeSheet)
{
    CustomExportSizeWndController sheet;
    sheet.initExportInterface(makeSize(1920, 1080));
    const QImage image = saveScreenshot(sheet.window(), shots.path(), QStringLiteral("CustomExportSize"));
    expectDrawn(image, sheet.window()->size());
    expectSaved(QStringLiteral("CustomExportSize"));
    sheet.close();
}
