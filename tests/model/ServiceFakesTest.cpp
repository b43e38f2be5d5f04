/*
 * Checks the test doubles for the app's service protocols: what a bare protocol object answers,
 * and what the fakes record when they are called through a narrow base reference. One log per fake
 * collects the calls of the protocols it serves. The delegate scope and the project path reach
 * global state, so the second test undoes both before it ends.
 */
#include "support/fakes/FakeItemEditors.h"
#include "support/fakes/FakeMainWnd.h"
#include "support/fakes/FakeProjectStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// Callers hold the narrow protocols; a bare protocol object is a delegate that does not answer.
TEST(ServiceFakesTest, UnansweredProtocolsGiveNothing)
{
    MainWndServices silent;
    TimelineAxisDelegate& axis = silent;
    TimelineEditDelegate& edit = silent;
    TimelineConverterDelegate& converter = silent;
    EXPECT_EQ(axis.getScalePixelForTime(3), 0);
    EXPECT_FALSE(edit.isEditing());
    EXPECT_EQ(converter.videoDuration(), 0);
    EXPECT_TRUE(converter.getMusicItemArrays().empty());
    EXPECT_EQ(AppDelegateServices().exportProgressWnd(), nullptr);
}

TEST(ServiceFakesTest, FakesRecordCallsInOrder)
{
    fakes::FakeMainWnd wnd;
    PhotoImportDelegate& import = wnd;
    import.startLoadPhoto(3);
    import.finishOneItemAdd();
    import.endLoadPhoto();
    TimelineEditDelegate& edit = wnd;
    edit.chooseItemType(4);
    // Calls through two different protocols land in one log, so their order across the protocols
    // is checked as well.
    EXPECT_EQ(wnd.log.calls(),
              (QStringList{"startLoadPhoto(3)", "finishOneItemAdd", "endLoadPhoto", "chooseItemType(4)"}));
    EXPECT_EQ(wnd.lastChooseType, 4);
    EXPECT_EQ(wnd.getScalePixelForTime(2), 24);

    fakes::FakeAppDelegate app;
    {
        fakes::ScopedAppDelegate scope(&app);
        EXPECT_EQ(appDelegateServices(), &app);
    }
    // `app` still lives here, so the result shows that leaving the scope took it out of the global
    // slot.
    EXPECT_NE(appDelegateServices(), &app);

    fakes::FakeTemplatePanel panel;
    SinglePreviewControllerDelegate& picker = panel;
    picker.previewItemDidChangedToNewTitle("Fade.qtz");
    picker.previewItemDidChangedToNewTitle(QString());
    EXPECT_EQ(panel.log.calls(),
              (QStringList{"previewItemDidChangedToNewTitle(Fade.qtz)", "previewItemDidChangedToNewTitle(nil)"}));

    QTemporaryDir dir;
    fakes::FakeProjectStore store;
    store.saveFolder = dir.filePath("TemporarySaveDirectory");
    store.preSaveProject();
    EXPECT_EQ(g_ProjectPath(), store.saveFolder);
    EXPECT_TRUE(QFileInfo(store.saveFolder).isDir());
    // The path is global and outlives `dir`; without this line later tests would see a deleted
    // folder.
    setG_ProjectPath(QString());
}
