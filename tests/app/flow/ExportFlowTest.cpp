// The main window's export flow through the real export windows, exporter and DVD author: the
// checks before an export, the audio list, a movie and DVDs from the window, a burn to the
// file-backed drive, failures, and cancels at random moments.
#include "FlowTestSupport.h"

#include "ExportFixtures.h"
#include "ExportWindowsTestSupport.h"

#include "appkit/AlertPanel.h"
#include "appkit/View.h"
#include "export/DVDExporter.h"
#include "export/TimelineConverter.h"
#include "export/TimelineOutputMusicItem.h"
#include "export/windows/ExportMenuViewController.h"
#include "export/windows/ExportWndController.h"
#include "export/windows/ProgressWndController.h"
#include "foundation/RunLoopTimer.h"
#include "foundation/Workspace.h"
#include "halvern/DVDBurn.h"
#include "halvern/Halvern.h"
#include "model/Globals.h"
#include "picture/CIImage.h"
#include "render/PlayerFakes.h"
#include "support/DVDDisc.h"
#include "support/LogCapture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <random>

using exportwindows::ScopedExportFolders;
using flowtest::pump;

namespace {

// Takes the main window's part for the flow: it supplies the length, the frames and the audio, and
// counts the calls so that tests can tell what the flow asked for.
struct FlowHost : ExportFlowHost {
    float length = 3;
    int saves = 0;
    int pauses = 0;
    bool playing = false;
    bool recording = false;
    int stops = 0;
    std::vector<std::shared_ptr<MusicItemSource>> audio;
    // Atomic, so the count holds even if frames are drawn on a thread other than the test's.
    std::atomic<int> frames{0};
    // Set in SetUp, because the flow is built from the host and cannot exist before it.
    // getVideoImageAtTime dereferences it, so no frame may be asked for earlier.
    ExportFlow* flow = nullptr;

    float getVideoLength() override { return length; }
    bool isPlaying() override { return playing; }
    void playMovie() override
    {
        ++pauses;
        // A toggle, as in the window: a call while nothing plays would start playback, so the flow
        // has to ask isPlaying first.
        playing = !playing;
    }
    bool isRecordingVoiceover() override { return recording; }
    void stopVoiceoverRecord() override
    {
        ++stops;
        recording = false;
    }
    void saveProject() override { ++saves; }
    CIImage getVideoImageAtTime(double t) override
    {
        ++frames;
        const CXFFMovieFileOutputFormat f = flow->outputFormat();
        // The grey climbs from 0.2 towards 0.8 within each second and then drops back, so t = 1.5
        // gives 0.5. Successive frames differ, and the crop gives the plain colour the size of the
        // current output format.
        const double v = 0.2 + 0.6 * std::fmod(t, 1.0);
        return CIImage::imageWithColor(CIColor(v, v, v)).imageByCroppingToRect(CIRect(0, 0, f.width, f.height));
    }
    std::vector<std::shared_ptr<MusicItemSource>> exportAudioItems() override { return audio; }
};

class ExportFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.flow = &flow;
        setG_exportSize(makeSize(1280, 720));
        // A short poll, 50 ms, lets the flow notice the end of a step soon and keeps the tests
        // quick.
        flow.setPollInterval(0.05);
    }
    void TearDown() override { setG_exportSize(savedSize); }

    ExportWndController& wnd() { return flow.exportWnd(); }
    template <class T>
    T* outlet(const char* name)
    {
        return wnd().outlet<T>(QString::fromLatin1(name));
    }
    // Runs the export window for the kind through the window's menu road; the setup runs
    // inside its modal loop, then Share is pressed. Returns when the export has ended.
    void exportThroughWindow(int kind, const std::function<void()>& setup)
    {
        // The export window blocks in its modal loop, so the setup and the press of Share are
        // queued first and run once that loop turns.
        performAfterDelay(&flow, 0, [this, setup] {
            if (setup)
                setup();
            wnd().share();
        });
        switch (kind) {
        case ExportWndController::KindDVD:
            flow.exportToDVD();
            break;
        case ExportWndController::KindMovie:
            flow.exportToMovie();
            break;
        default:
            FAIL() << "kind " << kind;
        }
    }
    void chooseDVDOutput(int output, const QString& name)
    {
        // The output constants serve as the popup's indexes. Setting the index in code is followed
        // by an explicit burnTypeChanged, so the window takes up the new output.
        outlet<QComboBox>("popBurnType_")->setCurrentIndex(output);
        wnd().burnTypeChanged();
        outlet<QLineEdit>("edtDVDName_")->setText(name);
    }
    static void touch(const QString& path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    // Read while the fixture is constructed, before SetUp changes the global size, so TearDown can
    // put the earlier one back.
    Size savedSize = g_exportSize();
    exportfixtures::ScratchScope scratch;
    ScopedExportFolders folders;
    AlertRecorder alerts;
    WorkspaceRecorder workspace;
    FlowHost host;
    // Has to follow host, which it refers to: built after it and destroyed before it.
    ExportFlow flow{host};
};

// start and end are the item's span on the timeline, trimStart and trimEnd the part of the sound
// that is used. Each item gets a fade-in of 0.5 s.
std::shared_ptr<playerfakes::FakeMusicItem> audioItem(float start, float end, float trimStart, float trimEnd,
                                                      float fadeOut = 0)
{
    auto item = playerfakes::makeMusicItem(QStringLiteral("song.m4a"), start, end, trimStart, trimEnd);
    item->fadeOut = fadeOut;
    item->fadeIn = 0.5f;
    return item;
}

} // namespace

TEST(ExportFlowAudioList, EachItemRepeatsItsTrimmedSoundOverItsSpanAndEndsFadingOut)
{
    struct Piece {
        double start, mediaStart, duration, fadeOut;
    };
    struct Case {
        const char* what;
        std::shared_ptr<playerfakes::FakeMusicItem> item;
        std::vector<Piece> pieces;
    };
    // In the first case the sound lasts 12 - 2 = 10 s and the span 30 - 5 = 25 s, so pieces start
    // at 5, 15 and 25, each from media second 2, and the last is cut to 5 s. The last piece fades
    // out over at least 3 s: 0 becomes 3, while 5 stays 5. Three float thirds do not add up to
    // exactly 1, yet must not yield a fourth piece of almost no length. An empty, backwards or NaN
    // range yields no piece.
    const Case cases[] = {
        {"10 s over 25 s", audioItem(5, 30, 2, 12), {{5, 2, 10, 0}, {15, 2, 10, 0}, {25, 2, 5, 3}}},
        {"span shorter than the sound", audioItem(0, 4, 1, 11), {{0, 1, 4, 3}}},
        {"a longer fade-out stays", audioItem(0, 8, 0, 10, 5), {{0, 0, 8, 5}}},
        {"whole repetitions add no sliver",
         audioItem(0, 1, 0, 1.0f / 3),
         {{0, 0, 1.0 / 3, 0}, {1.0 / 3, 0, 1.0 / 3, 0}, {2.0 / 3, 0, 1.0 / 3, 3}}},
        {"no sound", audioItem(0, 10, 4, 4), {}},
        {"sound backwards", audioItem(0, 10, 6, 4), {}},
        {"no span", audioItem(3, 3, 0, 10), {}},
        {"negative span", audioItem(5, 2, 0, 10), {}},
        {"not a number", audioItem(0, NAN, 0, 10), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto list = ExportFlow::musicItemArrays({c.item});
        // An assertion rather than an expectation, because the loop below indexes both lists by
        // the same i.
        ASSERT_EQ(list.size(), c.pieces.size());
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_NEAR(list[i]->start(), c.pieces[i].start, 1e-5) << i;
            EXPECT_NEAR(list[i]->mediaStart(), c.pieces[i].mediaStart, 1e-5) << i;
            EXPECT_NEAR(list[i]->mediaDuration(), c.pieces[i].duration, 1e-5) << i;
            EXPECT_NEAR(list[i]->fadeOut(), c.pieces[i].fadeOut, 1e-5) << i;
            // The fade-in is carried by every repetition, unlike the fade-out, which the earlier
            // pieces have as 0.
            EXPECT_DOUBLE_EQ(list[i]->fadeIn(), 0.5);
            EXPECT_EQ(list[i]->path(), QStringLiteral("song.m4a"));
        }
    }
    // Several items keep their order: music, clip sound, voice-over.
    const auto list = ExportFlow::musicItemArrays({audioItem(0, 2, 0, 5), nullptr, audioItem(1, 3, 0, 5)});
    // The null entry is skipped, not turned into an empty item.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_DOUBLE_EQ(list[1]->start(), 1);
}

TEST_F(ExportFlowTest, ATimelineOfATenthOfASecondOnlyShowsTheMessage)
{
    // 0.1 itself is still refused, so the limit is inclusive.
    for (float length : {0.0f, 0.1f}) {
        host.length = length;
        testsupport::LogCapture log;
        flow.exportMovie();
        flow.exportToMovie();
        flow.exportToDVD();
        // Three ways into the export each show one alert, and the recorder is not cleared between
        // lengths, so the count is 3 and then 6.
        ASSERT_EQ(alerts.count(), length == 0 ? 3u : 6u);
        EXPECT_EQ(alerts.last().title, QStringLiteral("The export video is null, please load your photo or video."));
        EXPECT_EQ(alerts.last().buttons, QStringList{QStringLiteral("OK")});
        // The refusal comes before the save, the converter and the log line.
        EXPECT_EQ(host.saves, 0);
        EXPECT_EQ(flow.timelineConverter(), nullptr);
        EXPECT_FALSE(log.contains(QStringLiteral("ExportMovie")));
    }
}

TEST_F(ExportFlowTest, TheButtonPausesFinishesTheVoiceOverAndSavesBeforeTheWindow)
{
    host.playing = true;
    host.recording = true;
    testsupport::LogCapture log;
    // The window opens; Cancel closes it.
    performAfterDelay(&flow, 0, [this] { wnd().cancel(); });
    flow.exportMovie();
    // playMovie toggles, so false here also shows that it was not called twice.
    EXPECT_FALSE(host.playing);
    EXPECT_EQ(host.stops, 1);
    EXPECT_EQ(host.saves, 1);
    EXPECT_TRUE(log.lines().contains(QStringLiteral("ExportMovie")));
    EXPECT_EQ(wnd().shareType_(), int(ExportWndController::KindMovie));
    EXPECT_EQ(flow.timelineConverter(), nullptr);
}

TEST_F(ExportFlowTest, TheButtonShowsThePopOverWhoseEntryRunsTheExportWindow)
{
    View button(Rect{{0, 0}, {40, 30}});
    button.show();
    // Given a view, exportMovie shows the pop-over there instead of opening the export window, and
    // the project is saved at this point, before an entry is picked.
    flow.exportMovie(&button);
    ASSERT_NE(flow.exportPopover(), nullptr);
    EXPECT_TRUE(flow.exportPopover()->isShown());
    EXPECT_EQ(host.saves, 1);

    testsupport::LogCapture log;
    // Queued first because the menu entry blocks in the export window's modal loop until Cancel.
    performAfterDelay(&flow, 0, [this] { wnd().cancel(); });
    flow.exportMenu().ExportFacebook();
    EXPECT_FALSE(flow.exportPopover()->isShown()) << "closed before the export window";
    EXPECT_TRUE(log.lines().contains(QStringLiteral("ExportFacebook")));
    EXPECT_EQ(wnd().shareType_(), int(ExportWndController::KindFacebook));
}

TEST_F(ExportFlowTest, AMovieOfThreeSecondsAt30FpsIs90H264FramesUnderTheNextFreeName)
{
    const QString data = folders.dataFolder();
    // An empty file takes the name trip.mov. The typed trip.mp4 has its extension replaced by
    // .mov, which is then taken, so the movie becomes trip_1.mov.
    touch(data + "/trip.mov");
    testsupport::LogCapture log;
    float rate = 0, kbps = 0;
    exportThroughWindow(ExportWndController::KindMovie, [&] {
        outlet<QLineEdit>("edtVideoName_")->setText(QStringLiteral("trip.mp4"));
        QComboBox* fps = outlet<QComboBox>("popFrameRate_");
        // findText gives -1 when nothing matches; the clamp picks entry 0 instead, and the check
        // of the rate below then fails the test if that is not 30.
        fps->setCurrentIndex(std::max(0, fps->findText(QStringLiteral("30"), Qt::MatchStartsWith)));
        QComboBox* bits = outlet<QComboBox>("popBitRate_");
        bits->setCurrentIndex(bits->count() - 1);
        rate = wnd().frameRate_();
        kbps = wnd().bitRate_();
    });
    ASSERT_FLOAT_EQ(rate, 30);
    const QString out = data + "/trip_1.mov";
    EXPECT_TRUE(alerts.records().empty()) << alerts.last().title.toStdString() << alerts.last().message.toStdString();
    ASSERT_TRUE(QFileInfo::exists(out));
    // The earlier file was made with 0 bytes, so any other size would mean it was written over.
    EXPECT_EQ(QFileInfo(data + "/trip.mov").size(), 0) << "the earlier movie is untouched";

    const exportfixtures::Probe p = exportfixtures::probe(out);
    EXPECT_EQ(p.videoCodec, QStringLiteral("h264"));
    EXPECT_EQ(p.width, 1280);
    EXPECT_EQ(p.height, 720);
    // 3 s at 30 frames a second.
    EXPECT_EQ(p.videoFrames, 90);
    ASSERT_NE(flow.timelineConverter(), nullptr);
    // The window counts in kilobits, the output format in bits.
    EXPECT_EQ(flow.timelineConverter()->format().video_bitrate, int(kbps * 1000));
    EXPECT_EQ(flow.timelineConverter()->format().framerate, 30);

    ASSERT_EQ(workspace.requests().size(), 1u);
    EXPECT_EQ(workspace.requests()[0].kind, WorkspaceRequest::Kind::RevealFile);
    EXPECT_EQ(workspace.requests()[0].path, out);
    EXPECT_FALSE(g_isConverting.load());
    EXPECT_FALSE(flow.progressWnd().isVisible());
    EXPECT_TRUE(log.lines().contains(QStringLiteral("ExportMovie")));
}

TEST_F(ExportFlowTest, TheOtherMovieKindsOpenOrRevealTheirFile)
{
    host.length = 0.5f;
    for (int kind : {ExportWndController::KindiTunes, ExportWndController::KindYouTube}) {
        // The recorder keeps requests across both kinds, so each pass counts from here.
        const size_t before = workspace.requests().size();
        wnd().shareVideoFormat(kind);
        outlet<QLineEdit>("edtVideoName_")->setText(QStringLiteral("kind%1").arg(kind));
        // Converts directly with the kind set above, without the modal window, and returns when
        // the export has ended.
        flow.startConverting();
        const auto& r = workspace.requests();
        if (kind == ExportWndController::KindiTunes) {
            ASSERT_EQ(r.size(), before + 1);
            EXPECT_EQ(r.back().kind, WorkspaceRequest::Kind::OpenFile);
        } else {
            // YouTube takes two requests in order: the movie is revealed, then the home page is
            // opened. iTunes takes one, which opens the file.
            ASSERT_EQ(r.size(), before + 2);
            EXPECT_EQ(r[before].kind, WorkspaceRequest::Kind::RevealFile);
            EXPECT_EQ(r.back().url, QUrl(ExportFlow::youTubeHomePage()));
        }
    }
}

TEST_F(ExportFlowTest, ADVDToAFolderAndToAnImageReadsBackWithItsName)
{
    host.length = 2;
    struct Case {
        int output;
        const char* name;
        const char* path;
    };
    for (const Case& c : {Case{ExportWndController::OutputFolder, "Wedding", "/Wedding.dvdmedia"},
                          Case{ExportWndController::OutputImage, "Party", "/Party.iso"}}) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        // What the bar shows while the timeline renders, and the most it shows afterwards.
        double whileRendering = 0, afterwards = 0;
        bool sampling = true;
        // Queues itself again every 10 ms while sampling is true, and so keeps reading the bar
        // during the blocking export.
        std::function<void()> sample = [&] {
            if (TimelineConverter* converter = flow.timelineConverter(); converter && flow.isExporting()) {
                // Sorts each reading by whether the timeline has finished converting, and keeps
                // the highest value of either phase.
                double& seen = converter->isConvertFinished() ? afterwards : whileRendering;
                seen = std::max(seen, flow.progressWnd().progressValue());
            }
            if (sampling)
                performAfterDelay(&flow, 0.01, sample);
        };
        performAfterDelay(&flow, 0, sample);
        exportThroughWindow(ExportWndController::KindDVD, [&] { chooseDVDOutput(c.output, c.name); });
        sampling = false;
        // One more sample may still be queued, and it refers to locals of this pass. The pump lets
        // it run and find sampling false before they go away.
        pump(30);
        // Rendering has the first half of the bar and authoring the second.
        EXPECT_LE(whileRendering, 0.5);
        EXPECT_GT(afterwards, 0.5);
        const QString out = folders.dataFolder() + c.path;
        EXPECT_TRUE(alerts.records().empty()) << alerts.last().title.toStdString();
        const testmedia::DiscInfo disc = testmedia::readDisc(out);
        ASSERT_TRUE(disc.opened) << out.toStdString();
        EXPECT_EQ(disc.titles, 1);
        EXPECT_NEAR(disc.firstTitleSeconds, 2.0, 0.5);
        // The volume name is checked for the image alone.
        if (c.output == ExportWndController::OutputImage) {
            EXPECT_TRUE(disc.volumeName.startsWith(QStringLiteral("PARTY"), Qt::CaseInsensitive))
                << disc.volumeName.toStdString();
        }
        EXPECT_TRUE(log.lines().contains(QStringLiteral("finish")));
        EXPECT_TRUE(log.lines().contains(QStringLiteral("ExportBurnDVD")));
        // The intermediate movie in the temporary folder has to be gone once the disc is made.
        EXPECT_FALSE(QFileInfo::exists(QDir(g_TempPath()).filePath(QStringLiteral("tempVideo.dvd"))));
        EXPECT_FALSE(g_isConverting.load());
        ASSERT_FALSE(workspace.requests().empty());
        EXPECT_EQ(workspace.requests().back().path, out);
    }
}

TEST_F(ExportFlowTest, ADVDBurnsToTheFileBackedDrive)
{
    host.length = 1.5f;
    QTemporaryDir discs;
    const QString image = discs.filePath(QStringLiteral("disc.img"));
    // The window is loaded before its burner is fetched, so that the drive is added to the one the
    // export will use.
    wnd().window();
    DVDBurn* burner = wnd().dVDBurn_();
    // Adds a drive that writes to the file, with a capacity of 1 GiB. The returned number is the
    // device's index, used for both selections below.
    const int device = burner->addFileDevice(image, qint64(1) << 30);
    testsupport::LogCapture log;
    exportThroughWindow(ExportWndController::KindDVD, [&] {
        chooseDVDOutput(ExportWndController::OutputBurn, QStringLiteral("Holiday"));
        // The device list is filled again after the drive was added, and only then can the new
        // index be selected. The status is updated last, from the chosen device.
        wnd().initDVDDeviceName();
        wnd().selectDVDDeviceWithIndex(device);
        burner->setDevice(device);
        wnd().updateDVDBurnStatus();
    });
    EXPECT_TRUE(log.lines().contains(QStringLiteral("finish")));
    // Reads back the file behind the drive, so the check covers what was burned and not just the
    // log.
    const testmedia::DiscInfo disc = testmedia::readDisc(image);
    ASSERT_TRUE(disc.opened);
    EXPECT_EQ(disc.titles, 1);
    EXPECT_TRUE(disc.volumeName.startsWith(QStringLiteral("HOLIDAY"), Qt::CaseInsensitive))
        << disc.volumeName.toStdString();
}

TEST_F(ExportFlowTest, ADVDTitleIsNamedAfterTheDiscNotTheScratchFile)
{
    host.length = 1.5f;
    QString titleName;
    // The DVD author's title, read while the workflow runs.
    std::function<void()> look;
    look = [&] {
        // The exporter, its disc and the first title appear one after another during the export,
        // so each is tested before the next is reached.
        if (DVDExporter* dvd = flow.dVDExporter(); dvd && dvd->dvd() && !dvd->dvd()->titles().empty())
            titleName = dvd->dvd()->titles().front()->name();
        // Looks again every 20 ms until a name is found or the export is over, so the chain ends
        // by itself.
        if (titleName.isEmpty() && flow.isExporting())
            performAfterDelay(&flow, 0.02, look);
    };
    // Starts 20 ms late, behind the press of Share queued at 0: a look that found no export
    // running would not queue another.
    performAfterDelay(&flow, 0.02, look);
    exportThroughWindow(ExportWndController::KindDVD,
                        [&] { chooseDVDOutput(ExportWndController::OutputFolder, QStringLiteral("Summer.dvdmedia")); });
    // The typed .dvdmedia is left out of the title.
    EXPECT_EQ(titleName, QStringLiteral("Summer"));
}

TEST_F(ExportFlowTest, AFolderThatCannotBeWrittenIsRefusedBeforeTheRender)
{
    wnd().shareVideoFormat(ExportWndController::KindMovie);
    const QString data = folders.dataFolder();
    // Removed after the kind is set and before the start, so the check made at the start meets a
    // missing folder.
    ASSERT_TRUE(QDir(data).removeRecursively());
    flow.startConverting();
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_TRUE(alerts.last().title.contains(data)) << alerts.last().title.toStdString();
    EXPECT_EQ(flow.timelineConverter(), nullptr);
    EXPECT_EQ(host.frames.load(), 0);
    EXPECT_FALSE(g_isConverting.load());
}

// A timeline whose movie could never fit on the disk: refused with the folder named, before a frame.
TEST_F(ExportFlowTest, AMovieLargerThanTheDiskHasFreeIsRefusedBeforeTheRender)
{
    wnd().shareVideoFormat(ExportWndController::KindMovie);
    // About 31 years. Even at 1 Mbit/s that is 10^9 x 10^6 / 8 bytes, or 125 TB.
    host.length = 1e9f;
    flow.startConverting();
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_TRUE(alerts.last().title.contains(folders.dataFolder())) << alerts.last().title.toStdString();
    EXPECT_TRUE(alerts.last().message.contains("MB free")) << alerts.last().message.toStdString();
    EXPECT_EQ(flow.timelineConverter(), nullptr);
    EXPECT_EQ(host.frames.load(), 0);
    EXPECT_FALSE(g_isConverting.load());
}

TEST_F(ExportFlowTest, AFailedRenderClosesTheProgressAndSaysWhy)
{
    host.length = 1.5f;
    wnd().shareVideoFormat(ExportWndController::KindMovie);
    outlet<QLineEdit>("edtVideoName_")->setText(QStringLiteral("Gone"));
    // The folder goes away while the movie renders: the result cannot be put in place.
    const QString data = folders.dataFolder();
    // 0.2 s into the run, after the folder check at the start has passed, so the failure comes
    // from the export itself. The path is captured by value.
    performAfterDelay(&flow, 0.2, [data] { QDir(data).removeRecursively(); });
    flow.startConverting();
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().title, QStringLiteral("The export failed."));
    EXPECT_FALSE(alerts.last().message.isEmpty());
    EXPECT_FALSE(flow.progressWnd().isVisible());
    // A failed export reveals nothing.
    EXPECT_TRUE(workspace.requests().empty());
    EXPECT_FALSE(g_isConverting.load());
}

TEST_F(ExportFlowTest, AnOutputSizeThatCannotBeEncodedIsReportedWithoutRendering)
{
    // Both sides are odd, which H.264 with halved chroma cannot carry. The message has to name the
    // size.
    setG_exportSize(makeSize(321, 241));
    wnd().shareVideoFormat(ExportWndController::KindMovie);
    flow.startConverting();
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().title, QStringLiteral("The export failed."));
    EXPECT_TRUE(alerts.last().message.contains(QStringLiteral("321 x 241"))) << alerts.last().message.toStdString();
    EXPECT_EQ(host.frames.load(), 0);
    EXPECT_FALSE(flow.progressWnd().isVisible());
    EXPECT_FALSE(g_isConverting.load());
}

TEST_F(ExportFlowTest, CancelAtTwentyRandomMomentsLeavesNothingAndTheWindowUsable)
{
    host.length = 1.5f;
    // The fixed seed repeats the generator's sequence, but the moments still scale with the
    // durations measured below.
    std::mt19937 random(24);
    struct Run {
        int kind;
        int output;
    };
    const Run runs[] = {{ExportWndController::KindMovie, 0},
                        {ExportWndController::KindDVD, ExportWndController::OutputFolder},
                        {ExportWndController::KindDVD, ExportWndController::OutputImage}};
    // How long each kind takes uncancelled, to spread the cancels over it.
    std::map<int, qint64> full;
    for (const Run& r : runs) {
        wnd().shareVideoFormat(r.kind);
        if (r.kind == ExportWndController::KindDVD)
            chooseDVDOutput(r.output, QStringLiteral("Timing%1").arg(r.output));
        QElapsedTimer t;
        t.start();
        flow.startConverting();
        // At least 100 ms, so that even a very quick run leaves a range to draw a moment from.
        full[r.output] = std::max<qint64>(t.elapsed(), 100);
    }
    ASSERT_TRUE(alerts.records().empty()) << alerts.last().title.toStdString();

    // Taken after the timing runs, so their results count as already there.
    const QStringList before = QDir(folders.dataFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const int savesBefore = host.saves;
    int cancelled = 0;
    int running = -1;
    for (int i = 0; i < 20; ++i) {
        // The three kinds take turns: 7 movies, 7 DVD folders and 6 images in 20 runs.
        const Run& r = runs[size_t(i) % 3];
        // Between 0 and nine tenths of the measured time: a run of 2000 ms is cancelled somewhere
        // up to 1800 ms.
        const qint64 at = std::uniform_int_distribution<qint64>(0, full[r.output] * 9 / 10)(random);
        SCOPED_TRACE(QStringLiteral("run %1 at %2 ms").arg(i).arg(at).toStdString());
        wnd().shareVideoFormat(r.kind);
        if (r.kind == ExportWndController::KindDVD)
            chooseDVDOutput(r.output, QStringLiteral("Cancelled"));
        else
            outlet<QLineEdit>("edtVideoName_")->setText(QStringLiteral("Cancelled"));
        bool hit = false;
        const size_t requestsBefore = workspace.requests().size();
        // A cancel whose run ended first must not reach the next one.
        running = i;
        // i is captured by value and compared with running before anything else. A call left over
        // from an ended run would otherwise touch hit and r, which belong to that earlier pass.
        performAfterDelay(&flow, at / 1000.0, [&, i] {
            if (running != i)
                return;
            // A DVD whose authoring has ended is done: its result stays.
            const bool authored = r.kind == ExportWndController::KindDVD && flow.dVDExporter()
                                  && flow.dVDExporter()->isFinished() && flow.timelineConverter()->isConvertFinished();
            // The click counts as a hit only while an export is running with its progress window
            // up, so the strict checks below apply to real cancels alone.
            if (flow.isExporting() && flow.progressWnd().isVisible() && !authored) {
                hit = true;
                flow.progressWnd().cancelButton()->click();
            }
        });
        flow.startConverting();
        // No run has the number -1, so a cancel that fires during the pump below does nothing.
        running = -1;
        cancelled += hit;
        // What a late poll would do has no chance to happen.
        pump(150);
        EXPECT_FALSE(g_isConverting.load());
        EXPECT_FALSE(flow.isExporting());
        if (hit) {
            // The folder must list exactly what it did before the first cancel, with no partial
            // movie or disc.
            EXPECT_EQ(QDir(folders.dataFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
            EXPECT_EQ(workspace.requests().size(), requestsBefore);
            EXPECT_TRUE(exportfixtures::scratchEntries().isEmpty())
                << exportfixtures::scratchEntries().join(' ').toStdString();
            EXPECT_TRUE(QDir(g_TempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        } else {
            // The run ended before the cancel: take away what it made.
            for (const QString& name : QDir(folders.dataFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
                if (!before.contains(name)) {
                    QFileInfo info(QDir(folders.dataFolder()).filePath(name));
                    // A DVD folder is a directory and goes with its contents; a movie or an image
                    // is a single file. Left in place, either would break the comparison with
                    // before in a later run.
                    info.isDir() ? void(QDir(info.filePath()).removeRecursively())
                                 : void(QFile::remove(info.filePath()));
                }
        }
    }
    // A cancel timed for a run that went faster than its timing run misses; on a busy machine
    // many may. Enough must land for the checks above to mean something.
    EXPECT_GE(cancelled, 5);
    // The save belongs to the menu roads that open the export window; startConverting, called
    // directly here, makes none.
    EXPECT_EQ(host.saves, savesBefore) << "a run never touches the project";
    EXPECT_TRUE(alerts.records().empty()) << "a cancel is not a failure: " << alerts.last().title.toStdString();

    // Still usable: the next export goes through.
    wnd().shareVideoFormat(ExportWndController::KindMovie);
    outlet<QLineEdit>("edtVideoName_")->setText(QStringLiteral("After"));
    flow.startConverting();
    EXPECT_TRUE(QFileInfo::exists(folders.dataFolder() + "/After.mov"));
}
