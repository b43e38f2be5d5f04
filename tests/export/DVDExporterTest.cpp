/*
 * Runs DVDExporter from project settings to finished disc. A project is built from an aspect and a
 * format number, a rendered video goes to startBurnDVDVideo, and isFinished is polled until the
 * run ends. The disc folder or image is then read back, along with the alerts and workspace
 * requests caught by the recorders. Two tests do the real authoring. Two others install fake works
 * through setWorkflowSetup, which has to happen before the start, to check path handling and
 * cancelling without encoding.
 */
#include "DVDTestSupport.h"
#include "ExportFixtures.h"

#include "appkit/AlertPanel.h"
#include "foundation/MainThread.h"
#include "foundation/Workspace.h"
#include "export/DVDExporter.h"
#include "export/DVDTitleData.h"
#include "export/HalvernExtention.h"
#include "halvern/Halvern.h"
#include "halvern/HalvernResource.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Picks the first built-in menu of the given aspect that has music, or null when there is none, so
// callers assert on it. The music matters to the folder test, which looks for an ac3 stream in the
// menu's VOB.
std::shared_ptr<DVDMenu> builtInMenu(int aspect)
{
    for (const auto& menu : HalvernResource::share().menus()) {
        if (menu->aspectType() == aspect && menu->music())
            return menu;
    }
    return nullptr;
}

// The run goes on after startBurnDVDVideo returns, so tests poll for its end. The default of two
// minutes leaves room for real encoding; tests with fake works pass 20 seconds.
bool waitUntilFinished(DVDExporter& exporter, int ms = 120000)
{
    return testsupport::waitFor([&] { return exporter.isFinished(); }, ms);
}

} // namespace

TEST(DVDExporter, BuildsTheProjectFromTheSettings)
{
    // Settings beyond 0 and 1 are covered too: aspect 2 gives type 0 (4:3), and format 7 gives 1,
    // just as format 1 does. The frame is 720 wide in either shape, so only the display aspect
    // tells wide from normal. The rate is a fraction: 30000/1001 is about 29.97 frames a second.
    const struct {
        int64_t aspect, format;
        int aspectType, tv;
        int width, height, rate, frame;
        float displayAspect;
    } cases[] = {
        {0, 0, 0, 0, 720, 480, 30000, 1001, 4.0f / 3},
        {1, 0, 1, 0, 720, 480, 30000, 1001, 16.0f / 9},
        {2, 1, 0, 1, 720, 576, 25, 1, 4.0f / 3},
        {1, 7, 1, 1, 720, 576, 25, 1, 16.0f / 9},
    };
    for (const auto& c : cases) {
        DVDExporter exporter;
        // Finished means that no project is held: this is true before buildDVDMenu and false right
        // after it, although nothing is running yet.
        EXPECT_TRUE(exporter.isFinished());
        EXPECT_EQ(exporter.dvdVideoFormat().width, 0) << "no project, no format";
        exporter.buildDVDMenu(nullptr, c.aspect, c.format);
        ASSERT_TRUE(exporter.dvd());
        EXPECT_FALSE(exporter.isFinished());
        EXPECT_EQ(exporter.dvd()->aspectType(), c.aspectType);
        EXPECT_EQ(exporter.dvd()->format(), c.tv);
        EXPECT_TRUE(exporter.dvd()->loopVideo());
        const CXFFMovieFileOutputFormat f = exporter.dvdVideoFormat();
        EXPECT_EQ(f.width, c.width);
        EXPECT_EQ(f.height, c.height);
        EXPECT_EQ(f.framerate, c.rate);
        EXPECT_EQ(f.frameTime, c.frame);
        EXPECT_FLOAT_EQ(f.aspect, c.displayAspect);
        EXPECT_EQ(f.video_bitrate, 8000000);
        EXPECT_EQ(f.video_codec, cx_get_codec_id_by_name("mpeg2"));
        EXPECT_EQ(f.audio_codec, cx_get_codec_id_by_name("ac3"));
        EXPECT_EQ(f.sample_rate, 48000);
        EXPECT_EQ(f.audio_bitrate, 448000);
        EXPECT_EQ(f.channel_layout, cx_get_default_movie_file_ouput_format().channel_layout);
        EXPECT_DOUBLE_EQ(exporter.progress(), 0.0);
        exporter.cancel(); // nothing to cancel yet
    }
}

TEST(HalvernExtention, OnlyAspectTypeOneIsWide)
{
    for (int type : {0, 1, 2, -1}) {
        Halvern dvd;
        dvd.setAspectType(type);
        // The project holds its bitrate in thousands: 6000 here becomes 6000000 in the output
        // format.
        dvd.setDvdBitrate(6000);
        const CXFFMovieFileOutputFormat f = HalvernExtention::dvdVideoFormat(dvd);
        EXPECT_FLOAT_EQ(f.aspect, type == 1 ? 16.0f / 9 : 4.0f / 3) << type;
        EXPECT_EQ(f.video_bitrate, 6000000);
    }
}

// Each unusable input is refused inside startBurnDVDVideo itself, so the alert is checked straight
// after the call, with no waiting. No workflow is left behind, but the project is.
TEST(DVDExporter, UnusableRenderGivesConvertFailed)
{
    exportfixtures::ScratchScope scratch;
    QTemporaryDir dir;
    const QString shortFile = dir.filePath(QStringLiteral("short.dvd"));
    const QString soundOnly = dir.filePath(QStringLiteral("sound.dvd"));
    const QString broken = dir.filePath(QStringLiteral("broken.dvd"));
    ASSERT_TRUE(dvdtest::makeDvdVideo(shortFile, 0.8));
    ASSERT_TRUE(dvdtest::makeDvdVideo(soundOnly, 2.0, false, false, false, true));
    QFile junk(broken);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The file exists and has a size, so it can only be turned down by trying to read it as a
    // video, unlike the missing path in the list below.
    junk.write(QByteArray(10000, 'j'));
    junk.close();
    for (const QString& path : {shortFile, soundOnly, broken, dir.filePath(QStringLiteral("missing.dvd"))}) {
        // A new recorder and exporter for each path, so the count of one alert belongs to that
        // path alone.
        AlertRecorder alerts;
        DVDExporter exporter;
        exporter.buildDVDMenu(nullptr, 0, 0);
        exporter.startBurnDVDVideo(path, dir.filePath(QStringLiteral("out.dvdmedia")), QStringLiteral("Name"));
        ASSERT_EQ(alerts.count(), 1u) << path.toStdString();
        EXPECT_EQ(alerts.last().title, QStringLiteral("Convert failed"));
        EXPECT_TRUE(alerts.last().message.isEmpty());
        EXPECT_FALSE(exporter.workflow());
        EXPECT_FALSE(exporter.isFinished()) << "the project stays until the user cancels";
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("out.dvdmedia"))));
    }
}

TEST(DVDExporter, TitleOfExactlyOneSecondIsAccepted)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("one.dvd"));
    ASSERT_TRUE(dvdtest::makeDvdVideo(path, 1.2));
    auto title = DVDExporter::createNewTitleByPath(path);
    ASSERT_TRUE(title);
    ASSERT_EQ(title->mediaArray().size(), 1u);
    // The media points back to the title that holds it, and the title takes over the media's name.
    EXPECT_EQ(title->mediaArray().front()->superData(), title.get());
    EXPECT_EQ(title->name(), title->mediaArray().front()->name());
}

TEST(DVDExporter, AuthorsAFolderWithAMotionMenu)
{
    // Declared first and so destroyed last: the exporter is gone before the scratch folder that
    // holds its work files. The end of the test checks that workFolderBase lies under this path.
    exportfixtures::ScratchScope scratch;
    QTemporaryDir dir;
    const QString video = dir.filePath(QStringLiteral("tempVideo.dvd"));
    ASSERT_TRUE(dvdtest::makeDvdVideo(video, 2.5));
    auto menu = builtInMenu(0);
    ASSERT_TRUE(menu);
    AlertRecorder alerts;
    WorkspaceRecorder workspace;
    DVDExporter exporter;
    exporter.buildDVDMenu(menu, 0, 0);
    // A path without the .iso ending is authored as a folder, so outputfolder is set and outputIso
    // stays empty.
    const QString folder = dir.filePath(QStringLiteral("My Disc.dvdmedia"));
    exporter.startBurnDVDVideo(video, folder, QStringLiteral("My Disc"));
    ASSERT_TRUE(exporter.workflow());
    EXPECT_EQ(exporter.outputfolder(), folder);
    EXPECT_TRUE(exporter.outputIso().isEmpty());
    ASSERT_TRUE(waitUntilFinished(exporter));
    EXPECT_EQ(alerts.count(), 0u) << (alerts.count() ? alerts.last().message.toStdString() : std::string());

    // treeOf sorts its names and lists hidden files as well, so this comparison also fails on
    // anything extra in the disc folder. VTS_01_0.VOB holds the menu and VTS_01_1.VOB the title.
    EXPECT_EQ(
        dvdtest::treeOf(folder),
        (QStringList{"AUDIO_TS", "VIDEO_TS", "VIDEO_TS/VIDEO_TS.BUP", "VIDEO_TS/VIDEO_TS.IFO", "VIDEO_TS/VTS_01_0.BUP",
                     "VIDEO_TS/VTS_01_0.IFO", "VIDEO_TS/VTS_01_0.VOB", "VIDEO_TS/VTS_01_1.VOB"}));
    const dvdtest::DiscInfo disc = dvdtest::readDisc(folder);
    EXPECT_TRUE(disc.opened);
    EXPECT_EQ(disc.titles, 1);
    EXPECT_NEAR(disc.firstTitleSeconds, 2.5, 0.2);
    EXPECT_TRUE(disc.hasMenu);
    // The aspect code of the DVD format: 0 stands for 4:3, and the wide disc in the next test
    // reads 3 for 16:9.
    EXPECT_EQ(disc.aspect, 0);

    const dvdtest::StreamInfo title = dvdtest::probeStreams(folder + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB"));
    EXPECT_EQ(title.videoCodec, QStringLiteral("mpeg2video"));
    EXPECT_EQ(title.width, 720);
    EXPECT_EQ(title.height, 480);
    EXPECT_EQ(title.frameRate, QStringLiteral("30000/1001"));
    EXPECT_EQ(title.displayAspect, QStringLiteral("4:3"));
    EXPECT_EQ(title.audioCodec, QStringLiteral("ac3"));
    EXPECT_EQ(title.sampleRate, 48000);
    EXPECT_EQ(title.audioBitRate, 448000);
    // The menu was encoded by our encoder in the project's format.
    const dvdtest::StreamInfo menuVideo = dvdtest::probeStreams(folder + QStringLiteral("/VIDEO_TS/VTS_01_0.VOB"));
    EXPECT_EQ(menuVideo.videoCodec, QStringLiteral("mpeg2video"));
    EXPECT_EQ(menuVideo.width, 720);
    EXPECT_EQ(menuVideo.audioCodec, QStringLiteral("ac3"));

    // A successful run reveals its result exactly once, and its work folder is already empty by
    // the time isFinished turns true.
    ASSERT_EQ(workspace.requests().size(), 1u);
    EXPECT_EQ(workspace.requests().front().path, folder);
    EXPECT_TRUE(dvdtest::treeOf(DVDExporter::workFolderBase()).isEmpty());
    EXPECT_TRUE(DVDExporter::workFolderBase().startsWith(scratch.path()));
    EXPECT_TRUE(QFileInfo::exists(video)) << "the rendered file is linked, not taken";
}

TEST(DVDExporter, AuthorsAPalWideImageWithoutMenu)
{
    exportfixtures::ScratchScope scratch;
    QTemporaryDir dir;
    const QString video = dir.filePath(QStringLiteral("tempVideo.dvd"));
    ASSERT_TRUE(dvdtest::makeDvdVideo(video, 2.0, true, true));
    AlertRecorder alerts;
    WorkspaceRecorder workspace;
    DVDExporter exporter;
    // Aspect 1 and format 1 make a wide PAL project, and the null menu leaves the disc without
    // one.
    exporter.buildDVDMenu(nullptr, 1, 1);
    const QString iso = dir.filePath(QStringLiteral("holiday.iso"));
    exporter.startBurnDVDVideo(video, iso, QStringLiteral("Summer holiday 2026 at the sea, day one"));
    EXPECT_EQ(exporter.outputIso(), iso);
    ASSERT_TRUE(waitUntilFinished(exporter));
    EXPECT_EQ(alerts.count(), 0u);
    const dvdtest::DiscInfo disc = dvdtest::readDisc(iso);
    EXPECT_TRUE(disc.opened);
    EXPECT_EQ(disc.titles, 1);
    EXPECT_NEAR(disc.firstTitleSeconds, 2.0, 0.2);
    EXPECT_FALSE(disc.hasMenu);
    EXPECT_EQ(disc.aspect, 3);
    // The volume name is put in capitals, the comma and the space after it leave a single
    // underscore, and the result is cut at 32 characters, which here falls after the D of "day".
    EXPECT_EQ(disc.volumeName, QStringLiteral("SUMMER_HOLIDAY_2026_AT_THE_SEA_D"));
    ASSERT_EQ(workspace.requests().size(), 1u);
    EXPECT_EQ(workspace.requests().front().path, iso);
    EXPECT_TRUE(dvdtest::treeOf(DVDExporter::workFolderBase()).isEmpty());
}

// The check for the .iso ending minds the case: disc.ISO is taken as a folder name, and a
// directory of that name is made.
TEST(DVDExporter, UpperCaseIsoIsAFolder)
{
    exportfixtures::ScratchScope scratch;
    QTemporaryDir dir;
    const QString video = dir.filePath(QStringLiteral("tempVideo.dvd"));
    ASSERT_TRUE(dvdtest::makeDvdVideo(video, 1.5));
    DVDExporter exporter;
    // The fake works have to be in place before the workflow starts, so the setup is handed over
    // before startBurnDVDVideo.
    exporter.setWorkflowSetup([](BurnDVDWorkflow& workflow) {
        workflow.setWorkFactory(dvdtest::fakeFactory(std::make_shared<dvdtest::FakeJournal>()));
    });
    exporter.buildDVDMenu(nullptr, 0, 0);
    const QString path = dir.filePath(QStringLiteral("disc.ISO"));
    exporter.startBurnDVDVideo(video, path, QStringLiteral("disc"));
    EXPECT_EQ(exporter.outputfolder(), path);
    EXPECT_TRUE(exporter.outputIso().isEmpty());
    EXPECT_FALSE(exporter.isBurn());
    ASSERT_TRUE(waitUntilFinished(exporter, 20000));
    // The fake file system work writes to dvd.dvdmedia in the work folder, so a directory at this
    // path shows that the run carried its result over.
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST(DVDExporter, CancelledRunRevealsNothing)
{
    exportfixtures::ScratchScope scratch;
    QTemporaryDir dir;
    const QString video = dir.filePath(QStringLiteral("tempVideo.dvd"));
    ASSERT_TRUE(dvdtest::makeDvdVideo(video, 1.5));
    AlertRecorder alerts;
    WorkspaceRecorder workspace;
    auto journal = std::make_shared<dvdtest::FakeJournal>();
    DVDExporter exporter;
    journal->hookStep = QStringLiteral("fs");
    // Runs from within the fake "fs" step, which checks for a cancel as soon as record() returns
    // and then leaves without writing. The hook holds the exporter by reference, so the wait below
    // must see the run end before the exporter goes out of scope.
    journal->hook = [&] { performOnMainThread([&] { exporter.cancel(); }, true); };
    exporter.setWorkflowSetup(
        [journal](BurnDVDWorkflow& workflow) { workflow.setWorkFactory(dvdtest::fakeFactory(journal)); });
    exporter.buildDVDMenu(nullptr, 0, 0);
    const QString iso = dir.filePath(QStringLiteral("disc.iso"));
    exporter.startBurnDVDVideo(video, iso, QStringLiteral("disc"));
    ASSERT_TRUE(waitUntilFinished(exporter, 20000));
    // A cancel is not a failure: it leaves no image, reveals nothing, raises no alert and still
    // clears the work folder.
    EXPECT_FALSE(QFileInfo::exists(iso));
    EXPECT_TRUE(workspace.requests().empty());
    EXPECT_EQ(alerts.count(), 0u);
    EXPECT_TRUE(dvdtest::treeOf(DVDExporter::workFolderBase()).isEmpty());
}
