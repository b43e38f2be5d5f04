// Pictures of the record dialogs and the recordings tabs, written as PNGs for a person to look at
// (into $STUDIO_SCREENSHOT_DIR, or "screenshots" beside the test program).
#include "RecordTestSupport.h"

#include "foundation/Color.h"
#include "library/record/RecordAudioWndController.h"
#include "library/record/RecordMediaViewController.h"
#include "library/record/RecordVideoWndController.h"
#include "library/record/RecordImageBrowserView.h"
#include "library/record/TimeShowView.h"
#include "appkit/ImageBrowserThumbnails.h"
#include "foundation/MainThread.h"
#include "support/TestMedia.h"
#include "support/TestSupport.h"
#include "tamsel/CaptureView.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace recordtest;
using testsupport::waitFor;

namespace {

// Creates the folder when it is missing, so callers can save to the returned path at once.
QString shotPath(const QString& name)
{
    const QString folder = qEnvironmentVariableIsSet("STUDIO_SCREENSHOT_DIR")
                               ? qEnvironmentVariable("STUDIO_SCREENSHOT_DIR")
                               : QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}

// The ASSERT lines leave just this helper, not the calling test, which goes on to its next picture
// or clean-up.
void save(QWidget* widget, const QString& name)
{
    const QImage shot = widget->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(shotPath(name), "PNG"));
    // Something is drawn: not one flat colour.
    const QRgb first = shot.pixel(0, 0);
    // Looks at every third pixel of every third row and stops at the first that differs from the
    // corner, which is enough to tell a drawn window from a blank one.
    bool varied = false;
    for (int y = 0; y < shot.height() && !varied; y += 3)
        for (int x = 0; x < shot.width() && !varied; x += 3)
            varied = shot.pixel(x, y) != first;
    EXPECT_TRUE(varied) << name.toStdString();
}

// The tab is given its colours and font from outside, so the tests supply a dark panel with white
// text.
void panelColours(RecordMediaViewController& c)
{
    c.setRecordBackColor(colorWithRGBA(0.16, 0.16, 0.16), whiteColor(),
                         QFontDatabase::systemFont(QFontDatabase::GeneralFont));
}

TEST(RecordScreenshotTest, VoiceoverDialog)
{
    RecordAudioWndController dialog;
    dialog.setDeviceProvider(devices({toneDevice(30, "Built-in Microphone"), toneDevice(30, "USB Headset")}));
    dialog.setLevelSource([] { return 0.18; });
    dialog.showWindow();
    // Five ticks bring the meter to its steady value, here 3 * 0.18 = 0.54 of the maximum,
    // whatever the shared history held before.
    for (int i = 0; i < 6; ++i)
        dialog.showLevelTimer();
    // Lets pending layout and paint events run before the picture is taken.
    pump(50);
    save(dialog.window(), "RecordAudioWnd.png");
    dialog.close();
}

TEST(RecordScreenshotTest, CameraDialogWhileRecording)
{
    TempPathScope temp;
    RecordVideoWndController dialog;
    dialog.setDeviceProvider(devices({toneDevice(30, "Built-in Microphone")}, {testCamera(30, "Test camera")}));
    dialog.window();
    dialog.resetVideoAudioDevicePopBtn();
    // Index 0 is "None", so 1 is the microphone. The boxes must be filled before this line, and
    // the flush after it applies the choice.
    dialog.microphonePopUp()->setCurrentIndex(1);
    dialog.flushRecordDeviceSource();
    dialog.setLevelSource([] { return 0.12; });
    dialog.showWindow();
    // The camera delivers its pictures asynchronously; without this wait the preview could be
    // saved empty.
    ASSERT_TRUE(waitFor([&] { return !dialog.videoRecorder().previewImage().isNull(); }, 3000));
    for (int i = 0; i < 6; ++i)
        dialog.showLevelTimer();
    // Set by hand, as no recording is started here: 3725.5 seconds shows as 01:02:05.50.
    dialog.timeShowView()->setShowTime(3725.5f);
    pump(200);
    save(dialog.window(), "RecordVideoWnd.png");
    dialog.close();
    // Background work left by the dialog ends before the temporary folder is removed.
    waitForDetachedThreads(5000);
}

TEST(RecordScreenshotTest, RecordedAudioAndVideoTabs)
{
    QTemporaryDir audio, video;
    // Empty files will do, because the audio tab shows a preview by path and makes no stills.
    for (const char* name : {"2012-05-14 09:03:27.m4a", "2012-05-14 09:03:27_0.m4a", "2012-05-14 09:15:02.m4a"}) {
        QFile f(audio.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // These must be real movies, since the tab shows their first frames.
    for (const char* name : {"2012-05-14 10-00-00.mov", "2012-05-14 10-05-30.mov"})
        ASSERT_TRUE(testmedia::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=10:duration=0.5", "-c:v",
                                          "libx264", "-pix_fmt", "yuv420p", video.filePath(name)}));

    RecordMediaViewController audioTab(audio.path());
    audioTab.view()->resize(300, 360);
    panelColours(audioTab);
    audioTab.vRecordImageBrowserView()->setSelectionIndexes({1});
    audioTab.view()->show();
    ImageBrowserView* grid = audioTab.vRecordImageBrowserView();
    // Waits until no thumbnail is pending, so the picture does not catch a half-filled grid.
    ASSERT_TRUE(waitFor([&] { return grid->thumbnails()->pendingCount() == 0; }, 5000));
    pump(50);
    save(audioTab.view(), "RecordAudioTab.png");

    RecordMediaViewController videoTab;
    // The mode has to be set before the folder is listed, so this tab gets its path later through
    // updateRecordDirectoryPath and not in the constructor.
    videoTab.setBIsVideoRecordDirecotry(true);
    videoTab.view()->resize(300, 360);
    panelColours(videoTab);
    videoTab.updateRecordDirectoryPath(video.path());
    videoTab.view()->show();
    ASSERT_TRUE(waitFor([&] { return !videoTab.isMakingStills(); }, 10000));
    pump(50);
    save(videoTab.view(), "RecordVideoTab.png");
}

} // namespace
