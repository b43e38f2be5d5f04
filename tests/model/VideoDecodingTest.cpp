/*
 * Checks how VideoDecoding turns a time in seconds into a picture: where the time is clamped, when
 * it seeks and when it simply decodes on, and what comes of files it cannot use. The main clip is
 * red, then green, then blue, so one letter from colourOf() tells which part a request landed in.
 * A decoder object remembers its last time and picture, so the order of requests within a test
 * matters.
 */
#include "corvix/MediaFixtures.h"

#include "model/VideoDecoding.h"
#include "picture/CIContext.h"

#include <gtest/gtest.h>

using mediafixtures::media;

namespace {

// Reads only the centre pixel and accepts wide ranges, since video coding shifts colours a little.
// Green passes from a lower level than red and blue. No picture gives '-' and an unclear colour
// '?', so a failed check tells the two apart.
char colourOf(const CIImage& picture)
{
    const QImage bitmap = CIContext().createQImage(picture);
    if (bitmap.isNull())
        return '-';
    const QRgb c = bitmap.pixel(bitmap.width() / 2, bitmap.height() / 2);
    if (qRed(c) > 150 && qGreen(c) < 80 && qBlue(c) < 80)
        return 'r';
    if (qGreen(c) > 80 && qRed(c) < 80 && qBlue(c) < 80)
        return 'g';
    if (qBlue(c) > 150 && qRed(c) < 80 && qGreen(c) < 80)
        return 'b';
    return '?';
}

class VideoDecodingTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(media().ok) << "ffmpeg could not make the test media"; }
};

} // namespace

TEST_F(VideoDecodingTest, LengthOfVideoFilesAndMinusOneForTheRest)
{
    EXPECT_NEAR(VideoDecoding::loadVideoFromPath(media().colourClip), 3.0f, 0.1f);
    // A file with sound only also counts as having no video length.
    for (const QString& path : {media().audioOnly, media().noStreams, media().garbage, media().empty, media().vobCopy})
        EXPECT_EQ(VideoDecoding::loadVideoFromPath(path), -1.0f) << path.toStdString();
    EXPECT_TRUE(VideoDecoding::movieWithPath(media().colourClip));
    EXPECT_FALSE(VideoDecoding::movieWithPath(media().garbage));
}

TEST_F(VideoDecodingTest, PictureAtATime)
{
    VideoDecoding stills;
    ASSERT_TRUE(stills.loadMovieFromPath(media().colourClip));
    EXPECT_TRUE(stills.video()->isExportMovie());
    EXPECT_NEAR(stills.videoLength(), 3.0f, 0.1f);
    // The times jump forwards and backwards on one object, so a picture left over from the
    // previous request would show the wrong colour.
    const std::pair<float, char> cases[] = {{0.5f, 'r'}, {1.2f, 'g'}, {1.9f, 'g'},
                                            {2.5f, 'b'}, {0.1f, 'r'}, {1.5f, 'g'}};
    for (auto [t, colour] : cases) {
        const CIImage picture = stills.getSourceImageForTime(t);
        EXPECT_EQ(colourOf(picture), colour) << t;
        EXPECT_EQ(picture, stills.videoFrameImage());
    }
    EXPECT_EQ(stills.getPreviewImageForTime(2.2f).extent().width, 320);
}

TEST_F(VideoDecodingTest, RequestsNearTheEndShowThePictureBeforeIt)
{
    VideoDecoding stills;
    ASSERT_TRUE(stills.loadMovieFromPath(media().colourClip));
    const float length = stills.videoLength();
    // The point where clamping begins and its target differ: a request 0.05 before the end is
    // moved back to 0.3 before it, but one 0.15 before the end is left alone. For a length of 3.0
    // the clamped time is 2.7.
    for (float t : {length - 0.05f, length, length + 10.0f}) {
        EXPECT_EQ(colourOf(stills.getSourceImageForTime(t)), 'b');
        EXPECT_FLOAT_EQ(static_cast<float>(stills.lastImageTime()), length - 0.3f);
    }
    // Just before the clamp the time stays.
    stills.getSourceImageForTime(length - 0.15f);
    EXPECT_FLOAT_EQ(static_cast<float>(stills.lastImageTime()), length - 0.15f);
}

TEST_F(VideoDecodingTest, AClipShorterThanTheClampIsReadFromItsStart)
{
    VideoDecoding stills;
    ASSERT_TRUE(stills.loadMovieFromPath(media().shortClip));
    // Makes sure the case is real: only for such a clip does length - 0.3 fall below zero, where
    // the time has to stop at 0.
    ASSERT_LT(stills.videoLength(), 0.3f);
    const CIImage picture = stills.getSourceImageForTime(stills.videoLength());
    EXPECT_EQ(stills.lastImageTime(), 0.0);
    EXPECT_FALSE(picture.isNull());
}

TEST_F(VideoDecodingTest, SeeksOnlyForJumpsAndStepsBack)
{
    VideoDecoding stills;
    ASSERT_TRUE(stills.loadMovieFromPath(media().colourClip));
    // Opening may already seek, so the checks count from here.
    const int atOpen = stills.video()->videoSeekCount();
    // 1.0 is a step of a whole second from 0: one seek; then forward steps below a second decode on.
    for (float t : {1.0f, 1.5f, 2.4f})
        stills.getSourceImageForTime(t);
    EXPECT_EQ(stills.video()->videoSeekCount() - atOpen, 1);
    // From 2.4 back to 0.5: a step back costs one seek, however small the picture count in
    // between.
    EXPECT_EQ(colourOf(stills.getSourceImageForTime(0.5f)), 'r');
    EXPECT_EQ(stills.video()->videoSeekCount() - atOpen, 2);
    // Frame by frame at 30 fps: no seek at all.
    for (int frame = 16; frame < 60; ++frame)
        stills.getSourceImageForTime(frame / 30.0f);
    EXPECT_EQ(stills.video()->videoSeekCount() - atOpen, 2);
}

TEST_F(VideoDecodingTest, UnusableFilesGiveNoPicture)
{
    for (const QString& path : {media().garbage, media().audioOnly, media().truncated}) {
        VideoDecoding stills;
        stills.loadMovieFromPath(path);
        for (float t : {0.0f, 1.0f, 2.5f, 0.2f})
            stills.getSourceImageForTime(t); // ends, whatever it finds
        // A truncated file may still give some pictures, so for that one the test only asks that
        // each request returns.
        if (path != media().truncated) {
            EXPECT_TRUE(stills.getSourceImageForTime(1.0f).isNull()) << path.toStdString();
        }
    }
}

TEST_F(VideoDecodingTest, TheFrameBufferIsReusedForFramesOfOneSize)
{
    VideoDecoding stills;
    // Calls the decoder's buffer callback directly, with no file open. Asking for the same size
    // again must give the same memory.
    uint8_t* first = stills.movieFormatSize(nullptr, CXFFVideoFormat{}, 64);
    EXPECT_EQ(stills.movieFormatSize(nullptr, CXFFVideoFormat{}, 64), first);
    uint8_t* bigger = stills.movieFormatSize(nullptr, CXFFVideoFormat{}, 128);
    // Not compared with `first`, because an allocator may hand out the same address again.
    EXPECT_NE(bigger, nullptr);
    // Reads the last byte: the new buffer has its full 128 bytes and starts out zeroed.
    EXPECT_EQ(bigger[127], 0);
}
