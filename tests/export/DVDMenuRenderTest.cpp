/*
 * Checks that a menu encoded while its title is still rendering shows the same as one made from
 * the finished title. The render reports its frames to a DVDTitleFeed with frameDrawn and
 * frameDone, and the menu asks for them with fillImageAtTime, which blocks until the render has
 * passed the wanted time or the feed is closed. The feed tests play both sides with threads and
 * plain greys. The later tests attach the feed to a real TimelineConverter as its frame tap, first
 * through DVDMenuRender and then through DVDExporter, and compare the decoded menus.
 */
#include "DVDTestSupport.h"
#include "ExportFixtures.h"

#include "appkit/AlertPanel.h"
#include "export/BurnDVDWorkflow.h"
#include "export/DVDExporter.h"
#include "export/DVDMenuRender.h"
#include "export/DVDTitleData.h"
#include "export/DVDTitleFeed.h"
#include "export/HalvernExtention.h"
#include "export/TimelineConverter.h"
#include "halvern/DVDMenu.h"
#include "halvern/Halvern.h"
#include "halvern/HalvernTime.h"
#include "halvern/MenuStyles.h"
#include "model/services/MainWndServices.h"
#include "support/DVDDisc.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

// A picture of one grey, as the render's drawing thread hands it over.
QImage solid(int level, QSize size = QSize(72, 48))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(level, level, level));
    return image;
}

// One pixel in the middle is enough, as the pictures fed in are of one grey throughout.
int greyOf(const QImage& image)
{
    return qGray(image.pixel(image.width() / 2, image.height() / 2));
}

constexpr int64_t kFrame = 100; // ticks of one frame in the feed tests

} // namespace

TEST(DVDTitleFeed, TheMenuGetsThePictureOfItsTimeOnceTheRenderHasPassedIt)
{
    // The thumbnails are 8 by 6 pixels and the menu lasts ten frames, 1000 ticks.
    DVDTitleFeed feed(QStringLiteral("T"), QSize(8, 6), 10 * kFrame);
    // Frame 1 finishes before frame 0, as two drawing threads may do it.
    feed.frameDrawn(1, 1 * kFrame, solid(110));
    // reachedTicks moves only over an unbroken run of finished frames from frame 0 on, so a later
    // frame finishing early leaves it at -1.
    feed.frameDone(1, 1 * kFrame);
    EXPECT_EQ(feed.reachedTicks(), -1) << "frame 0 is still being drawn";

    // Written by the menu thread while the test reads it; -1 means the menu has no answer yet, as
    // no grey is negative.
    std::atomic<int> got{-1};
    std::thread menu([&] {
        QImage thumb = solid(0, QSize(8, 6));
        feed.fillImageAtTime(1 * kFrame, thumb);
        got = greyOf(thumb);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(got.load(), -1) << "the menu waits for frame 0 before it settles on frame 1";
    feed.frameDrawn(0, 0, solid(100));
    // Closes the gap: frame 1 is already done, so the reached time jumps from -1 straight to 100
    // and the waiting menu gets frame 1.
    feed.frameDone(0, 0);
    menu.join();
    EXPECT_EQ(got.load(), 110);
    EXPECT_EQ(feed.reachedTicks(), 1 * kFrame);

    // Between frames the latest one before shows; a frame not drawn passes on.
    feed.frameDone(2, 2 * kFrame);
    feed.frameDrawn(3, 3 * kFrame, solid(130));
    feed.frameDone(3, 3 * kFrame);
    // Time 150 lies between frames 1 and 2 and takes frame 1; 300 is the exact time of frame 3 and
    // takes that frame.
    const struct {
        int64_t t;
        int grey;
    } asks[] = {{1 * kFrame + 50, 110}, {2 * kFrame, 110}, {3 * kFrame, 130}};
    for (const auto& ask : asks) {
        QImage thumb = solid(0, QSize(8, 6));
        feed.fillImageAtTime(ask.t, thumb);
        EXPECT_EQ(greyOf(thumb), ask.grey) << "t " << ask.t;
    }

    // Past the end the menu keeps the last picture; a larger context is filled scaled.
    feed.close();
    // Twice the size of the thumbnails. The centre and the corner are both checked, to show that
    // the picture is stretched over the whole context.
    QImage larger = solid(0, QSize(16, 12));
    feed.fillImageAtTime(9 * kFrame, larger);
    EXPECT_EQ(greyOf(larger), 130);
    EXPECT_EQ(qGray(larger.pixel(0, 0)), 130);
}

TEST(DVDTitleFeed, NeitherSideStallsTheOther)
{
    // Only 2 thumbnails wait, but a menu that waits for a later frame lets the render past.
    {
        // The last argument is the bound on waiting thumbnails. The menu needs frame 20, ten times
        // the bound, so a feed that held the render at two would leave both sides waiting for each
        // other and this test would hang.
        DVDTitleFeed feed(QStringLiteral("T"), QSize(4, 4), 100 * kFrame, 2);
        std::atomic<int> got{-1};
        std::thread menu([&] {
            QImage thumb = solid(0, QSize(4, 4));
            feed.fillImageAtTime(20 * kFrame, thumb);
            got = greyOf(thumb);
        });
        for (int64_t i = 0; i <= 20; ++i) {
            // Frame i has grey 10 * i, so the answer of 200 names frame 20 and no other.
            feed.frameDrawn(i, i * kFrame, solid(static_cast<int>(i * 10)));
            feed.frameDone(i, i * kFrame);
        }
        menu.join();
        EXPECT_EQ(got.load(), 200);
    }
    // A render held at the bound is let go when the menu stops asking.
    {
        DVDTitleFeed feed(QStringLiteral("T"), QSize(4, 4), 100 * kFrame, 2);
        // Nobody asks for pictures here, so the render is held once two thumbnails wait. It needs
        // a thread of its own, as the test's thread has to make the close() that frees it.
        std::thread render([&] {
            for (int64_t i = 0; i < 10; ++i) {
                feed.frameDrawn(i, i * kFrame, solid(50));
                feed.frameDone(i, i * kFrame);
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        feed.close();
        render.join();
        // After close() the render still reports all ten frames, so the reached time ends at that
        // of frame 9, 900 ticks.
        EXPECT_EQ(feed.reachedTicks(), 9 * kFrame);
    }
    // A menu waiting for a render that ends is let go with what came.
    {
        DVDTitleFeed feed(QStringLiteral("T"), QSize(4, 4), 100 * kFrame);
        feed.frameDrawn(0, 0, solid(60));
        feed.frameDone(0, 0);
        std::thread render([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            feed.close();
        });
        QImage thumb = solid(0, QSize(4, 4));
        // Asks for 5000 ticks while only frame 0 has come, so the call blocks until the other
        // thread closes the feed and then settles for frame 0.
        feed.fillImageAtTime(50 * kFrame, thumb);
        render.join();
        EXPECT_EQ(greyOf(thumb), 60);
    }
    // Pictures past the menu's end are not kept, so they never wait for room.
    {
        // The menu ends at 200 ticks, so frames 0, 1 and 2 are kept and just fill the bound of
        // three. Frames 3 to 49 still move the reached time on, but an ask at 4000 ticks gets
        // frame 2, the last one kept. No close() is needed, and the loop runs on the test's own
        // thread, where a wait for room would hang.
        DVDTitleFeed feed(QStringLiteral("T"), QSize(4, 4), 2 * kFrame, 3);
        for (int64_t i = 0; i < 50; ++i) {
            feed.frameDrawn(i, i * kFrame, solid(static_cast<int>(i)));
            feed.frameDone(i, i * kFrame);
        }
        EXPECT_EQ(feed.reachedTicks(), 49 * kFrame);
        QImage thumb = solid(0, QSize(4, 4));
        feed.fillImageAtTime(40 * kFrame, thumb);
        EXPECT_EQ(greyOf(thumb), 2);
    }
}

namespace {

// A 2 s silent menu whose one item fills the middle, over black.
const halvern::MenuStyle& shortMenuStyle()
{
    // Built once on first use and alive until the program ends, so the returned reference stays
    // valid for the menus made from it.
    static const halvern::MenuStyle style = [] {
        halvern::MenuStyle s;
        s.name = QStringLiteral("Short");
        s.category = QStringLiteral("Test");
        s.duration = 2.0;
        s.unitItems = {QRectF(0.25, 0.25, 0.5, 0.5)};
        s.frameColor = Qt::white;
        s.highlightColor = Qt::yellow;
        s.textColor = Qt::white;
        return s;
    }();
    return style;
}

// The grey of title frame i: neighbours differ, so a thumbnail one frame off shows.
double frameLevel(int64_t i)
{
    // Seven shares no factor with 16, so 16 successive frames take 16 different levels. Frames 0
    // to 3 give 0, 7, 14 and 5 and so the levels 0.10, 0.47, 0.85 and 0.37. Neighbours are at
    // least seven steps apart, about 95 of 255 greys.
    return 0.1 + 0.8 * static_cast<double>((i * 7) % 16) / 15.0;
}

// Supplies a 3 second title, one second longer than the menu. It keeps no state: each picture
// follows from its time alone.
struct GreyTimeline : TimelineConverterDelegate {
    double videoDuration() override { return 3.0; }
    CIImage getVideoImageAtTime(double t) override
    {
        // Rounded to the nearest frame, because a time a hair below 1001/30000 would otherwise be
        // cut down to frame 0 and get the wrong grey.
        const auto i = static_cast<int64_t>(std::llround(t * 30000.0 / 1001.0));
        const auto v = static_cast<float>(frameLevel(i));
        // A picture made from a colour has no bounds, so it is cropped to the frame.
        return CIImage::imageWithColor(CIColor(v, v, v)).imageByCroppingToRect(CIRect(0, 0, 720, 480));
    }
};

// The luma planes of a video's frames, decoded by ffmpeg.
std::vector<QByteArray> lumaFrames(const QString& path, int width, int height)
{
    // The output is raw, one byte per pixel with the frames end to end, so it is cut every width *
    // height bytes. A partial frame at the end is dropped, and a failing ffmpeg gives an empty
    // list, which the size checks in the test catch.
    const auto run = testsupport::runProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-map", "0:v:0",
                                                                        "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    std::vector<QByteArray> frames;
    const int size = width * height;
    for (int at = 0; run.exitCode == 0 && at + size <= run.out.size(); at += size)
        frames.push_back(run.out.mid(at, size));
    return frames;
}

double meanIn(const QByteArray& luma, int width, const QRect& r)
{
    double sum = 0;
    // QRect's right() and bottom() are the last column and row inside it, hence the <=. The number
    // of pixels summed then equals width times height.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            sum += static_cast<unsigned char>(luma[y * width + x]);
    return sum / (static_cast<double>(r.width()) * r.height());
}

// Signal-to-noise ratio in dB of two luma planes of the same size. If every pixel is off by one,
// the mean square is 1 and the result about 48.1 dB; 35 dB is an error of about 4.5 greys. Equal
// planes would divide by zero and get 99 instead.
double psnr(const QByteArray& a, const QByteArray& b)
{
    double squares = 0;
    for (int i = 0; i < a.size(); ++i) {
        const double d = static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]);
        squares += d * d;
    }
    const double mse = squares / a.size();
    return mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99.0;
}

// start() returns only when the workflow is over, so it gets a thread and the test waits beside
// it. A run over two minutes gives false, but the thread is joined even then, since destroying a
// thread that can still be joined ends the program.
bool runOnThread(BurnDVDWorkflow& workflow)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        workflow.start();
        done = true;
    });
    const bool finished = testsupport::waitFor([&] { return done.load(); }, 120000);
    worker.join();
    return finished;
}

} // namespace

TEST(DVDMenuRender, TheMenuMadeBesideTheRenderShowsWhatTheMenuMadeAfterItShows)
{
    exportfixtures::ScratchScope scratch;
    QTemporaryDir dir;
    AlertRecorder alerts;
    const QString work = DVDExporter::workFolderBase();
    auto dvd = std::make_shared<Halvern>();
    dvd->setCurrentMenu(std::make_shared<DVDMenu>(shortMenuStyle(), 0));
    dvd->setDvdBitrate(8000);

    // The menu lasts 2.0 seconds, yet a title of 2.4 is refused and one of 3.0 accepted: a title
    // has to outlast the menu by some margin.
    EXPECT_FALSE(DVDMenuRender::forTitle(*dvd, QStringLiteral("Title"), 2.4)) << "a title shorter than the menu loops";
    EXPECT_FALSE(DVDMenuRender::forTitle(*dvd, QStringLiteral(" "), 3.0)) << "the name is the finished file's";
    EXPECT_FALSE(DVDMenuRender::forTitle(Halvern(), QStringLiteral("Title"), 3.0)) << "no menu";
    auto beside = DVDMenuRender::forTitle(*dvd, QStringLiteral("Title"), 3.0);
    ASSERT_TRUE(beside);

    // The title's render with the menu encoded beside it.
    GreyTimeline timeline;
    // Declared after the timeline and so destroyed before it, as it holds the delegate by plain
    // pointer.
    TimelineConverter converter;
    converter.setFormat(HalvernExtention::dvdVideoFormat(*dvd));
    converter.setDelegate(&timeline);
    // The tap has to be set before exportToFile. The feed passes no frame until those before it
    // are done, so a missed frame 0 would hold the menu up until the feed closes.
    converter.setFrameTap(beside->feed());
    beside->start(work);
    const QString title = dir.filePath(QStringLiteral("title.dvd"));
    converter.exportToFile(title);
    ASSERT_TRUE(testsupport::waitFor([&] { return converter.isConvertFinished(); }, 120000));
    ASSERT_EQ(converter.result(), VCConvertResult::Succeeded) << converter.errorMessage().toStdString();
    const QString besideVideo = dir.filePath(QStringLiteral("beside.dvd"));
    // Only the title's render has been waited for so far, so takeMenuVideo has to cope with a menu
    // encode that is still under way.
    ASSERT_TRUE(beside->takeMenuVideo(0, besideVideo));
    EXPECT_FALSE(beside->takeMenuVideo(0, dir.filePath(QStringLiteral("again.dvd")))) << "taken once";

    // The same menu made after the render, from the finished title.
    auto finished = DVDExporter::createNewTitleByPath(title);
    ASSERT_TRUE(finished);
    // The name is drawn into the menu as its label, so it must be the one given to forTitle;
    // otherwise the pictures would differ by their text.
    finished->setName(QStringLiteral("Title"));
    dvd->setTitles({finished});
    dvd->updateDVDMenu();
    BurnDVDWorkflow after;
    after.encodeMenus(dvd, work);
    ASSERT_TRUE(runOnThread(after));
    ASSERT_TRUE(after.succeeded()) << after.failureMessage().toStdString();

    const auto a = lumaFrames(besideVideo, 720, 480);
    const auto b = lumaFrames(after.menuVideoFile(0), 720, 480);
    // Two seconds at 30000/1001 are 59.94 frames, rounded to 60.
    ASSERT_EQ(a.size(), 60u);
    ASSERT_EQ(b.size(), a.size());
    // Each menu frame shows the title's frame of its own time (grey decoded to full range).
    // The menu made from the finished file shows each a frame late, as its decoder seeks to the
    // frame before; otherwise the two differ only by the title's encode.
    const QRect item = dvd->menus().front()->buttonFrames(QSize(720, 480)).front().adjusted(8, 8, -8, -8);
    // Starts at the value psnr() gives for equal pictures, so any real difference lowers it.
    double worst = 99;
    for (size_t i = 0; i < a.size(); ++i) {
        // The tolerance of 4 greys is far below the step of about 95 between neighbours, so a
        // thumbnail one frame off fails.
        EXPECT_NEAR(meanIn(a[i], 720, item), 255 * frameLevel(static_cast<int64_t>(i)), 4.0) << "frame " << i;
        // The shift by one frame leaves the last frame of the first menu without a partner, so 59
        // pairs are compared.
        if (i + 1 < b.size())
            worst = std::min(worst, psnr(a[i], b[i + 1]));
    }
    EXPECT_GT(worst, 35.0) << "the two menus differ by more than the title's encode";
    std::printf("menu beside / after the render: lowest frame PSNR %.1f dB\n", worst);
    EXPECT_EQ(alerts.count(), 0u);

    // Both menus worked below the same base folder, so both have to let go of their files before
    // it is checked to be empty.
    after.removeWorkFolder();
    beside.reset();
    EXPECT_TRUE(QDir(work).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty())
        << QDir(work).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).join(' ').toStdString();
}

TEST(DVDMenuRender, TheExporterTakesTheMenuOverAndACancelLeavesNothing)
{
    // The three ends differ in what becomes of the menu made beside the render: it is taken over,
    // dropped with the cancelled render, or made again because the disc got another name.
    enum class End { Finished, CancelledInTheRender, RenamedAfter };
    for (const End end : {End::Finished, End::CancelledInTheRender, End::RenamedAfter}) {
        SCOPED_TRACE(static_cast<int>(end));
        exportfixtures::ScratchScope scratch;
        QTemporaryDir dir;
        AlertRecorder alerts;
        // Made anew in each round, so the search for the log line below sees only that round's
        // lines.
        testsupport::LogCapture log;
        DVDExporter exporter;
        exporter.buildDVDMenu(std::make_shared<DVDMenu>(shortMenuStyle(), 0), 0, 0);
        GreyTimeline timeline;
        TimelineConverter converter;
        converter.setFormat(exporter.dvdVideoFormat());
        converter.setDelegate(&timeline);
        // Connects the menu to the converter, so it comes after the format and the delegate are
        // set and before exportToFile.
        exporter.renderMenusBeside(converter, QStringLiteral("Holiday"), timeline.videoDuration());
        EXPECT_TRUE(exporter.isRenderingMenus());
        const QString title = dir.filePath(QStringLiteral("tempVideo.dvd"));
        converter.exportToFile(title);
        if (end == End::CancelledInTheRender) {
            // Waits until a fifth of the title is rendered, so the cancel falls while both the
            // render and the menu are at work.
            ASSERT_TRUE(testsupport::waitFor([&] { return converter.progress() > 0.2; }, 60000));
            converter.cancel();
            exporter.cancel();
        }
        ASSERT_TRUE(testsupport::waitFor([&] { return converter.isConvertFinished(); }, 120000));
        // The menu may end later than the render, so it is waited for on its own before the disc
        // is started or the folders are checked.
        ASSERT_TRUE(testsupport::waitFor([&] { return !exporter.isRenderingMenus(); }, 60000));
        const QString folder = dir.filePath(QStringLiteral("Holiday.dvdmedia"));
        if (end != End::CancelledInTheRender) {
            ASSERT_EQ(converter.result(), VCConvertResult::Succeeded);
            exporter.startBurnDVDVideo(title, folder,
                                       end == End::RenamedAfter ? QStringLiteral("Other") : QStringLiteral("Holiday"));
            ASSERT_TRUE(testsupport::waitFor([&] { return exporter.isFinished(); }, 120000));
            const testmedia::DiscInfo disc = testmedia::readDisc(folder);
            EXPECT_TRUE(disc.opened);
            EXPECT_TRUE(disc.hasMenu);
            EXPECT_EQ(disc.menuButtons, 1);
            // Checked in both directions: the line must be there when the name is unchanged and
            // must be missing after the rename. The disc has a menu with one button either way.
            EXPECT_EQ(log.contains(QStringLiteral("made beside the render is taken")), end == End::Finished)
                << "a menu labelled for another name is made again";
        } else {
            EXPECT_FALSE(QFileInfo::exists(folder));
        }
        EXPECT_EQ(alerts.count(), 0u);
        exporter.cancel(); // as the window does at the end of every run
        EXPECT_TRUE(dvdtest::treeOf(DVDExporter::workFolderBase()).isEmpty())
            << dvdtest::treeOf(DVDExporter::workFolderBase()).join(' ').toStdString();
    }
}
