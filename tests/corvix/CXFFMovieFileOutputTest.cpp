/*
 * Writes short movies with CXFFMovieFileOutput into a temporary folder and checks what came out.
 * The order is fixed: path and format are set, the streams are opened, startOutput runs, frames
 * and audio chunks go in, and stopOutput ends the file before it is read. Two readers then judge
 * the result: inspect gives the container's facts through libavformat, and CXFFMovie decodes
 * pictures or the duration. Other cases cover refused openings and starts, DVD authoring with an
 * external program, and drawing into a context without any file.
 */
#include "MediaFixtures.h"
#include "support/TestSupport.h"

#include "corvix/CXFFMovie.h"
#include "corvix/CXFFMovieFileOutput.h"
#include "picture/CIContext.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <QPainter>
#include <QStandardPaths>

#include <vector>

namespace {

// What a written file holds, read back through libavformat.
struct StreamInfo {
    AVCodecID codec = AV_CODEC_ID_NONE;
    int width = 0, height = 0;
    AVRational rate{0, 1};
    int sampleRate = 0, channels = 0;
    int64_t bitRate = 0;
    int packets = 0;
};
// ok stays false when the file can't be opened or its streams can't be probed, and the other
// members then keep their defaults.
struct FileInfo {
    bool ok = false;
    std::string format;
    StreamInfo video, audio;
    bool hasVideo = false, hasAudio = false;
};

// Probes the streams first, then reads the file to its end to count packets. With several streams
// of one kind the last one wins, for the facts as well as for the count.
FileInfo inspect(const QString& path)
{
    FileInfo info;
    AVFormatContext* fmt = nullptr;
    // On failure avformat_open_input frees the context itself, so the early return has nothing to
    // close.
    if (avformat_open_input(&fmt, path.toLocal8Bit().constData(), nullptr, nullptr) < 0)
        return info;
    if (avformat_find_stream_info(fmt, nullptr) >= 0) {
        info.ok = true;
        info.format = fmt->iformat->name;
        int vIndex = -1, aIndex = -1;
        for (unsigned i = 0; i < fmt->nb_streams; ++i) {
            const AVStream* st = fmt->streams[i];
            StreamInfo s;
            s.codec = st->codecpar->codec_id;
            s.width = st->codecpar->width;
            s.height = st->codecpar->height;
            // A zero numerator means the average rate is unknown; r_frame_rate is the fallback.
            s.rate = st->avg_frame_rate.num ? st->avg_frame_rate : st->r_frame_rate;
            s.sampleRate = st->codecpar->sample_rate;
            s.channels = st->codecpar->ch_layout.nb_channels;
            s.bitRate = st->codecpar->bit_rate;
            if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
                // Assigning s also sets the packet count to 0, so counting has to wait until this
                // loop is done.
                info.video = s, info.hasVideo = true, vIndex = static_cast<int>(i);
            } else if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
                info.audio = s, info.hasAudio = true, aIndex = static_cast<int>(i);
            }
        }
        AVPacket* pkt = av_packet_alloc();
        // av_read_frame returns one video frame per packet, so the video count is the number of
        // frames in the file.
        while (av_read_frame(fmt, pkt) >= 0) {
            if (pkt->stream_index == vIndex)
                ++info.video.packets;
            else if (pkt->stream_index == aIndex)
                ++info.audio.packets;
            // Each read hands over a reference to its data, which must be dropped before the
            // packet is used again.
            av_packet_unref(pkt);
        }
        av_packet_free(&pkt);
    }
    avformat_close_input(&fmt);
    return info;
}

// Interleaved samples with the same value in each channel of a frame. A step of 0.06 rad per frame
// is about 421 Hz at 44100 Hz (0.06 * 44100 / 2π).
std::vector<float> tone(int frames, int channels)
{
    std::vector<float> samples(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[static_cast<size_t>(i) * channels + c] = 0.3f * static_cast<float>(std::sin(i * 0.06));
    return samples;
}

// Writes `frames` frames (red for the first half, blue after) and `chunks` audio chunks.
bool writeMovie(CXFFMovieFileOutput& out, int frames, int chunks)
{
    if (!out.startOutput())
        return false;
    if (out.isVideoOpen()) {
        CGContextRef red = out.createCGContext(), blue = out.createCGContext();
        red->fill(Qt::red);
        out.drawImage(CIImage::imageWithQImage(*red), *blue);
        // Covers the red picture just drawn there. The temporary painter ends with this statement,
        // so painting is finished before the context is written.
        QPainter(blue.get()).fillRect(blue->rect(), Qt::blue);
        // With 30 frames, 0 to 14 are red and 15 to 29 blue, which at 30 fps puts the change at
        // 0.5 s. An odd count gives blue the extra frame.
        for (int i = 0; i < frames; ++i)
            if (!out.writeCGContext(i < frames / 2 ? *red : *blue))
                return false;
    }
    if (out.isAudioOpen()) {
        const int channels = cx_get_channel_layout_nb_channels(out.audioInputFormat().channel_layout);
        // writeAudioData takes no length, so the buffer must hold a full chunk: 1024 frames of
        // interleaved floats for the input format's channel count.
        const std::vector<float> chunk = tone(1024, channels);
        for (int i = 0; i < chunks; ++i)
            if (!out.writeAudioData(reinterpret_cast<const uint8_t*>(chunk.data())))
                return false;
    }
    // Reached only when all writes succeeded; a false return leaves the output unstopped.
    out.stopOutput();
    return true;
}

class CXFFMovieFileOutputTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString file(const char* name) const { return QDir(dir.path()).filePath(name); }
    // Each test gets its own fixture and so its own folder, which is removed with its files when
    // the test ends.
    QTemporaryDir dir;
};

} // namespace

TEST_F(CXFFMovieFileOutputTest, MovHoldsH264OfTheRightSizeFrameCountAndRateWithAac)
{
    CXFFMovieFileOutputFormat f = cx_get_default_movie_file_ouput_format();
    f.width = 320;
    f.height = 240;
    f.framerate = 30;
    f.video_bitrate = 1000000;
    CXFFMovieFileOutput out;
    out.setPath(file("out.mov"));
    out.setMovieFormat(f);
    ASSERT_TRUE(out.openVideo());
    ASSERT_TRUE(out.openAudio());
    EXPECT_EQ(out.audioInputFormat().sample_fmt, cx_get_default_sample_fmt());
    EXPECT_EQ(out.audioInputFormat().sample_rate, 44100);
    // 44 chunks are 44 * 1024 / 44100 = 1.02 s of sound, about as long as the 30 frames at 30 fps.
    ASSERT_TRUE(writeMovie(out, 30, 44));

    const FileInfo info = inspect(file("out.mov"));
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.video.codec, AV_CODEC_ID_H264);
    EXPECT_EQ(info.video.width, 320);
    EXPECT_EQ(info.video.height, 240);
    EXPECT_EQ(info.video.packets, 30);
    // av_cmp_q compares values, not terms, so 60/2 would pass as well.
    EXPECT_EQ(av_cmp_q(info.video.rate, AVRational{30, 1}), 0);
    EXPECT_EQ(info.audio.codec, AV_CODEC_ID_AAC);
    EXPECT_EQ(info.audio.sampleRate, 44100);
    EXPECT_EQ(info.audio.channels, 2);

    // The pictures survive the RGB to YUV conversion.
    auto movie = std::make_shared<CXFFMovie>();
    movie->openMedias(CXMediaSource::mediaWithPath(file("out.mov"))->createMedias());
    struct : CXFFMovieProvider {
        CIImage last;
        void movieMediaEffectImage(CXMovieDecoder*, const CIImage& p) override { last = p; }
    } provider;
    // One time on each side of the colour change at 0.5 s.
    for (auto [t, red] : {std::pair{0.2, true}, std::pair{0.8, false}}) {
        movie->decodeImageAtTime(cx_double_to_ff_time(t), &provider);
        const QRgb c = CIContext().createQImage(provider.last).pixel(160, 120);
        // The limits leave room for loss in encoding. Comparing with the flag also makes the test
        // fail when a blue frame looks red.
        EXPECT_EQ(qRed(c) > 200 && qBlue(c) < 60, red) << t;
        EXPECT_EQ(qBlue(c) > 200 && qRed(c) < 60, !red) << t;
    }
}

// A converted picture may be refilled as soon as it is written, also for an encoder that keeps
// its input for reordering (MPEG-2 with B-frames): each frame keeps the colour it was written with.
TEST_F(CXFFMovieFileOutputTest, AConvertedPictureMayBeRefilledOnceWritten)
{
    for (const char* codec : {"h264", "mpeg2"}) {
        CXFFMovieFileOutputFormat f = cx_get_default_movie_file_ouput_format();
        f.width = 320;
        f.height = 240;
        f.framerate = 30;
        f.video_codec = cx_get_codec_id_by_name(codec);
        f.video_bitrate = 2000000;
        // The extension selects the container. codec is a plain pointer, so one side has to be a
        // std::string for == to compare the text.
        const QString path = file(
            qPrintable(QStringLiteral("refill-%1.%2").arg(codec, codec == std::string("h264") ? "mov" : "dvd")));
        CXFFMovieFileOutput out;
        out.setPath(path);
        out.setMovieFormat(f);
        ASSERT_TRUE(out.openVideo()) << codec;
        ASSERT_TRUE(out.startOutput()) << codec;
        const CXVideoFrameRef frame = out.createVideoFrame();
        ASSERT_TRUE(frame && !frame->isNull());
        EXPECT_EQ(frame->width(), 320);
        // A picture of another size is refused, not written stretched.
        CXVideoFrame small(160, 120);
        // The refusal must not disturb the running output: the 30 writes below go to the same
        // object.
        EXPECT_FALSE(out.writeVideoFrame(small));
        QImage red(320, 240, QImage::Format_ARGB32_Premultiplied), blue(red.size(), red.format());
        red.fill(Qt::red);
        blue.fill(Qt::blue);
        for (int i = 0; i < 30; ++i) {
            // Overwrites the one picture that was handed to the encoder in the previous round.
            // Five red frames alternate with five blue ones, so an encoder still looking at the
            // old pixels would show the wrong colour near a change.
            ASSERT_TRUE(frame->convertFrom(i % 10 < 5 ? red : blue, nullptr));
            ASSERT_TRUE(out.writeVideoFrame(*frame));
        }
        out.stopOutput();

        auto movie = std::make_shared<CXFFMovie>();
        movie->openMedias(CXMediaSource::mediaWithPath(path)->createMedias());
        struct : CXFFMovieProvider {
            CIImage last;
            void movieMediaEffectImage(CXMovieDecoder*, const CIImage& p) override { last = p; }
        } provider;
        // The middle frame of each run of five, taken half a frame after its start, so rounding
        // can't select a neighbour: frame 2 is asked for at 2.5 / 30 = 0.083 s.
        for (int i : {2, 7, 12, 17, 22, 27}) {
            movie->decodeImageAtTime(cx_double_to_ff_time((i + 0.5) / 30.0), &provider);
            const QRgb c = CIContext().createQImage(provider.last).pixel(160, 120);
            const bool isRed = i % 10 < 5;
            EXPECT_EQ(qRed(c) > 200 && qBlue(c) < 60, isRed) << codec << " frame " << i;
            EXPECT_EQ(qBlue(c) > 200 && qRed(c) < 60, !isRed) << codec << " frame " << i;
        }
    }
}

TEST_F(CXFFMovieFileOutputTest, M4aHoldsAacAt44100StereoAndRefusesVideo)
{
    CXFFMovieFileOutputFormat f = cx_get_default_movie_file_ouput_format();
    f.audio_bitrate = 192000;
    CXFFMovieFileOutput out;
    out.setPath(file("out.m4a"));
    out.setMovieFormat(f);
    // The format still carries the default video settings; it is the m4a path that rules video
    // out.
    EXPECT_FALSE(out.openVideo());
    ASSERT_TRUE(out.openAudio());
    // The music converter's way: the encoder's format, with float samples, handed back as the input.
    CXFFAudioFormat in = out.outputAudioFormat();
    EXPECT_EQ(in.sample_rate, 44100);
    in.sample_fmt = cx_get_default_sample_fmt();
    out.setAudioInputFormat(in);
    ASSERT_TRUE(writeMovie(out, 0, 86)); // about 2 s

    const FileInfo info = inspect(file("out.m4a"));
    ASSERT_TRUE(info.ok);
    EXPECT_FALSE(info.hasVideo);
    EXPECT_EQ(info.audio.codec, AV_CODEC_ID_AAC);
    EXPECT_EQ(info.audio.sampleRate, 44100);
    EXPECT_EQ(info.audio.channels, 2);

    auto movie = std::make_shared<CXFFMovie>();
    movie->openMedias(CXMediaSource::mediaWithPath(file("out.m4a"))->createMedias());
    // The tolerance of 0.1 s is a little over four AAC frames of 1024 samples (23 ms each), which
    // leaves room for encoder padding.
    EXPECT_NEAR(cx_ff_time_to_double(movie->duration()), 86 * 1024 / 44100.0, 0.1);
}

TEST_F(CXFFMovieFileOutputTest, DvdHoldsMpeg2NtscAndAc3ReadyForAuthoring)
{
    CXFFMovieFileOutputFormat f = cx_get_default_movie_file_ouput_format();
    f.width = 720;
    f.height = 480;
    f.video_codec = cx_get_codec_id_by_name("mpeg2");
    f.video_bitrate = 8000000;
    // The rate is framerate over frameTime: 30000 / 1001 = 29.97 fps.
    f.framerate = 30000;
    f.frameTime = 1001;
    f.aspect = 16.0f / 9.0f;
    f.sample_rate = 48000;
    f.audio_codec = cx_get_codec_id_by_name("ac3");
    f.audio_bitrate = 448000;
    CXFFMovieFileOutput out;
    out.setPath(file("title.dvd"));
    out.setMovieFormat(f);
    ASSERT_TRUE(out.openVideo());
    ASSERT_TRUE(out.openAudio());
    // 30 chunks are 30720 samples, 0.64 s at 48 kHz, beside 0.67 s of video. An AC-3 frame takes
    // 1536 samples, so chunks and encoder frames don't line up one to one: 30 chunks fill 20
    // frames.
    ASSERT_TRUE(writeMovie(out, 20, 30));

    const FileInfo info = inspect(file("title.dvd"));
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.format, "mpeg");
    EXPECT_EQ(info.video.codec, AV_CODEC_ID_MPEG2VIDEO);
    EXPECT_EQ(info.video.width, 720);
    EXPECT_EQ(info.video.height, 480);
    EXPECT_EQ(av_cmp_q(info.video.rate, AVRational{30000, 1001}), 0);
    EXPECT_EQ(info.audio.codec, AV_CODEC_ID_AC3);
    EXPECT_EQ(info.audio.sampleRate, 48000);
    EXPECT_EQ(info.audio.bitRate, 448000);

    // DVD authoring takes the file as it stands.
    if (QStandardPaths::findExecutable("dvdauthor").isEmpty())
        GTEST_SKIP() << "dvdauthor is not installed";
    const QString folder = file("authored");
    // Runs dvdauthor and reports its output on a non-zero exit code. VIDEO_FORMAT in the
    // environment tells it the television standard, which the arguments don't give.
    auto author = [&](const QStringList& args) {
        const testsupport::ProgramRun run = testsupport::runProgram(QStringLiteral("dvdauthor"), args, 30000, true,
                                                                    {QStringLiteral("VIDEO_FORMAT=NTSC")});
        const bool ok = run.exitCode == 0;
        if (!ok)
            ADD_FAILURE() << run.out.toStdString();
        return ok;
    };
    ASSERT_TRUE(author({"-o", folder, "-t", file("title.dvd")}));
    // The first run adds the title set, this one writes the disc's table of contents, so it has to
    // come second.
    ASSERT_TRUE(author({"-o", folder, "-T"}));
    EXPECT_TRUE(QFile::exists(folder + "/VIDEO_TS/VTS_01_1.VOB"));
}

TEST_F(CXFFMovieFileOutputTest, StartFailsOnAnUnwritablePathOrWithoutStreams)
{
    const CXFFMovieFileOutputFormat f = cx_get_default_movie_file_ouput_format();
    CXFFMovieFileOutput unwritable;
    unwritable.setPath(file("no/such/folder/out.mov"));
    unwritable.setMovieFormat(f);
    // The results of both openings are left unchecked on purpose of this case: only the start has
    // to fail.
    unwritable.openVideo();
    unwritable.openAudio();
    EXPECT_FALSE(unwritable.startOutput());

    CXFFMovieFileOutput nothingOpen;
    nothingOpen.setPath(file("empty.mov"));
    nothingOpen.setMovieFormat(f);
    EXPECT_FALSE(nothingOpen.startOutput());
    EXPECT_FALSE(QFile::exists(file("empty.mov")));

    // A format without frame rate or sample rate opens nothing.
    CXFFMovieFileOutputFormat zero{};
    CXFFMovieFileOutput unusable;
    unusable.setPath(file("zero.mov"));
    unusable.setMovieFormat(zero);
    EXPECT_FALSE(unusable.openVideo());
    EXPECT_FALSE(unusable.openAudio());
    EXPECT_FALSE(unusable.startOutput());
}

TEST_F(CXFFMovieFileOutputTest, DrawImageStretchesThePictureOverTheContext)
{
    CXFFMovieFileOutputFormat f = cx_get_default_movie_file_ouput_format();
    f.width = 64;
    f.height = 32;
    CXFFMovieFileOutput out;
    // No path and no open stream: the context takes its size from the movie format alone.
    out.setMovieFormat(f);
    CGContextRef context = out.createCGContext();
    ASSERT_EQ(context->size(), QSize(64, 32));
    EXPECT_EQ(context->format(), QImage::Format_ARGB32_Premultiplied);
    QImage small(4, 4, QImage::Format_ARGB32);
    small.fill(Qt::green);
    out.drawImage(CIImage::imageWithQImage(small), *context);
    EXPECT_EQ(QColor(context->pixel(0, 0)), QColor(Qt::green));
    // The corner opposite to the first. Stretching 4x4 to 64x32 scales by 16 and 8; drawn at its
    // own size the picture could not reach both corners.
    EXPECT_EQ(QColor(context->pixel(63, 31)), QColor(Qt::green));
}
