#include "MediaFixtures.h"
#include "support/TestSupport.h"

#include <QThread>

#include "corvix/CXFFMovie.h"
#include "picture/CIContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <vector>

using mediafixtures::media;

namespace {

std::shared_ptr<CXFFMovie> open(const QString& path)
{
    auto movie = std::make_shared<CXFFMovie>();
    movie->openMedias(CXMediaSource::mediaWithPath(path)->createMedias());
    return movie;
}

int64_t ticks(double seconds)
{
    return cx_double_to_ff_time(seconds);
}

QRgb centrePixel(const CIImage& picture)
{
    const QImage bitmap = CIContext().createQImage(picture);
    return bitmap.pixel(bitmap.width() / 2, bitmap.height() / 2);
}

// Which of red, green, blue dominates.
char dominant(QRgb c)
{
    if (qRed(c) > 150 && qGreen(c) < 80 && qBlue(c) < 80)
        return 'r';
    if (qGreen(c) > 80 && qRed(c) < 80 && qBlue(c) < 80)
        return 'g';
    if (qBlue(c) > 150 && qRed(c) < 80 && qGreen(c) < 80)
        return 'b';
    return '?';
}

struct Collector : CXFFMovieProvider {
    std::mutex mutex;
    std::vector<CIImage> pictures;
    std::vector<uint8_t> buffer;
    int bufferRequests = 0;
    void movieMediaEffectImage(CXMovieDecoder*, const CIImage& picture) override
    {
        std::lock_guard lock(mutex);
        pictures.push_back(picture);
    }
    uint8_t* movieFormatSize(CXMovieDecoder*, CXFFVideoFormat format, size_t size) override
    {
        EXPECT_EQ(size, static_cast<size_t>(format.width) * format.height * 4);
        ++bufferRequests;
        buffer.resize(size);
        return buffer.data();
    }
    size_t count()
    {
        std::lock_guard lock(mutex);
        return pictures.size();
    }
};

class CXFFMovieTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(media().ok) << "ffmpeg could not make the test media"; }
};

} // namespace

TEST_F(CXFFMovieTest, OpensAClipWithItsStreamsDurationAndSize)
{
    auto movie = open(media().colourClip);
    ASSERT_EQ(movie->videos().size(), 1u);
    ASSERT_EQ(movie->audios().size(), 1u);
    EXPECT_TRUE(movie->hasAudio());
    EXPECT_NEAR(cx_ff_time_to_double(movie->duration()), 3.0, 0.1);
    EXPECT_EQ(movie->videoSize(), QSize(320, 240));
    EXPECT_EQ(movie->outputVideoSize(), QSize(320, 240));
    EXPECT_NEAR(cx_ff_time_to_double(movie->currentVideoMediaMaxTime()), 3.0, 0.1);
    EXPECT_NE(movie->videos().front().valueForKey("source").value<void*>(), nullptr);

    auto audio = open(media().audioOnly);
    EXPECT_TRUE(audio->videos().empty());
    EXPECT_EQ(audio->audios().size(), 1u);
    EXPECT_NEAR(cx_ff_time_to_double(audio->duration()), 2.0, 0.1);
}

TEST_F(CXFFMovieTest, DecodesTheFrameShownAtATimeForwardAndBack)
{
    auto movie = open(media().colourClip);
    Collector c;
    const std::vector<std::pair<double, char>> cases = {{0.5, 'r'}, {1.5, 'g'},  {2.5, 'b'},
                                                        {0.2, 'r'}, {2.99, 'b'}, {10.0, 'b'}};
    for (const auto& [t, colour] : cases) {
        movie->decodeImageAtTime(ticks(t), &c);
        ASSERT_FALSE(c.pictures.empty());
        ASSERT_FALSE(c.pictures.back().isNull()) << t;
        EXPECT_EQ(dominant(centrePixel(c.pictures.back())), colour) << "at " << t << " s";
    }
    EXPECT_EQ(c.pictures.size(), cases.size());
    EXPECT_EQ(c.bufferRequests, static_cast<int>(cases.size()));
    EXPECT_EQ(c.pictures.front().extent().width, 320);

    // Frame-exact: 1 s lands on the first green frame, just before it on the last red one.
    movie->decodeImageAtTime(ticks(1.0), &c);
    EXPECT_EQ(dominant(centrePixel(c.pictures.back())), 'g');
    movie->decodeImageAtTime(ticks(1.0 - 1.0 / 30), &c);
    EXPECT_EQ(dominant(centrePixel(c.pictures.back())), 'r');
}

TEST_F(CXFFMovieTest, ForwardStepsDecodeOnAndOnlySeeksOrStepsBackSeek)
{
    auto movie = open(media().colourClip);
    Collector c;
    for (int frame = 0; frame < 45; ++frame)
        movie->decodeImageAtTime(ticks(frame / 30.0), &c);
    EXPECT_EQ(movie->videoSeekCount(), 0);
    movie->decodeImageAtTime(ticks(0.2), &c);
    EXPECT_EQ(movie->videoSeekCount(), 1);
    movie->setCurrentTime(ticks(2.2));
    movie->decodeImageAtTime(ticks(2.2), &c);
    EXPECT_EQ(movie->videoSeekCount(), 2);
    EXPECT_EQ(dominant(centrePixel(c.pictures.back())), 'b');
}

TEST_F(CXFFMovieTest, OutputSizeScalesThePictureAndThumbnailsTakeTheirOwnSize)
{
    auto movie = open(media().colourClip);
    movie->setOutputVideoSize(QSize(160, 90));
    EXPECT_EQ(movie->valueForKey("outputVideoSizeString").toString(), "{160, 90}");
    Collector c;
    movie->decodeImageAtTime(ticks(1.5), &c);
    EXPECT_EQ(c.pictures.back().extent().width, 160);
    EXPECT_EQ(c.pictures.back().extent().height, 90);

    const CIImage thumb = movie->thumbnailAtTime(ticks(2.5), QSize(80, 60));
    EXPECT_EQ(thumb.extent().width, 80);
    EXPECT_EQ(dominant(centrePixel(thumb)), 'b');

    movie->setValueForKey("{64, 48}", "outputVideoSizeString");
    EXPECT_EQ(movie->outputVideoSize(), QSize(64, 48));
    // The effect keys are stored as they come and start neutral.
    EXPECT_EQ(movie->valueForKey("saturation").toDouble(), 1.0);
    movie->setValueForKey(true, "hflip");
    EXPECT_TRUE(movie->valueForKey("hflip").toBool());
}

TEST_F(CXFFMovieTest, AsynchronousRequestsAnswerOncePerRequestInOrder)
{
    auto movie = open(media().colourClip);
    Collector c;
    const double times[] = {0.1, 0.5, 1.2, 1.9, 2.4, 2.8};
    for (double t : times)
        movie->decodeImageAtTime(ticks(t), &c, false);
    ASSERT_TRUE(testsupport::waitFor([&] { return c.count() == std::size(times); }));
    const char expected[] = {'r', 'r', 'g', 'g', 'b', 'b'};
    for (size_t i = 0; i < std::size(times); ++i)
        EXPECT_EQ(dominant(centrePixel(c.pictures[i])), expected[i]) << i;

    // A flush drops queued work but still answers each request once, with no picture where it was dropped.
    Collector dropped;
    for (int i = 0; i < 30; ++i)
        movie->decodeImageAtTime(ticks(i / 30.0), &dropped, false);
    movie->flushOperation();
    EXPECT_EQ(dropped.count(), 30u);
    QThread::msleep(50);
    EXPECT_EQ(dropped.count(), 30u);
}

TEST_F(CXFFMovieTest, DisabledVideoAnswersWithoutAPicture)
{
    auto movie = open(media().colourClip);
    movie->setDisableVideo(true);
    Collector c;
    movie->decodeImageAtTime(ticks(1.0), &c);
    ASSERT_EQ(c.pictures.size(), 1u);
    EXPECT_TRUE(c.pictures.front().isNull());
}

namespace {
struct AudioRead {
    int chunks = 0;
    double firstRms = 0;
    std::vector<float> last;
};
AudioRead readAll(CXFFMovie& movie)
{
    AudioRead r;
    std::vector<float> buf(1024 * 2);
    while (movie.readSample(reinterpret_cast<uint8_t*>(buf.data()), 1024)) {
        if (r.chunks == 1) {
            double sum = 0;
            for (float v : buf)
                sum += double(v) * v;
            r.firstRms = std::sqrt(sum / buf.size());
        }
        ++r.chunks;
        r.last = buf;
        if (r.chunks > 10000)
            break;
    }
    return r;
}
} // namespace

TEST_F(CXFFMovieTest, ReadsResampledChunksScaledByTheVolumeUntilTheEnd)
{
    auto movie = open(media().audioOnly);
    movie->configOutputFormat(
        CXFFAudioFormat{cx_get_default_sample_fmt(), cx_get_channel_layout_by_name("stereo"), 48000});
    const AudioRead full = readAll(*movie);
    // 2 s at 48 kHz is 93.75 chunks: 94 reads, the last one zero-filled at its end.
    EXPECT_NEAR(full.chunks, 94, 1);
    EXPECT_GT(full.firstRms, 0.05);
    EXPECT_EQ(full.last.back(), 0.0f);

    movie->setCurrentTime(0);
    movie->setVolume(0.5f);
    const AudioRead half = readAll(*movie);
    EXPECT_NEAR(half.firstRms, full.firstRms / 2, full.firstRms * 0.02);

    // Seeking lands where asked: 1.5 s leaves a quarter of the file.
    movie->setCurrentTime(ticks(1.5));
    EXPECT_NEAR(readAll(*movie).chunks, 24, 2);

    auto videoOnly = open(media().shortClip);
    std::vector<float> buf(2048);
    EXPECT_FALSE(videoOnly->readSample(reinterpret_cast<uint8_t*>(buf.data()), 1024));
}

TEST_F(CXFFMovieTest, BrokenFilesGiveEmptyResultsWithoutHanging)
{
    const QString broken[] = {media().empty, media().garbage, media().noStreams, media().truncated,
                              media().colourClip + ".missing"};
    for (const QString& path : broken) {
        SCOPED_TRACE(path.toStdString());
        const auto started = std::chrono::steady_clock::now();
        auto movie = open(path);
        Collector c;
        for (double t : {0.0, 0.5, 2.5, 0.1})
            movie->decodeImageAtTime(ticks(t), &c);
        movie->decodeImageAtTime(ticks(2.9), &c, false);
        movie->flushOperation();
        EXPECT_EQ(c.count(), 5u);
        readAll(*movie);
        EXPECT_TRUE(movie->thumbnailAtTime(ticks(2.0), QSize(10, 10)).isNull() || path == media().truncated);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
        if (path != media().truncated) {
            EXPECT_TRUE(movie->videos().empty());
            EXPECT_TRUE(movie->audios().empty());
        }
    }
    // The truncated copy still shows its first second; past the cut there is the last frame it has, or none.
    auto cut = open(media().truncated);
    Collector c;
    cut->decodeImageAtTime(ticks(0.3), &c);
    if (!cut->videos().empty() && !c.pictures.back().isNull()) {
        EXPECT_EQ(dominant(centrePixel(c.pictures.back())), 'r');
    }
}

// A user's file may be named like an FFmpeg protocol; relative to the working folder such a name
// would otherwise open the protocol (another file list, the network) instead of the file.
TEST_F(CXFFMovieTest, NamesThatLookLikeProtocolsAreOpenedAsFiles)
{
    const QDir folder(media().dir.path());
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    for (const QString name : {"concat:clip.mov", "http:clip.mov", "subfile,,start,0,end,1,,:clip.mov"}) {
        SCOPED_TRACE(name.toStdString());
        QFile::remove(name);
        ASSERT_TRUE(QFile::copy(media().colourClip, name));
        auto movie = open(name);
        EXPECT_EQ(movie->videos().size(), 1u);
        EXPECT_NEAR(cx_ff_time_to_double(movie->duration()), 3.0, 0.1);
    }
    QDir::setCurrent(previous);
}

TEST_F(CXFFMovieTest, PlaybackOnTheNullSinkRunsInRealTimeAndPastTheEnd)
{
    CXFFMovie::setUseNullAudioSink(true);
    auto movie = open(media().shortAudio);
    EXPECT_FALSE(movie->isPlay());
    movie->setPlayVolume(0.5f);
    movie->play();
    EXPECT_TRUE(movie->isPlay());
    QThread::msleep(150);
    const double early = cx_ff_time_to_double(movie->currentTime());
    EXPECT_GT(early, 0.05);
    EXPECT_LT(early, 0.5);
    movie->pause();
    EXPECT_FALSE(movie->isPlay());
    const int64_t paused = movie->currentTime();
    QThread::msleep(60);
    EXPECT_EQ(movie->currentTime(), paused);

    movie->play();
    ASSERT_TRUE(testsupport::waitFor([&] { return movie->currentTime() > movie->duration(); }, 3000));
    movie->setCurrentTime(ticks(0.1));
    EXPECT_LT(cx_ff_time_to_double(movie->currentTime()), 0.2);
    movie->stop();
    EXPECT_FALSE(movie->isPlay());
    EXPECT_EQ(movie->currentTime(), 0);
    CXFFMovie::setUseNullAudioSink(false);
}

// A clip with B-frames (shown out of decoding order) whose grey level tells the frame: luma 16 + 7n in
// frame n, so its studio-range grey is 7n.
TEST_F(CXFFMovieTest, StillsAfterASeekAndTheStepsAfterThemAreFrameExactWithReorderedFrames)
{
    const QString path = QDir(media().dir.path()).filePath("counted.mp4");
    ASSERT_TRUE(mediafixtures::runFfmpegCached(
        {"-f", "lavfi", "-i", "color=c=black:s=64x64:r=30:d=1,geq=lum='16+N*7':cb=128:cr=128", "-c:v", "libx264",
         "-preset", "veryfast", "-bf", "3", "-g", "12", "-pix_fmt", "yuv420p", path}));
    const auto frameShown = [](const CIImage& picture) {
        return picture.isNull() ? -1 : static_cast<int>(std::lround(qGray(centrePixel(picture)) * 219.0 / 255.0 / 7.0));
    };
    auto movie = open(path);
    Collector c;
    // Each jump seeks; the steps after it decode on from where the still left the reader.
    const int jumps[] = {17, 5, 0, 26, 13, 29};
    for (int frame : jumps) {
        movie->setCurrentTime(ticks(frame / 30.0));
        for (int step = 0; step < 3; ++step) {
            const int expected = std::min(frame + step, 29);
            movie->decodeImageAtTime(ticks((expected + 0.5) / 30.0), &c);
            EXPECT_EQ(frameShown(c.pictures.back()), expected) << "jump to " << frame << ", step " << step;
        }
        // The same time again, and a time inside the same frame, give that frame without decoding anew.
        movie->decodeImageAtTime(ticks((std::min(frame + 2, 29) + 0.9) / 30.0), &c);
        EXPECT_EQ(frameShown(c.pictures.back()), std::min(frame + 2, 29));
    }
    // Past the end the last frame shows.
    movie->setCurrentTime(ticks(5.0));
    movie->decodeImageAtTime(ticks(5.0), &c);
    EXPECT_EQ(frameShown(c.pictures.back()), 29);
}

// The same counted frames with frames 10 to 19 cut out: frame 9 shows for a third of a second. A still
// anywhere in the gap is frame 9, however far the time lies from it, after a seek or decoding on.
TEST_F(CXFFMovieTest, StillsAfterASeekInAGapBetweenFramesShowTheFrameBeforeTheGap)
{
    const QString path = QDir(media().dir.path()).filePath("gap.mp4");
    ASSERT_TRUE(mediafixtures::runFfmpegCached(
        {"-f", "lavfi", "-i",
         "color=c=black:s=64x64:r=30:d=1,geq=lum='16+N*7':cb=128:cr=128,select='not(between(n,10,19))'", "-fps_mode",
         "vfr", "-c:v", "libx264", "-preset", "veryfast", "-bf", "3", "-g", "30", "-pix_fmt", "yuv420p", path}));
    const auto frameShown = [](const CIImage& picture) {
        return picture.isNull() ? -1 : static_cast<int>(std::lround(qGray(centrePixel(picture)) * 219.0 / 255.0 / 7.0));
    };
    Collector c;
    const std::vector<std::pair<double, int>> cases = {{9.5, 9},   {12.5, 9}, {15.5, 9}, {19.5, 9},
                                                       {20.5, 20}, {8.5, 8},  {25.5, 25}};
    for (const auto& [frameTime, expected] : cases) {
        auto movie = open(path);
        movie->setCurrentTime(ticks(frameTime / 30.0));
        movie->decodeImageAtTime(ticks(frameTime / 30.0), &c);
        EXPECT_EQ(frameShown(c.pictures.back()), expected) << "at frame time " << frameTime;
    }
    // Decoding on from frame 5 (no seek) into the gap, from a fresh reader and from one that stands after a seek.
    for (const bool afterSeek : {false, true}) {
        auto movie = open(path);
        if (afterSeek)
            movie->setCurrentTime(ticks(5.5 / 30.0));
        movie->decodeImageAtTime(ticks(5.5 / 30.0), &c);
        EXPECT_EQ(frameShown(c.pictures.back()), 5);
        movie->decodeImageAtTime(ticks(16.5 / 30.0), &c);
        EXPECT_EQ(frameShown(c.pictures.back()), 9) << (afterSeek ? "after a seek" : "from the start");
        movie->decodeImageAtTime(ticks(21.5 / 30.0), &c);
        EXPECT_EQ(frameShown(c.pictures.back()), 21);
        EXPECT_EQ(movie->videoSeekCount(), afterSeek ? 1 : 0);
    }
}

// A program stream has no index: seeking by its times can land after the key frame a still needs (or
// after the very first frame). Stills after a seek are still the frame at the time.
TEST_F(CXFFMovieTest, StillsAfterASeekInAProgramStreamStartAtAKeyFrame)
{
    const QString path = QDir(media().dir.path()).filePath("counted.mpg");
    ASSERT_TRUE(mediafixtures::runFfmpegCached({"-f", "lavfi", "-i",
                                                "color=c=black:s=64x64:r=30:d=1,geq=lum='16+N*7':cb=128:cr=128", "-c:v",
                                                "mpeg2video", "-q:v", "2", "-g", "6", "-bf", "0", "-f", "vob", path}));
    const auto frameShown = [](const CIImage& picture) {
        return picture.isNull() ? -1 : static_cast<int>(std::lround(qGray(centrePixel(picture)) * 219.0 / 255.0 / 7.0));
    };
    auto movie = open(path);
    Collector c;
    for (int frame : {0, 3, 14, 8, 1, 29, 20, 5}) {
        movie->setCurrentTime(ticks((frame + 0.5) / 30.0));
        movie->decodeImageAtTime(ticks((frame + 0.5) / 30.0), &c);
        EXPECT_EQ(frameShown(c.pictures.back()), frame) << "jump to " << frame;
    }
}
