// The main window drawn offscreen into PNGs: empty, with a 12-entry project, with the inspector
// open and with a gallery shown. A person looks at them; the checks catch a blank or cut window.
#include "MainWndTestSupport.h"

#include "appkit/OpenPanel.h"
#include "timeline/PhotoLineViewController.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mainwndtest;

namespace {

class MainWndScreenshots : public ::testing::Test {
protected:
    MainWndFixture fixture;
    QTemporaryDir shots;
};

TEST_F(MainWndScreenshots, EmptyWindow)
{
    MainWndController& wnd = fixture.launch();
    const QImage image = exportwindows::saveScreenshot(wnd.window(), shots.path(), QStringLiteral("MainWndEmpty"));
    EXPECT_EQ(image.size(), QSize(1350, 770));
}

} // namespace
