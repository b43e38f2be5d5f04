// Whole exports through the timeline exporter: frames, sound, the audio mix, cancel and failures.
#include "export/TimelineConverter.h"

#include "ExportFixtures.h"
#include "support/TestSupport.h"
#include "model/FileManagerExtention.h"
#include "model/Globals.h"
#include "tamsel/VideoJoiner.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <functional>

using exportfixtures::probe;
using exportfixtures::rms;

namespace {

// Stands in for the timeline: it hands out a fixed length, the audio items and one picture per
// request. With no picture function set it returns a null image, which the exporter has to turn
// into a black frame.
class FakeTimeline : public TimelineConverterDelegate {
public:
    double duration = 3.0;
    std::function<CIImage(double)> picture;
    std::vector<std::shared_ptr<TimelineOutputMusicItem>> items;
    // Counts requests even when no picture comes back. It is atomic because tests poll it while an
    // export is still running.
    std::atomic<int> pictures{0};

    double videoDuration() override { return duration; }
    CIImage getVideoImageAtTime(double t) override
    {
        ++pictures;
        return picture ? picture(t) : CIImage();
    }
    std::vector<std::shared_ptr<TimelineOutputMusicItem>> getMusicItemArrays() override { return items; }
};

// A plain colour image has no bounds of its own, so it is cropped to the frame size to get a
// finite extent.
CIImage grey(double level, int w, int h)
{
    const auto v = static_cast<float>(level);
    return CIImage::imageWithColor(CIColor(v, v, v)).imageByCroppingToRect(CIRect(0, 0, w, h));
}

// Starts from the default format and changes only the video side, so the audio settings stay at
// their defaults. The fixed 30 frames per second is what the frame counts in the tests rest on: 3
// s give 90 frames, 2 s give 60.
CXFFMovieFileOutputFormat movieFormat(int width, int height)
{
    CXFFMovieFileOutputFormat f = cx_get_default_movie_file_ouput_format();
    f.width = width;
    f.height = height;
    f.video_codec = cx_get_codec_id_by_name("h264");
    f.video_bitrate = 2000 * 1000;
    f.framerate = 30;
    return f;
}

// All times are in seconds. start is the place on the timeline, while mediaStart is the offset
// into the source file, so a piece with start 3 and mediaStart 1 plays the source from its first
// second on when the timeline reaches 3 s.
std::shared_ptr<TimelineOutputMusicItem> piece(const QString& path, double start, double duration, double fadeIn = 0,
                                               double volume = 1, double mediaStart = 0)
{
    auto item = TimelineOutputMusicItem::create();
    item->setPath(path);
    item->setStart(start);
    item->setMediaDuration(duration);
    item->setMediaStart(mediaStart);
    item->setFadeIn(fadeIn);
    item->setVolume(static_cast<float>(volume));
    return item;
}

// Scratch names of the export: anything left behind by the mix or the encoder.
QStringList exportScratch()
{
    QStringList left;
    // Only names with these two prefixes count, so other entries in the scratch folder do not fail
    // a test.
    for (const QString& name : exportfixtures::scratchEntries())
        if (name.startsWith("CONVERT_") || name.startsWith("vc-video-converter-temp"))
            left << name;
    return left;
}

class TimelineExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A fatal failure in SetUp() keeps the test body from running, so no test goes on without
        // the filler movie.
        ASSERT_FALSE(TimelineConverter::fillerPath().isEmpty()) << "the build makes black_fill_movie_start";
    }

    // Returns true once the export has ended, whether it succeeded or not, so callers must still
    // check result(). Tests that cancel midway start the export themselves, because this call
    // blocks until the end or the timeout.
    bool run(TimelineConverter& converter, const QString& path, int timeoutMs = 60000)
    {
        converter.setDelegate(&timeline);
        converter.exportToFile(path);
        return testsupport::waitFor([&] { return converter.isConvertFinished(); }, timeoutMs);
    }

    QString tone(const QString& name, double seconds, double amp = 0.5)
    {
        const QString path = dir.filePath(name);
        exportfixtures::writeToneWav(path, 44100, seconds, 440, amp);
        return path;
    }

    exportfixtures::ScratchScope scratch;
    QTemporaryDir dir;
    // Converters are given its address. They are locals of the test bodies, so they are gone
    // before this member is destroyed.
    FakeTimeline timeline;
};

} // namespace

TEST_F(TimelineExportTest, ThreeSecondsGiveNinetyFramesWithSoundEvenWithoutAudioItems)
{
    TimelineConverter converter;
    // A converter that has not run yet already counts as finished. exportToFile() must therefore
    // clear that state before it returns, or the wait in run() would end at once.
    EXPECT_TRUE(converter.isConvertFinished());
    EXPECT_EQ(converter.progress(), 1.0);

    const Size size = g_exportSize();
    timeline.picture = [&](double t) {
        return grey(t / 3.0, static_cast<int>(size.width), static_cast<int>(size.height));
    };
    converter.setFormat(movieFormat(static_cast<int>(size.width), static_cast<int>(size.height)));
    const QString out = dir.filePath("movie.mov");
    ASSERT_TRUE(run(converter, out));
    ASSERT_EQ(converter.result(), VCConvertResult::Succeeded) << converter.errorMessage().toStdString();
    EXPECT_EQ(converter.progress(), 1.0);

    const auto p = probe(out);
    ASSERT_TRUE(p.opened);
    EXPECT_EQ(p.videoCodec, "h264");
    EXPECT_EQ(p.width, 1280);
    EXPECT_EQ(p.height, 720);
    EXPECT_EQ(p.videoFrames, 90);
    EXPECT_EQ(p.audioCodec, "aac");
    EXPECT_NEAR(p.audioSeconds(), 3.0, 0.1);
    // One request per frame: the exporter neither asks twice for a picture nor skips one.
    EXPECT_EQ(timeline.pictures.load(), 90);
    EXPECT_TRUE(exportScratch().isEmpty()) << exportScratch().join(' ').toStdString();
}

TEST_F(TimelineExportTest, FramesFollowTheTimelineAndAFrameWithoutAPictureIsBlack)
{
    TimelineConverter converter;
    timeline.duration = 2.0;
    // Brightening until 1 s, then no picture at all: recycled contexts must not show old frames.
    timeline.picture = [](double t) { return t < 1.0 ? grey(0.3 + 0.6 * t, 160, 120) : CIImage(); };
    converter.setFormat(movieFormat(160, 120));
    const QString out = dir.filePath("black.mov");
    ASSERT_TRUE(run(converter, out));
    ASSERT_EQ(converter.result(), VCConvertResult::Succeeded) << converter.errorMessage().toStdString();

    const auto p = probe(out, true);
    ASSERT_EQ(p.frameLuma.size(), 60u);
    // Each frame may be up to half a luma step darker than the one before, which leaves room for
    // lossy coding in a rising ramp.
    for (size_t i = 1; i < 30; ++i)
        EXPECT_GT(p.frameLuma[i], p.frameLuma[i - 1] - 0.5) << "frame " << i;
    EXPECT_GT(p.frameLuma[29], 150);
    for (size_t i = 30; i < 60; ++i)
        EXPECT_LT(p.frameLuma[i], 20) << "frame " << i;
}

TEST_F(TimelineExportTest, AudioPiecesLandAtTheirTimesWithTheirFadesAndVolumes)
{
    TimelineConverter converter;
    timeline.duration = 5.0;
    const QString a = tone("a.wav", 3.0), b = tone("b.wav", 3.0);
    // The first piece sounds from 1 to 2 s at full volume. The second sounds from 3 to 4.5 s,
    // reads its source from 1 s on, fades in over 1 s and plays at half volume.
    timeline.items = {piece(a, 1.0, 1.0), piece(b, 3.0, 1.5, 1.0, 0.5, 1.0)};
    converter.setFormat(movieFormat(160, 120));
    const QString out = dir.filePath("mix.mov");
    ASSERT_TRUE(run(converter, out));
    ASSERT_EQ(converter.result(), VCConvertResult::Succeeded) << converter.errorMessage().toStdString();

    const auto p = probe(out);
    ASSERT_EQ(p.sampleRate, 44100);
    const double full = 0.5 / std::sqrt(2.0);
    EXPECT_LT(rms(p.left, 44100, 0.1, 0.9), 0.01);
    EXPECT_NEAR(rms(p.left, 44100, 1.1, 1.9), full, 0.03);
    EXPECT_LT(rms(p.left, 44100, 2.1, 2.9), 0.01);
    // The second piece: half volume once its 1 s fade-in is through, about a quarter at 0.5 s in.
    EXPECT_NEAR(rms(p.left, 44100, 4.05, 4.45), full / 2, 0.02);
    // Halfway through the fade the gain is 0.5, times the volume of 0.5 gives 0.25.
    EXPECT_NEAR(rms(p.left, 44100, 3.45, 3.55), full / 4, 0.02);
    // In the first 50 ms the gain climbs only to 0.05 × 0.5 = 0.025, so the RMS stays well below a
    // twentieth of full.
    EXPECT_LT(rms(p.left, 44100, 3.0, 3.05), full / 20);
    EXPECT_LT(rms(p.left, 44100, 4.6, 4.9), 0.01);
}

// A source that will not open costs only its own piece: its second stays silent, the next piece
// still sounds at its time and the export succeeds.
TEST_F(TimelineExportTest, AnAudioItemThatCannotBeOpenedIsSkipped)
{
    TimelineConverter converter;
    timeline.duration = 2.0;
    timeline.items = {piece(dir.filePath("missing.m4a"), 0, 1.0), piece(tone("ok.wav", 1.0), 1.0, 1.0)};
    converter.setFormat(movieFormat(160, 120));
    const QString out = dir.filePath("skip.mov");
    ASSERT_TRUE(run(converter, out));
    ASSERT_EQ(converter.result(), VCConvertResult::Succeeded) << converter.errorMessage().toStdString();
    const auto p = probe(out);
    EXPECT_LT(rms(p.left, 44100, 0.1, 0.9), 0.01);
    EXPECT_GT(rms(p.left, 44100, 1.1, 1.9), 0.3);
}

namespace {

// Files written past the size fail as on a full disk (and raise no signal) while it lives.
class FileSizeLimit {
public:
    // SIGXFSZ would end the process by default; once ignored, the write returns an error instead.
    // It is ignored before the limit drops so that no write can raise it in between. Only the soft
    // limit is lowered, since an unprivileged process may raise that again up to the hard one.
    // Both settings hold for the whole process, worker threads included.
    explicit FileSizeLimit(rlim_t bytes)
    {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undone in reverse: the old limit returns first, so the signal is still ignored for as long
    // as the low limit stands.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

} // namespace

TEST_F(TimelineExportTest, AMixThatCannotBeWrittenFailsTheExportInsteadOfMutingIt)
{
    // The lossless scratch copy of 20 s of sound outgrows the limit; the 1 s movie would not.
    timeline.items = {piece(tone("long.wav", 20.0), 0, 20.0)};
    timeline.duration = 1.0;
    timeline.picture = [](double) { return grey(0.5, 160, 120); };
    const QString out = dir.filePath("muted.mov");
    TimelineConverter converter;
    converter.setFormat(movieFormat(160, 120));
    {
        // The source tone was written before this point, so the limit meets only what the export
        // writes. The block lifts it again before the results are checked.
        const FileSizeLimit full(256 * 1024);
        ASSERT_TRUE(run(converter, out));
    }
    EXPECT_EQ(converter.result(), VCConvertResult::Failed);
    EXPECT_TRUE(converter.errorMessage().contains(QLatin1String("sound"))) << converter.errorMessage().toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_EQ(timeline.pictures.load(), 0) << "nothing is encoded after a failed mix";
    EXPECT_TRUE(exportScratch().isEmpty()) << exportScratch().join(' ').toStdString();
}

// Calls the mixing step directly, without an encode, so that the joiner can be inspected
// afterwards. The 25 pieces pass the limit once: the first 21 become a single file, which leaves 1
// + 4 + 1 filler = 6 tracks.
TEST_F(TimelineExportTest, TheMixIsFlattenedOnceItHoldsTwentyOneFiles)
{
    TimelineConverter converter;
    converter.setDelegate(&timeline);
    const QString clip = tone("clip.wav", 0.3);
    // A piece of 0.2 s every 0.5 s leaves 0.3 s of silence after each, which the gap check below
    // relies on.
    for (int i = 0; i < 25; ++i)
        timeline.items.push_back(piece(clip, 0.5 * i, 0.2));
    const QString out = dir.filePath("mixed.mov");
    ASSERT_TRUE(converter.extractAudioFromTimeline(out));

    // One flattened file at 0, pieces 22 to 25, then the filler.
    VideoJoiner* joiner = converter.audioJoiner();
    ASSERT_NE(joiner, nullptr);
    const auto& tracks = joiner->tracks();
    ASSERT_EQ(tracks.size(), 6u);
    EXPECT_EQ(tracks[0].position.seconds(), 0.0);
    // Track 1 is piece 22, whose index is 21, so it belongs at 0.5 × 21 = 10.5 s.
    for (int i = 1; i <= 4; ++i)
        EXPECT_NEAR(tracks[i].position.seconds(), 0.5 * (20 + i), 1e-9);
    EXPECT_EQ(tracks[5].path, TimelineConverter::fillerPath());
    EXPECT_EQ(tracks[5].position.seconds(), 0.0);

    const auto p = probe(out);
    // Indices 0, 10 and 20 lie inside the flattened file, 21 and 24 after it, so both kinds must
    // still be heard at their own times.
    for (int i : {0, 10, 20, 21, 24})
        EXPECT_GT(rms(p.left, 44100, 0.5 * i + 0.05, 0.5 * i + 0.15), 0.3) << "piece " << i + 1;
    EXPECT_LT(rms(p.left, 44100, 0.3, 0.45), 0.01);
    EXPECT_EQ(converter.allAudioTime(), 1.0);
    converter.converterDidFinished(nullptr);
}

TEST_F(TimelineExportTest, CancelDuringTheMixLeavesNothingAndStartsNoEncoder)
{
    TimelineConverter converter;
    const QString song = tone("song.wav", 10.0);
    // Thirty songs of 10 s laid end to end fill the 300 s timeline, which makes the mix long
    // enough to be caught midway.
    for (int i = 0; i < 30; ++i)
        timeline.items.push_back(piece(song, 10.0 * i, 10.0));
    timeline.duration = 300;
    converter.setFormat(movieFormat(160, 120));
    const QString out = dir.filePath("cancelled.mov");
    converter.setDelegate(&timeline);
    converter.exportToFile(out);
    // Waits until some sound is mixed, so the cancel arrives inside the mix and not before it.
    ASSERT_TRUE(testsupport::waitFor([&] { return converter.convertedAudioTime() > 0; }, 30000));
    // While mixing only the audio tenth of the progress can move.
    EXPECT_GT(converter.progress(), 0.0);
    EXPECT_LE(converter.progress(), 0.1);
    QElapsedTimer clock;
    clock.start();
    converter.cancel();
    // The wait allows 5 s while the check after it allows only 1 s, so a slow cancel is reported
    // apart from one that never ends.
    ASSERT_TRUE(testsupport::waitFor([&] { return converter.isConvertFinished(); }, 5000));
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(converter.result(), VCConvertResult::Cancelled);
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_EQ(timeline.pictures.load(), 0);
    EXPECT_TRUE(exportScratch().isEmpty()) << exportScratch().join(' ').toStdString();
}

TEST_F(TimelineExportTest, CancelDuringTheEncodeLeavesNothing)
{
    TimelineConverter converter;
    timeline.duration = 60;
    timeline.picture = [](double t) { return grey(std::fmod(t, 1.0), 320, 240); };
    converter.setFormat(movieFormat(320, 240));
    const QString out = dir.filePath("cancelled.mov");
    converter.setDelegate(&timeline);
    converter.exportToFile(out);
    // 60 s make 1800 frames. After more than 30 requests the encode is running but far from done,
    // so there is a partly written movie to clean up.
    ASSERT_TRUE(testsupport::waitFor([&] { return timeline.pictures.load() > 30; }, 30000));
    QElapsedTimer clock;
    clock.start();
    converter.cancel();
    ASSERT_TRUE(testsupport::waitFor([&] { return converter.isConvertFinished(); }, 5000));
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(converter.result(), VCConvertResult::Cancelled);
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_TRUE(exportScratch().isEmpty()) << exportScratch().join(' ').toStdString();
    converter.cancel(); // harmless after the end
}

TEST_F(TimelineExportTest, FailuresAreReportedAndNeverTakeAnExistingFile)
{
    QFile blocker(dir.filePath("afile"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
    blocker.close();
    QFile existing(dir.filePath("existing.mov"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("an older movie");
    existing.close();

    // Both codecs are replaced so that neither the video nor the audio stream can open.
    auto unusable = movieFormat(160, 120);
    unusable.video_codec = 999999;
    unusable.audio_codec = 999999;
    // what names the case in failure output, and message is just a fragment that the error text
    // must contain.
    struct Case {
        const char* what;
        CXFFMovieFileOutputFormat format;
        QString path;
        const char* message;
    } cases[] = {
        {"no stream opens", unusable, dir.filePath("unusable.mov"), "no stream"},
        {"the folder is a file", movieFormat(160, 120), dir.filePath("afile/sub/out.mov"), "does not exist"},
        {"a missing folder", movieFormat(160, 120), dir.filePath("missing/out.mov"), "does not exist"},
        {"a folder that cannot be written", movieFormat(160, 120), QStringLiteral("/proc/out.mov"),
         "cannot be written"},
        {"no container extension", movieFormat(160, 120), dir.filePath("out"), "no known movie file extension"},
        {"an unknown extension", movieFormat(160, 120), dir.filePath("out.xyz"), "no known movie file extension"},
        {"a file is at the path", movieFormat(160, 120), dir.filePath("existing.mov"), "already"},
    };
    timeline.duration = 1.0;
    for (const Case& c : cases) {
        TimelineConverter converter;
        // The timeline is shared by all cases, so the count starts again for each.
        timeline.pictures = 0;
        converter.setFormat(c.format);
        ASSERT_TRUE(run(converter, c.path)) << c.what;
        EXPECT_EQ(converter.result(), VCConvertResult::Failed) << c.what;
        EXPECT_TRUE(converter.errorMessage().contains(QLatin1String(c.message)))
            << c.what << ": " << converter.errorMessage().toStdString();
        // Found before the render, not after every frame was encoded.
        EXPECT_EQ(timeline.pictures.load(), 0) << c.what;
        EXPECT_TRUE(exportScratch().isEmpty()) << c.what << exportScratch().join(' ').toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing"))) << "a missing folder is not made";
    // Hidden entries are listed too, so a stray temporary file would show up. QDir sorts by name
    // by default, which makes the order in the comparison fixed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"afile", "existing.mov"}));
    // The name alone would not show a file that was replaced or emptied, so the content is
    // compared as well.
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("an older movie"));
}
