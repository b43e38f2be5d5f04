// The output size chooser: the delivered list, the custom size sheet and what a new size sets.
#include "FlowTestSupport.h"

#include "appkit/ModalSession.h"
#include "export/windows/CustomExportSizeWndController.h"
#include "model/Globals.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

using flowtest::ProjectHost;
using flowtest::pump;

namespace {

// Gives the size chooser a real window to hang its sheet on. The parent stays null until SetUp
// points it at the fixture's window, and it is not owned here.
struct SheetHost : ProjectHost {
    QWidget* parent = nullptr;
    QWidget* sheetParentWindow() override { return parent; }
};

class ExportSizeTest : public ::testing::Test {
protected:
    // The global size is set before flushExportSize, so the chooser starts on 1280*720 whatever
    // ran earlier. The call log is emptied last, so that a test sees just its own calls;
    // host.changes is not reset here, and tests that count changes zero it themselves.
    void SetUp() override
    {
        setG_exportSize(makeSize(1280, 720));
        window.resize(600, 400);
        window.show();
        host.parent = &window;
        sizes.setPopUp(&pop);
        sizes.flushExportSize(g_exportSize());
        host.calls.clear();
    }
    // The export size is global to the process, so a size left behind would leak into later tests.
    void TearDown() override { setG_exportSize(saved); }

    // Item 0, then the sheet filled in and ended with Apply or Cancel.
    void custom(int width, int height, bool apply = true)
    {
        pop.setCurrentIndex(0);
        // The call returns while the sheet is still open, which lets the lines below find it
        // attached to the window and end it by hand.
        sizes.chooseExportSize();
        CustomExportSizeWndController& sheet = sizes.customSizeSheet();
        // A failed ASSERT leaves only this helper, not the test that called it; the test then runs
        // on into its own expectations.
        ASSERT_EQ(ModalSession::attachedSheet(&window), sheet.window());
        EXPECT_EQ(sheet.widthField()->text(), QString::number(int(g_exportSize().width)));
        sheet.initExportInterface(makeSize(width, height));
        if (apply)
            sheet.exportSizeSetApply();
        else
            sheet.exportSizeSetCancel();
    }

    // Read while the fixture is being constructed, before SetUp overwrites the global.
    Size saved = g_exportSize();
    QWidget window;
    QComboBox pop;
    SheetHost host;
    // Built from host, so it is declared after it and destroyed before it and before the combo
    // box.
    ExportSizeControl sizes{host};
};

} // namespace

TEST_F(ExportSizeTest, TheDeliveredListIsTheCustomEntryAndNineSizes)
{
    ASSERT_EQ(pop.count(), 10);
    EXPECT_EQ(pop.itemText(0), QStringLiteral("Custom Size..."));
    // A size title splits at the star into width and height, as "1280*720" gives "1280" and "720".
    // The loop starts at 1 because the custom entry has no star.
    for (int i = 1; i < 10; ++i)
        EXPECT_EQ(pop.itemText(i).split('*').size(), 2) << i;
    EXPECT_EQ(pop.currentText(), QStringLiteral("1280*720"));
}

TEST_F(ExportSizeTest, CustomSizesInsertAtIndexOneThenRetitleItAndCancelReselects)
{
    struct Step {
        int width, height;
        bool apply;
        const char* item1;
        int count;
        const char* selected;
        Size size;
    };
    // The rows build on each other. 1000*600 is inserted and raises the count from 10 to 11;
    // 800*480 retitles that same item, so the count stays 11; the cancelled 200*200 leaves title,
    // selection and size at 800*480.
    const Step steps[] = {
        {1000, 600, true, "1000*600", 11, "1000*600", makeSize(1000, 600)},
        {800, 480, true, "800*480", 11, "800*480", makeSize(800, 480)},
        {200, 200, false, "800*480", 11, "800*480", makeSize(800, 480)},
    };
    for (const Step& s : steps) {
        host.changes = 0;
        custom(s.width, s.height, s.apply);
        EXPECT_EQ(pop.itemText(1).toStdString(), s.item1) << s.width;
        EXPECT_EQ(pop.count(), s.count) << s.width;
        EXPECT_EQ(pop.currentText().toStdString(), s.selected) << s.width;
        EXPECT_EQ(g_exportSize(), s.size) << s.width;
        // The event loop has not turned since the sheet ended, so a delayed change cannot have
        // arrived yet.
        EXPECT_EQ(host.changes, 0) << "the change waits 0.05 s";
        pump(120);
        EXPECT_EQ(host.changes, 1) << "one change, also for a cancel: " << s.width;
    }
}

TEST_F(ExportSizeTest, AReadyMadeSizeIsSelectedWithoutAddingAndTheCurrentOneFilesNothing)
{
    sizes.flushExportSize(makeSize(640, 480));
    EXPECT_EQ(pop.count(), 10);
    EXPECT_EQ(pop.currentText(), QStringLiteral("640*480"));
    // The host logs the size as width*height, the same form as the titles.
    EXPECT_TRUE(host.calls.contains(QStringLiteral("displaySizeDidChange(640*480)")));

    host.changes = 0;
    sizes.chooseExportSize(); // the selected item is the current size
    pump(120);
    EXPECT_EQ(host.changes, 0);

    // findText gives -1 for a title that is not in the list, so this relies on 1920*1080 being one
    // of the delivered sizes.
    pop.setCurrentIndex(pop.findText(QStringLiteral("1920*1080")));
    sizes.chooseExportSize();
    EXPECT_EQ(g_exportSize(), makeSize(1920, 1080));
    pump(120);
    EXPECT_EQ(host.changes, 1);
}

TEST_F(ExportSizeTest, TitlesThatAreNotSizesAndSizesThatAreNotPositiveKeepTheCurrentSize)
{
    // Three parts instead of two: the title starts like a size but must not be read as 1024*576.
    pop.setItemText(3, QStringLiteral("1024*576*2"));
    pop.setCurrentIndex(3);
    EXPECT_EQ(sizes.getExportSize(), g_exportSize());
    pop.setCurrentIndex(0);
    EXPECT_EQ(sizes.getExportSize(), g_exportSize());

    // NAN needs its own case because it compares false with everything, so a plain "not above
    // zero" test lets it through; INFINITY is positive and passes such a test too. Item 0 is still
    // selected when the loop starts, so the title check also shows that a refused size reselects
    // the current one.
    for (const Size bad : {makeSize(0, 0), makeSize(-4, 600), makeSize(NAN, 480), makeSize(INFINITY, 480)}) {
        sizes.flushExportSize(bad);
        EXPECT_EQ(g_exportSize(), makeSize(1280, 720));
        EXPECT_EQ(pop.currentText(), QStringLiteral("1280*720"));
    }
}
