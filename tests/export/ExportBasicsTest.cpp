// The pieces without media: the image pool, chunk gains, output names, the final move, and the
// audio piece record.
#include "export/ExportFiles.h"
#include "export/TimelineOutputMusicItem.h"
#include "export/VCImagePool.h"
#include "export/VCVideoConverter.h"

#include "ExportFixtures.h"
#include "model/OperationThreadQueue.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QColor>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

// The pool tests compare pointers, not pixels, so a tiny image is enough.
CGContextRef makeContext()
{
    return std::make_shared<QImage>(4, 4, QImage::Format_ARGB32_Premultiplied);
}

// Returns void because ASSERT_TRUE can only be used in such functions. An existing file is
// truncated, and the content is flushed when f closes at the end of the scope.
void touch(const QString& path, const QByteArray& content = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A file that can't be opened reads as empty, so a comparison with expected content fails instead
// of stopping the test.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(VCImagePoolTest, ListsAreFirstInFirstOutAndIgnoreNull)
{
    VCImagePool pool;
    // An empty list answers null at once; only the waitFor calls block.
    EXPECT_EQ(pool.getFreeImageContext(), nullptr);
    EXPECT_EQ(pool.getBufferedImageContext(), nullptr);

    const CGContextRef a = makeContext(), b = makeContext(), c = makeContext();
    pool.appendBufferedImageContext(a);
    pool.appendBufferedImageContext(nullptr);
    pool.appendBufferedImageContext(b);
    pool.appendBufferedImageContext(c);
    // The same context goes into both lists, so the count of 3 below shows that the free list is
    // separate and that the null was dropped.
    pool.appendFreeImageContext(c);
    EXPECT_EQ(pool.bufferedCount(), 3u);
    EXPECT_EQ(pool.getBufferedImageContext(), a);
    EXPECT_EQ(pool.getBufferedImageContext(), b);
    EXPECT_EQ(pool.getBufferedImageContext(), c);
    EXPECT_EQ(pool.getBufferedImageContext(), nullptr);

    pool.appendBufferedImageContext(a);
    // At this point the free list holds c and the buffered list holds a, so the clear has
    // something to remove from both.
    pool.clearPool();
    EXPECT_EQ(pool.freeCount(), 0u);
    EXPECT_EQ(pool.bufferedCount(), 0u);
}

// Waiters sleep on the lists' conditions: an append or a stop (a cancel) wakes them at once.
TEST(VCImagePoolTest, WaitersWakeOnAnAppendOrAStop)
{
    VCImagePool pool;
    const CGContextRef context = makeContext();
    std::atomic<bool> stop{false};
    CGContextRef taken;
    std::thread taker([&] { taken = pool.waitForFreeImageContext([&] { return stop.load(); }); });
    // Gives the thread time to fall asleep in the wait. If it is late, it finds the context
    // already in the list and the result is the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pool.appendFreeImageContext(context);
    // taken is a plain variable written by the other thread, so it may be read only after the
    // join.
    taker.join();
    EXPECT_EQ(taken, context);

    // Starts as true so that the false expected below must come from the wait itself.
    bool sawFrame = true;
    std::thread writer([&] { sawFrame = pool.waitForBufferedImageContext([&] { return stop.load(); }); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    QElapsedTimer clock;
    clock.start();
    // The flag must be set before the wake: a woken waiter asks its stop function again, and would
    // go back to sleep if it still said no.
    stop.store(true);
    pool.wakeWaiters();
    writer.join();
    EXPECT_FALSE(sawFrame);
    EXPECT_LT(clock.elapsed(), 1000);
    // The free list is empty again, since the first waiter took its only context. With the stop
    // already set, the wait returns null instead of sleeping.
    EXPECT_EQ(pool.waitForFreeImageContext([&] { return stop.load(); }), nullptr);
}

TEST(VCImagePoolTest, HandsContextsBetweenThreadsWithoutLosingAny)
{
    VCImagePool pool;
    // Ten contexts circulate for all 20000 frames: the drawer moves them from free to buffered,
    // and this thread moves them back.
    for (int i = 0; i < 10; ++i)
        pool.appendFreeImageContext(makeContext());
    constexpr int kFrames = 20000;
    std::atomic<int> drawn{0};
    const auto never = [] { return false; };
    std::thread drawer([&] {
        while (drawn.load() < kFrames) {
            if (CGContextRef c = pool.waitForFreeImageContext(never)) {
                pool.appendBufferedImageContext(c);
                ++drawn;
            }
        }
    });
    int written = 0;
    while (written < kFrames) {
        // This wait only tells that a frame is there; taking it is a separate call. With a single
        // consumer nothing can take the frame in between.
        pool.waitForBufferedImageContext(never);
        if (CGContextRef c = pool.getBufferedImageContext()) {
            pool.appendFreeImageContext(c);
            ++written;
        }
    }
    drawer.join();
    // Both loops have ended, so no thread holds a context and every one must be in a list. A sum
    // other than 10 means one was lost or added twice.
    EXPECT_EQ(pool.freeCount() + pool.bufferedCount(), 10u);
}

namespace {

// A video input whose picture requests are never answered: the test draws the frames itself.
struct SilentInput : VCConverterInput, CXMovieDecoder {
    // Input and decoder are the same object, so the picture requests of the encoder end in the
    // empty decodeImageAtTime below.
    CXMovieDecoder* movie() override { return this; }
    int64_t trimStart() const override { return 0; }
    // Ten seconds of video for which no frame arrives on request, so the encode can't finish by
    // itself before the cancel.
    int64_t trimDuration() const override { return 10 * cx_default_time_base(); }
    bool hasAudio() const override { return false; }
    bool hasVideo() const override { return true; }
    int64_t currentVideoMediaMaxTime() const override { return 20 * cx_default_time_base(); }
    void decodeImageAtTime(int64_t, CXFFMovieProvider*, bool) override {}
};

// 64 x 48 h264 at 30 fps, without sound.
CXFFMovieFileOutputFormat smallVideoFormat()
{
    CXFFMovieFileOutputFormat format = cx_get_default_movie_file_ouput_format();
    format.width = 64;
    format.height = 48;
    format.video_codec = cx_get_codec_id_by_name("h264");
    format.framerate = 30;
    format.sample_rate = 0;
    return format;
}

} // namespace

// A paused encoder writes nothing, so the drawing side runs out of free pictures and waits; a
// cancel ends that wait without drawing, and the paused encode, at once.
TEST(VCVideoConverterTest, CancelEndsAPausedEncodeAndADrawingWait)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const CXFFMovieFileOutputFormat format = smallVideoFormat();
    auto encoder = std::make_unique<VCVideoConverter>();
    encoder->setPath(QDir(dir.path()).filePath(QStringLiteral("out.mov")));
    encoder->setMovieOutputFormat(format);
    encoder->setMovies({std::make_shared<SilentInput>()});
    encoder->startConvert();
    // Pausing before the drawer starts keeps the encoder from writing frames and handing their
    // pictures back to the free list.
    encoder->pause();

    std::atomic<int> drawn{0}, returned{0};
    std::thread drawer([&] {
        // Runs one time more than there are pictures: the calls up to kMaxPendingFrames return,
        // and the last one finds no free picture and blocks.
        for (int i = 0; i <= VCVideoConverter::kMaxPendingFrames; ++i) {
            encoder->fillImageBufferWithBlock([&](QImage& context) {
                context.fill(Qt::red);
                ++drawn;
            });
            ++returned;
        }
    });
    // The loop ends as soon as the expected calls have returned; the 20 s only bound the wait on a
    // slow machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (returned.load() < VCVideoConverter::kMaxPendingFrames && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Leaves time for the extra call to draw, if it could, before the counts are compared.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(drawn.load(), VCVideoConverter::kMaxPendingFrames) << "every free picture is drawn, then it waits";
    EXPECT_EQ(returned.load(), VCVideoConverter::kMaxPendingFrames);

    QElapsedTimer clock;
    clock.start();
    encoder->cancel();
    // The join can return only because the cancel came first: the drawer is still blocked in its
    // last call.
    drawer.join();
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(drawn.load(), VCVideoConverter::kMaxPendingFrames) << "the waiting frame is not drawn";
    EXPECT_TRUE(encoder->isCanceled());
    encoder.reset(); // joins the encode thread, which the cancel ended
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_FALSE(QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("out.mov"))));
}

namespace {

// The grey of frame i: neighbours differ, so two frames queued the wrong way round show.
int turnLevel(int64_t frame)
{
    return static_cast<int>((frame * 7) % 16);
}

// A second of video drawn on two threads by turn, the even frames slower than the odd ones, so
// that every odd frame finishes before the even frame ahead of it.
struct TwoThreadInput : VCConverterInput, CXMovieDecoder {
    // Queued blocks hold a bare provider pointer and run on the queues' threads, so they must
    // finish before this object goes.
    ~TwoThreadInput() override { flushOperation(); }
    CXMovieDecoder* movie() override { return this; }
    int64_t trimStart() const override { return 0; }
    int64_t trimDuration() const override { return cx_default_time_base(); }
    bool hasAudio() const override { return false; }
    bool hasVideo() const override { return true; }
    int64_t currentVideoMediaMaxTime() const override { return 20 * cx_default_time_base(); }
    void flushOperation() override
    {
        for (auto& queue : queues)
            queue.waitUntilAllOperationsAreFinished();
    }
    void decodeImageAtTime(int64_t ticks, CXFFMovieProvider* provider, bool) override
    {
        // The turn is taken on the calling thread, before anything is queued, so turns follow the
        // order of the requests and not the order in which drawing ends.
        const int64_t turn = provider->reserveFrameTurn();
        // Half a time base is added to round to the nearest frame. A time just under 1/30 s, cut
        // off when it was turned into ticks, would otherwise count as frame 0 instead of 1.
        const int64_t frame = (ticks * 30 + cx_default_time_base() / 2) / cx_default_time_base();
        queues[static_cast<size_t>(turn % 2)].addOperation([provider, turn, frame] {
            if (turn % 2 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(15));
            // The turn goes along with the picture, so a frame that is ready early still takes its
            // place behind the slower one before it.
            provider->fillImageBufferInTurn(turn, [frame](QImage& context) {
                // Spreads the 16 levels over greys from 16 to 226 in steps of 14, wide enough to
                // tell them apart after lossy encoding.
                const int v = 16 + 14 * turnLevel(frame);
                context.fill(QColor(v, v, v));
            });
        });
    }
    OperationThreadQueue queues[2];
};

} // namespace

TEST(VCVideoConverterTest, FramesDrawnOnTwoThreadsAreWrittenInTurnOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CXFFMovieFileOutputFormat format = smallVideoFormat();
    // A high rate for such a small picture, which keeps the flat greys close to what was drawn.
    format.video_bitrate = 2000 * 1000;
    const QString out = QDir(dir.path()).filePath(QStringLiteral("turns.mov"));
    VCVideoConverter encoder;
    encoder.setPath(out);
    encoder.setMovieOutputFormat(format);
    encoder.setMovies({std::make_shared<TwoThreadInput>()});
    encoder.startConvert();
    // Encoding runs on its own thread, so the result is polled, and the file is probed only once a
    // result other than None is there.
    ASSERT_TRUE(testsupport::waitFor([&] { return encoder.result() != VCConvertResult::None; }, 60000));
    ASSERT_EQ(encoder.result(), VCConvertResult::Succeeded) << encoder.errorMessage().toStdString();

    const auto p = exportfixtures::probe(out, true);
    ASSERT_EQ(p.frameLuma.size(), 30u);
    // Thirty frames include level 0 (frame 0) and level 15 (frame 9, as 63 % 16 = 15), so the
    // darkest and brightest frames give the ends of the scale, whatever luma range the codec uses.
    const auto [low, high] = std::minmax_element(p.frameLuma.begin(), p.frameLuma.end());
    // Stops here if the frames are all about equally bright, which would also make the division
    // below meaningless.
    ASSERT_GT(*high - *low, 100);
    for (size_t i = 0; i < p.frameLuma.size(); ++i) {
        // Maps luma back to levels 0 to 15. The tolerance of 0.4 is under half a level, while two
        // swapped neighbours would be off by at least 7.
        const double level = (p.frameLuma[i] - *low) / (*high - *low) * 15.0;
        EXPECT_NEAR(level, turnLevel(static_cast<int64_t>(i)), 0.4) << "frame " << i;
    }
}

TEST(ChunkGainTest, FadesStepFromChunkToChunkAndTheFadeInWins)
{
    struct Case {
        int64_t hasRead, total, fadeIn, fadeOut;
        float gain;
    };
    // Positions and fade lengths are counted in samples, here 44100 to the second.
    const int64_t second = 44100;
    const Case cases[] = {
        {0, 10 * second, second, 0, 0.0f},
        {1024, 10 * second, second, 0, 1024.0f / 44100.0f},
        {2048, 10 * second, second, 0, 2048.0f / 44100.0f},
        {5 * second, 10 * second, second, 0, 1.0f},
        // Fade-out over the last second.
        {9 * second, 10 * second, 0, second, 1.0f},
        {9 * second + 22050, 10 * second, 0, second, 0.5f},
        // Overlapping fades on a 3 s clip: the fade-in applies where both do.
        {second, 3 * second, 2 * second, 2 * second, 0.5f},
        // Past the end a fade-out never goes negative.
        {11 * second, 10 * second, 0, second, 0.0f},
    };
    // A fade-in gives hasRead / fadeIn and a fade-out (total - hasRead) / fadeOut, both held
    // within 0 and 1. At 9.5 s of 10 s, 22050 of the 44100 fade-out samples remain, so the gain is
    // 0.5. In the overlap row the fade-in gives 1/2 and the fade-out 2/2.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(VCVideoConverter::chunkGain(c.hasRead, c.total, c.fadeIn, c.fadeOut), c.gain)
            << "hasRead " << c.hasRead << " fadeIn " << c.fadeIn << " fadeOut " << c.fadeOut;
}

TEST(ChunkGainTest, ReadAppliesTheGainAndAFailedReadIsSilence)
{
    exportfixtures::ConstantDecoder decoder(0.8f);
    std::vector<float> buffer(2048, 0.0f);
    // 22050 samples into a fade-in of 44100 gives a gain of 0.5. It holds for the whole chunk, so
    // the first and the last of the 2048 floats are scaled alike.
    ASSERT_TRUE(VCVideoConverter::readMovie(&decoder, buffer.data(), 1024, 2, 22050, 441000, 44100, 0));
    EXPECT_FLOAT_EQ(buffer[0], 0.8f * 0.5f);
    EXPECT_FLOAT_EQ(buffer[2047], 0.8f * 0.5f);

    // Near full gain the samples pass unchanged.
    ASSERT_TRUE(VCVideoConverter::readMovie(&decoder, buffer.data(), 1024, 2, 44000, 441000, 44100, 0));
    // 44000 / 44100 is about 0.998 and would give 0.798; the full 0.8 shows that so small a change
    // is skipped.
    EXPECT_FLOAT_EQ(buffer[5], 0.8f);

    // The buffer still holds the chunk before; a failed read must not repeat it.
    decoder.fail = true;
    // Both fades are 0 here, so the zeros come from the failed read and not from a gain.
    EXPECT_FALSE(VCVideoConverter::readMovie(&decoder, buffer.data(), 1024, 2, 50000, 441000, 0, 0));
    for (float v : buffer)
        ASSERT_EQ(v, 0.0f);
}

TEST(ExportFilesTest, OutputNamesCountUpFromOneWithAnUnderscore)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    EXPECT_EQ(ExportFiles::movieOutputPath(folder, "Holiday"), folder + "/Holiday.mov");
    // A given extension is replaced, not kept in front of .mov.
    EXPECT_EQ(ExportFiles::movieOutputPath(folder, "Holiday.mp4"), folder + "/Holiday.mov");
    touch(folder + "/Holiday.mov");
    EXPECT_EQ(ExportFiles::movieOutputPath(folder, "Holiday"), folder + "/Holiday_1.mov");
    touch(folder + "/Holiday_1.mov");
    // The count goes on until a name is free: the plain name and _1 are taken, so _2 is next.
    EXPECT_EQ(ExportFiles::movieOutputPath(folder, "Holiday.mov"), folder + "/Holiday_2.mov");
    // A dangling link occupies its name too.
    ASSERT_TRUE(QFile::link(folder + "/nowhere", folder + "/Holiday_2.mov"));
    // QFile::exists says false for a link whose target is missing, so the name search has to look
    // at the link itself.
    EXPECT_EQ(ExportFiles::movieOutputPath(folder, "Holiday"), folder + "/Holiday_3.mov");
}

TEST(ExportFilesTest, OutputNamesStayInTheChosenFolder)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    // Only the last part of the name is used, so folders written into it can't lead out of the
    // chosen one.
    EXPECT_EQ(ExportFiles::movieOutputPath(folder, "../../etc/evil"), folder + "/evil.mov");
    // The leading dot belongs to the name; taking it as the start of an extension would leave no
    // name at all.
    EXPECT_EQ(ExportFiles::movieOutputPath(folder, ".hidden"), folder + "/.hidden.mov");
    EXPECT_TRUE(ExportFiles::movieOutputPath(folder, "").isEmpty());
    // When no usable file name is left the answer is an empty path, which callers must check
    // before they write.
    EXPECT_TRUE(ExportFiles::movieOutputPath(folder, "..").isEmpty());
    EXPECT_TRUE(ExportFiles::movieOutputPath(folder, "a/").isEmpty());
}

TEST(ExportFilesTest, MoveNeverReplacesAnExistingFile)
{
    QTemporaryDir dir;
    const QString from = dir.filePath("temp.mov"), to = dir.filePath("out.mov");
    touch(from, "new movie");
    touch(to, "someone else's file");
    QString error;
    // The refused move must leave both files as they were, so the finished movie can still be
    // moved under another name.
    EXPECT_FALSE(ExportFiles::moveWithoutReplacing(from, to, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readAll(to), QByteArray("someone else's file"));
    EXPECT_EQ(readAll(from), QByteArray("new movie"));

    QFile::remove(to);
    EXPECT_TRUE(ExportFiles::moveWithoutReplacing(from, to, &error)) << error.toStdString();
    EXPECT_EQ(readAll(to), QByteArray("new movie"));
    EXPECT_FALSE(QFile::exists(from));

    // A missing source fails without leaving an empty file at the destination.
    EXPECT_FALSE(ExportFiles::moveWithoutReplacing(dir.filePath("missing.mov"), dir.filePath("x.mov"), &error));
    EXPECT_FALSE(QFile::exists(dir.filePath("x.mov")));
}

TEST(ExportFilesTest, ACopyAcrossFileSystemsHasNoNameUntilItIsCommitted)
{
    // A kill between the copy and the commit must leave nothing visible in the user's folder.
    // /dev/shm is usually a file system of its own.
    QTemporaryDir other(QStringLiteral("/dev/shm/export-test-XXXXXX"));
    QTemporaryDir dir;
    if (!other.isValid())
        GTEST_SKIP() << "no second file system";
    const QString from = other.filePath("temp.mov"), to = dir.filePath("out.mov");
    // Large enough that a copy cut short would show in the comparison of contents below.
    touch(from, QByteArray(200000, 'm'));
    // Hidden entries are listed too, so a temporary file with a leading dot would also be noticed.
    const auto listing = [&] {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    QString error;
    {
        // The inner block ends the staged file's life without a commit; its destructor has to
        // discard the copy.
        ExportFiles::StagedFile dropped = ExportFiles::stageMove(from, to, &error);
        ASSERT_TRUE(dropped.isValid()) << error.toStdString();
        EXPECT_TRUE(listing().isEmpty()) << listing().join(' ').toStdString();
    }
    EXPECT_TRUE(listing().isEmpty()) << "a dropped copy leaves nothing: " << listing().join(' ').toStdString();

    ExportFiles::StagedFile staged = ExportFiles::stageMove(from, to, &error);
    ASSERT_TRUE(staged.isValid()) << error.toStdString();
    EXPECT_TRUE(staged.visiblePath().isEmpty()) << staged.visiblePath().toStdString();
    EXPECT_TRUE(listing().isEmpty()) << listing().join(' ').toStdString();
    // Takes the name between staging and commit. The commit must find this out itself, as a check
    // made while staging would be out of date.
    touch(to, "taken meanwhile");
    EXPECT_FALSE(ExportFiles::commitMove(staged, to, &error));
    EXPECT_EQ(readAll(to), QByteArray("taken meanwhile"));
    QFile::remove(to);
    // The refused commit left the staged copy intact, so the same object can be committed once the
    // name is free.
    ASSERT_TRUE(ExportFiles::commitMove(staged, to, &error)) << error.toStdString();
    EXPECT_EQ(readAll(to), QByteArray(200000, 'm'));
    EXPECT_EQ(listing(), QStringList{"out.mov"});

    // Both steps in one: the source goes once the copy has its name.
    ASSERT_TRUE(ExportFiles::moveWithoutReplacing(from, dir.filePath("again.mov"), &error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(from));
    EXPECT_EQ(listing(), (QStringList{"again.mov", "out.mov"}));
}

TEST(ExportFilesTest, ADestinationIsProbedWithoutLeavingAnythingOrMakingFolders)
{
    QTemporaryDir dir;
    touch(dir.filePath("afile"));
    // /proc takes no new files even from root, so the last row holds whichever user runs the
    // tests.
    const struct {
        const char* what;
        QString folder;
        bool writable;
        const char* message;
    } cases[] = {
        {"a folder", dir.path(), true, ""},
        {"a missing folder", dir.filePath("missing/deeper"), false, "does not exist"},
        {"a file", dir.filePath("afile"), false, "is not a folder"},
        {"a folder nobody can write", QStringLiteral("/proc"), false, "cannot be written"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_EQ(ExportFiles::checkWritableFolder(c.folder, &error), c.writable) << c.what;
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << c.what << ": " << error.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing")));
    // The probe of the writable folder must also clean up after itself, hidden files included.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"afile"});
}

TEST(ExportFilesTest, TakenNamesAreNumberedLikeMovieNames)
{
    QTemporaryDir dir;
    // The rows share one folder and build on each other: Trip.iso from the third row is still
    // there in the fourth, so taking Trip_1.iso as well leads to Trip_2.iso. The number goes
    // before the last dot, or at the end when there is none.
    const struct {
        const char* taken;
        const char* asked;
        const char* answer;
    } cases[] = {
        {nullptr, "Trip.dvdmedia", "Trip.dvdmedia"},     {"Trip.dvdmedia", "Trip.dvdmedia", "Trip_1.dvdmedia"},
        {"Trip.iso", "Trip.iso", "Trip_1.iso"},          {"Trip_1.iso", "Trip.iso", "Trip_2.iso"},
        {"my.trip.iso", "my.trip.iso", "my.trip_1.iso"}, {"plain", "plain", "plain_1"},
    };
    for (const auto& c : cases) {
        if (c.taken)
            touch(dir.filePath(c.taken));
        EXPECT_EQ(ExportFiles::freeNumberedPath(dir.filePath(c.asked)), dir.filePath(c.answer)) << c.asked;
    }
}

TEST(TimelineOutputMusicItemTest, CopyAndArchiveKeepEveryField)
{
    auto item = TimelineOutputMusicItem::create();
    // The values set here all differ, so two fields mixed up in a copy or an archive would show.
    item->setPath("/music/song.m4a");
    item->setMediaStart(1.5);
    item->setMediaDuration(10);
    item->setStart(20);
    item->setVolume(0.5f);
    item->setFadeIn(2);
    item->setFadeOut(3);
    EXPECT_EQ(item->allCoderKeys(),
              (QStringList{"path", "mediaStart", "mediaDuration", "start", "volume", "fadeIn", "fadeOut"}));
    // Runs the same checks on a direct copy and on an item rebuilt from the archived values.
    for (const auto& other : {item->copy(), [&] {
                                  auto restored = TimelineOutputMusicItem::create();
                                  restored->setCoderValues(item->coderValues());
                                  return restored;
                              }()}) {
        EXPECT_EQ(other->path(), item->path());
        EXPECT_EQ(other->mediaStart(), 1.5);
        EXPECT_EQ(other->mediaDuration(), 10);
        EXPECT_EQ(other->start(), 20);
        EXPECT_EQ(other->volume(), 0.5f);
        EXPECT_EQ(other->fadeIn(), 2);
        EXPECT_EQ(other->fadeOut(), 3);
    }
}
