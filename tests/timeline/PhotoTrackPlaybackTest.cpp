// The real photo track behind the preview player and the exporter: a short timeline plays and
// exports, and the track can be edited while the render thread draws it.
#include "TimelineTestSupport.h"

#include "export/TimelineConverter.h"
#include "model/Globals.h"
#include "render/PictureCache.h"
#include "render/PlayControl.h"
#include "render/RenderController.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeMainWnd.h"
#include "timeline/PhotoLineViewController.h"
#include "timeline/TransitionViewItem.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

extern "C" {
#include <libavformat/avformat.h>
}

using namespace timelinetest;

namespace {

// Video frames of the first video stream, counted from its packets.
int countVideoFrames(const QString& path)
{
    // With a null pointer given, avformat_open_input allocates the context itself, and on failure
    // it leaves nothing to free, so the early return below needs no cleanup.
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return -1;
    // Stays -1 when the stream info or a video stream can't be found, so an unreadable movie is
    // told apart from one whose video stream holds 0 packets.
    int frames = -1;
    if (avformat_find_stream_info(context, nullptr) >= 0) {
        const int stream = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (stream >= 0) {
            frames = 0;
            AVPacket* packet = av_packet_alloc();
            while (av_read_frame(context, packet) >= 0) {
                // av_read_frame hands out one whole frame per video packet, so counting packets
                // counts frames without decoding; packets of other streams are passed over.
                if (packet->stream_index == stream)
                    ++frames;
                // The same packet is reused for the next read, so its buffer is released first;
                // without this every frame's data would leak.
                av_packet_unref(packet);
            }
            av_packet_free(&packet);
        }
    }
    avformat_close_input(&context);
    return frames;
}

// The main window's part in an export: frames from the preview player.
class PlayerTimeline : public TimelineConverterDelegate {
public:
    // Keeps a reference to the player, which therefore has to outlive this object. The length is a
    // copy, so a later edit of the track doesn't change what the exporter is told.
    PlayerTimeline(PlayControl& player, double length) : m_player(player), m_length(length) {}
    double videoDuration() override { return m_length; }
    CIImage getVideoImageAtTime(double t) override
    {
        // Counted before the picture is made: a test that waits for 3 may go on while the third
        // frame is still being drawn. The counter is atomic so that the test can poll it during
        // the export.
        ++frames;
        return m_player.getVideoImageAtTime(t);
    }
    std::atomic<int> frames{0};

private:
    PlayControl& m_player;
    double m_length;
};

// An export of the whole track into path, through the player, as the main window starts it.
struct PlayerExport {
    PlayerExport(PlayControl& player, float length, const QString& path) : timeline(player, length)
    {
        // The flag is raised and the player cleared before exportToFile, so the first frame asked
        // for already finds the player in its export state. Nothing here lowers the flag again;
        // the test does once the run is over, or TearDown if an assertion ended the test early.
        g_isConverting = true;
        player.clearPlay();
        converter.setFormat(timelinetest::h264Format(320, 180, 1000 * 1000));
        converter.setDelegate(&timeline);
        converter.exportToFile(path);
    }
    // Declared before the converter, so it is destroyed after it: the converter holds a pointer to
    // this delegate and must not outlive it.
    PlayerTimeline timeline;
    TimelineConverter converter;
};

// The player and the track are wired to each other and to the fake window as in the application.
// Members are destroyed in reverse order, so the player goes first, while the track, the window
// and the template store it uses still exist.
class PhotoTrackPlaybackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The export size is a global shared with other tests, so it is saved here and put back in
        // TearDown.
        previousSize = g_exportSize();
        setG_exportSize(makeSize(320, 180));
        track.setDelegate(&mainWnd);
        player.setDelegate(&mainWnd);
        player.setPhotoLineViewController(&track);
    }
    void TearDown() override
    {
        // Playback stops before the track is detached, and both happen before the members are
        // destroyed.
        player.pause();
        player.setPhotoLineViewController(nullptr);
        g_isConverting = false;
        setG_exportSize(previousSize);
    }

    // A single entry imported from a photo file of one colour, shown for the given time.
    std::shared_ptr<PhotoTemplateModel> importedEntry(const QString& name, const QColor& color, double seconds)
    {
        return entryOfPhoto(writePhoto(folders.inputPath(name), 160, 120, color), seconds);
    }
    // Builds an entry whose time on the track is just the motion's duration, so the tests can add
    // up lengths: two entries of 1.5 seconds make a track of 3.
    std::shared_ptr<PhotoTemplateModel> entryOfPhoto(const QString& path, double seconds)
    {
        auto entry = std::make_shared<PhotoTemplateModel>();
        EXPECT_TRUE(entry->loadPhotosFromPaths({path}, -1));
        // A motion template, as an import gives one; the track applies it.
        if (const auto motion = templates.store().informationOfQuartzType(1, QStringLiteral("ZoomIn.qtz")))
            entry->setSlideTemplateDicInfo(*motion);
        if (auto item = entry->photoLineItem()) {
            // Without this a transition's time would come on top of the given seconds.
            item->useTransitionOrNot(false);
            item->oMotionItem()->setDDuration(seconds);
        }
        entry->flushZoomValue();
        return entry;
    }

    // The middle pixel of a picture, or an invalid colour when there is no picture; callers check
    // isValid first, as an invalid colour also reads as black.
    static QColor centre(const CIImage& picture)
    {
        const QImage image = picture.isNull() ? QImage() : PhotoLineItem::NSImageFromCIImage(picture);
        return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
    }

    FolderScope folders;
    Size previousSize;
    // The players take the store when they are made.
    StoreScope templates;
    fakes::FakeMainWnd mainWnd;
    PhotoLineViewController track;
    PlayControl player;
};

} // namespace

TEST_F(PhotoTrackPlaybackTest, AShortTimelinePlaysAndExportsToNinetyFrames)
{
    // Red covers 0 to 1.5 seconds and blue 1.5 to 3, so the samples at 0.5 and 2.5 below lie well
    // inside one photo each, and 3 seconds at 30 frames make the 90 of the export.
    track.insertTemplateItems({importedEntry("red.png", Qt::red, 1.5), importedEntry("blue.png", Qt::blue, 1.5)}, -1);
    ASSERT_FLOAT_EQ(track.getPhotoLineTimeLength(), 3.0f);

    // The preview shows the photo under each time.
    const QColor first = centre(player.getImageForTime(0.5f));
    const QColor second = centre(player.getImageForTime(2.5f));
    ASSERT_TRUE(first.isValid() && second.isValid());
    EXPECT_GT(first.red(), 200);
    EXPECT_LT(first.blue(), 60);
    EXPECT_GT(second.blue(), 200);
    EXPECT_LT(second.red(), 60);
    EXPECT_TRUE(player.getImageForTime(3.5f).isNull()) << "nothing past the end";

    player.play();
    // Three flushes rather than one show that playback goes on after its first picture.
    EXPECT_TRUE(testsupport::waitFor([&] { return mainWnd.log.calls().count("flushPlayImage") >= 3; }, 10000));
    player.pause();

    // Export: the exporter asks the player, which reads the track, for each of 90 frames.
    QTemporaryDir out;
    const QString movie = out.filePath("timeline.mov");
    // The constructor already starts the export; from here on the test just waits for its end.
    PlayerExport run(player, track.getPhotoLineTimeLength(), movie);
    TimelineConverter& converter = run.converter;
    ASSERT_TRUE(testsupport::waitFor([&] { return converter.isConvertFinished(); }, 120000));
    g_isConverting = false;
    ASSERT_EQ(converter.result(), VCConvertResult::Succeeded) << converter.errorMessage().toStdString();
    EXPECT_EQ(countVideoFrames(movie), 90);
    // A lower bound, unlike the exact count in the movie: the exporter may ask for a time more
    // than once, but must have asked for every frame it wrote.
    EXPECT_GE(run.timeline.frames.load(), 90);
}

TEST_F(PhotoTrackPlaybackTest, EditingTheTrackWhileTheRenderThreadDrawsIt)
{
    // Tiny frames are quick to draw, so more draws fall between the edits.
    setG_exportSize(makeSize(64, 36));
    // The pool shares ownership of the entries, so those deleted from the track live on and can be
    // inserted again.
    std::vector<std::shared_ptr<PhotoTemplateModel>> pool;
    for (int i = 0; i < 6; ++i)
        pool.push_back(
            importedEntry(QStringLiteral("p%1.png").arg(i), QColor::fromHsv(i * 50, 255, 255), 0.5 + 0.25 * i));
    track.insertTemplateItems({pool[0], pool[1]}, -1);

    std::atomic<bool> stop{false};
    std::atomic<int> drawn{0};
    // Steps through the track by 0.13 seconds and starts over past 6, so it also asks for times
    // beyond the end of a short track. The failure looked for is a crash, a hang or a data race,
    // so the pictures themselves are not checked.
    std::thread render([&] {
        float t = 0;
        while (!stop.load()) {
            player.getVideoImageAtTime(t);
            // The track may change between this call and the next one, so the entry found here can
            // already be gone from it when its predecessor is looked up.
            const auto entry = track.getPhotoTemplateForTime(t);
            if (!entry.isNull())
                (void)track.getPreTemplateItemForItem(entry);
            t = t > 6 ? 0 : t + 0.13f;
            ++drawn;
        }
    });
    QElapsedTimer clock;
    clock.start();
    // Edits go on until the render thread has drawn a good number of frames among them.
    for (int round = 0; round < 60 || (drawn.load() < 40 && clock.elapsed() < 20000); ++round) {
        // Walks through pool[2] to pool[5] and leaves pool[0] and pool[1] for the refill below.
        // Odd rounds insert and delete pool[3] or pool[5]; even rounds leave pool[2] or pool[4]
        // in, so an entry can be inserted while it is still in the track, as pool[2] is in rounds
        // 8 and 12.
        const auto& entry = pool[std::size_t(2 + round % 4)];
        track.insertTemplateItems({entry}, round % 3);
        if (round % 5 == 0) {
            // Round 0 sets 0.4, round 5 sets 1.0, round 10 sets 0.4 again, so the zoom really
            // changes at each flush.
            g_TimeLineRate = round % 10 == 0 ? 0.4f : 1.0f;
            track.flushZoomValue();
        }
        if (round % 2 == 1) {
            entry->chooseTheItem();
            track.deleteChosenItem();
        }
        if (round % 7 == 0) {
            QVariantMap saved;
            track.saveAllDateIntoDic(saved);
            // For a moment the track is empty while the render thread may be reading it; the
            // refill then gives it two entries again.
            track.clearAllData();
            track.insertTemplateItems({pool[0], pool[1]}, -1);
        }
    }
    // The flag has to be set before the join, or the render loop would never end. After the join
    // the track is read by this thread alone.
    stop = true;
    render.join();
    EXPECT_GE(drawn.load(), 40);
    EXPECT_FALSE(track.model().aryTemplateItems().empty());
}

TEST_F(PhotoTrackPlaybackTest, TemplatesDroppedOnEntriesByKind)
{
    const auto motion = templates.store().informationOfQuartzType(1, QStringLiteral("ZoomIn.qtz"));
    const auto transition = templates.store().informationOfQuartzType(3, QStringLiteral("Dissolve.qtz"));
    ASSERT_TRUE(motion && transition);
    auto single = importedEntry("s.png", Qt::red, 3);
    auto segment = segmentEntry({photoItem(3), photoItem(3)}, 3);
    EXPECT_TRUE(single->canAcceptInfoDic(*motion));
    EXPECT_FALSE(segment->canAcceptInfoDic(*motion));
    EXPECT_TRUE(segment->canAcceptInfoDic(*transition));
    EXPECT_FALSE(std::make_shared<PhotoTemplateModel>()->canAcceptInfoDic(*transition))
        << "an entry without photos takes nothing";

    track.insertTemplateItems({single, segment}, -1);
    const float before = track.getPhotoLineTimeLength();
    // The segment is already in the track when it gets its transition, so the layout is refreshed
    // before the new length and the tile are read.
    segment->setTransTemplateDicInfo(*transition);
    track.refreshTemplateItemPoint();
    EXPECT_TRUE(segment->isContainTransition_());
    EXPECT_GT(segment->fTransDuration_(), 0);
    EXPECT_FALSE(segment->transThumbnailImage().isNull());
    EXPECT_FLOAT_EQ(track.getPhotoLineTimeLength(), before + segment->fTransDuration_());
    EXPECT_FALSE(track.transitionViewForTemplate(segment.get())->isHidden());
}

namespace {

// A photo with a gradient over its colour, so that a picture scaled otherwise shows.
QString writeGradient(const QString& path, int width, int height, int hue)
{
    QImage img(width, height, QImage::Format_RGB32);
    // Saturation falls from 255 at the top to 56 at the bottom and brightness rises from 55 at the
    // left to 254 at the right for 900 by 600, so a shifted or differently scaled picture gives
    // other pixels.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            img.setPixelColor(x, y, QColor::fromHsv(hue, 255 - (y * 200 / height), 55 + (x * 200 / width)));
    EXPECT_TRUE(img.save(path));
    return path;
}

} // namespace

TEST_F(PhotoTrackPlaybackTest, ExportFramesAreTheSameWithTheNextPhotosDecodedAhead)
{
    const auto transition = templates.store().informationOfQuartzType(3, QStringLiteral("Dissolve.qtz"));
    ASSERT_TRUE(transition);
    std::vector<std::shared_ptr<PhotoTemplateModel>> entries;
    for (int i = 0; i < 4; ++i) {
        auto entry = entryOfPhoto(writeGradient(folders.inputPath(QStringLiteral("g%1.jpg").arg(i)), 900, 600, i * 80),
                                  1.0);
        if (i > 0)
            entry->setTransTemplateDicInfo(*transition);
        entries.push_back(entry);
    }
    track.insertTemplateItems(entries, -1);
    const float length = track.getPhotoLineTimeLength();
    // Makes sure the run crosses all four photos and their transitions, not just the first.
    ASSERT_GT(length, 3.5f);

    // The frames in order, as the render thread asks for them, and the photo decodes they took.
    g_isConverting = true;
    // One pass over the whole track. Both passes ask for the same times, so prefetching is the one
    // setting that differs between them.
    const auto exportFrames = [&](bool prefetch, int& decodes, bool& prefetched) {
        PictureCache::shared().clear();
        // The miss counter keeps running, so the pass takes the difference; the cache is emptied
        // first, or the second pass would find the photos of the first.
        const int before = PictureCache::shared().misses();
        player.setPrefetchesPictures(prefetch);
        player.clearPlay();
        prefetched = false;
        std::vector<QImage> frames;
        for (int i = 0; i / 30.0 < length; ++i) {
            frames.push_back(PhotoLineItem::NSImageFromCIImage(player.getVideoImageAtTime(i / 30.0)));
            // The thread may be idle at some frames, so one sighting during the pass is enough.
            prefetched = prefetched || player.isPrefetching();
        }
        decodes = PictureCache::shared().misses() - before;
        player.clearPlay();
        EXPECT_FALSE(player.isPrefetching()) << "the export's end leaves a prefetch thread";
        return frames;
    };
    int plainDecodes = 0, aheadDecodes = 0;
    // Both flags start opposite to the value expected of them.
    bool plainPrefetched = true, aheadPrefetched = false;
    const std::vector<QImage> plain = exportFrames(false, plainDecodes, plainPrefetched);
    const std::vector<QImage> ahead = exportFrames(true, aheadDecodes, aheadPrefetched);
    player.setPrefetchesPictures(true);
    EXPECT_FALSE(plainPrefetched);
    EXPECT_TRUE(aheadPrefetched);
    ASSERT_EQ(plain.size(), ahead.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // An empty frame fails too, as two empty passes would otherwise compare equal. The loop
        // stops at the first bad frame instead of reporting every later one.
        if (plain[i].isNull() || plain[i] != ahead[i]) {
            ADD_FAILURE() << "frame " << i << (plain[i].isNull() ? " is empty" : " differs");
            break;
        }
    }
    // Each photo once either way: what was made ahead is what the frames took.
    EXPECT_EQ(plainDecodes, 4);
    EXPECT_EQ(aheadDecodes, 4);
}

TEST_F(PhotoTrackPlaybackTest, ACancelledExportStopsThePrefetchThread)
{
    std::vector<std::shared_ptr<PhotoTemplateModel>> entries;
    for (int i = 0; i < 5; ++i) {
        // Large photos take long to decode, so the prefetch is still busy when the third frame is
        // asked for.
        entries.push_back(
            entryOfPhoto(writeGradient(folders.inputPath(QStringLiteral("c%1.jpg").arg(i)), 2400, 1600, i * 60), 1.0));
    }
    track.insertTemplateItems(entries, -1);

    QTemporaryDir out;
    PlayerExport run(player, track.getPhotoLineTimeLength(), out.filePath("cancelled.mov"));
    TimelineConverter& converter = run.converter;
    // Cancelled early in the first photo, while the next ones are being decoded.
    ASSERT_TRUE(testsupport::waitFor([&] { return run.timeline.frames.load() >= 3; }, 60000));
    EXPECT_TRUE(player.isPrefetching());
    converter.cancel();
    // Cancelling is a request: the exporter may still be in a call to the player, so the player is
    // cleared after the run has ended.
    ASSERT_TRUE(testsupport::waitFor([&] { return converter.isConvertFinished(); }, 60000));
    // What the export flow does once the run is over: the thread is joined, nothing is left.
    g_isConverting = false;
    player.clearPlay();
    EXPECT_FALSE(player.isPrefetching());
    EXPECT_FALSE(QFileInfo::exists(out.filePath("cancelled.mov")));
}
