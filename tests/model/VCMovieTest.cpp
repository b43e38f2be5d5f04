/*
 * Opens real media files through VCMovie and checks the used range, the access by key and the way
 * a watermark gets to the decoder behind movie(). Opening gives null on failure, so the tests
 * assert the wrapper before they use it. Times are whole ticks, cx_default_time_base() of them to
 * a second. Watermark settings are kept in the wrapper and reach the decoder only through an
 * update call.
 */
#include "corvix/MediaFixtures.h"

#include "model/VCMovie.h"
#include "picture/CIContext.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using mediafixtures::media;

namespace {

// Qt's message handler is a plain function pointer and cannot carry captured state, so the lines
// are gathered in a global.
QStringList g_messages;
void collect(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_messages << text;
}

// The log lines written while f runs.
template <typename F>
QStringList logged(F&& f)
{
    // Clearing first keeps the lines of an earlier call out of this result.
    g_messages.clear();
    // The handler is global to the process, so the previous one is put back after `f` and later
    // messages go where they went before.
    QtMessageHandler previous = qInstallMessageHandler(collect);
    f();
    qInstallMessageHandler(previous);
    return g_messages;
}

class VCMovieTest : public ::testing::Test {
protected:
    // Without the media each test would fail in its own way; this stops before the body with one
    // clear reason.
    void SetUp() override { ASSERT_TRUE(media().ok) << "ffmpeg could not make the test media"; }
};

} // namespace

TEST_F(VCMovieTest, OpensAClipWithTheWholeFileAsItsUsedRange)
{
    auto movie = VCMovie::movieWithPath(media().colourClip);
    ASSERT_TRUE(movie);
    EXPECT_TRUE(movie->hasAudio());
    EXPECT_TRUE(movie->hasVideo());
    EXPECT_EQ(movie->trimStart(), 0);
    EXPECT_EQ(movie->trimStop(), movie->movie()->duration());
    // Media time is the trim start plus the given time: 5 while the start is 0, and one second of
    // ticks plus 5 after the start moves.
    EXPECT_EQ(movie->timeToMediaTime(5), 5);
    movie->setTrimStart(cx_default_time_base());
    EXPECT_EQ(movie->timeToMediaTime(5), cx_default_time_base() + 5);
    EXPECT_EQ(movie->trimDuration(), movie->movie()->duration() - cx_default_time_base());
    EXPECT_EQ(movie->defaultZoomType(), 5);
    // For a file with video the setter has no effect on what hasVideo() reports.
    movie->setHasVideo(false);
    EXPECT_TRUE(movie->hasVideo());
}

TEST_F(VCMovieTest, AnAudioOnlyFileGivesAWrapperWithoutVideo)
{
    auto movie = VCMovie::movieWithPath(media().audioOnly);
    ASSERT_TRUE(movie);
    EXPECT_TRUE(movie->hasAudio());
    EXPECT_FALSE(movie->hasVideo());
    // Without a video stream the used range still covers the whole file, here the length of the
    // sound.
    EXPECT_EQ(movie->trimDuration(), movie->movie()->duration());
    EXPECT_GT(movie->trimDuration(), 0);
    EXPECT_EQ(movie->fadeIn(), 0);
    EXPECT_EQ(movie->fadeOut(), 0);
}

TEST_F(VCMovieTest, RefusesVobFilesAndFilesWithoutStreams)
{
    QStringList lines = logged([] { EXPECT_FALSE(VCMovie::movieWithPath(media().vobCopy)); });
    // Looks for the line among the others, because opening may log more than this one.
    EXPECT_TRUE(lines.contains("ignore vob")) << lines.join('|').toStdString();
    for (const QString& path : {media().noStreams, media().garbage, media().empty, media().colourClip + ".missing"})
        EXPECT_FALSE(VCMovie::movieWithPath(path)) << path.toStdString();
    EXPECT_FALSE(VCMovie::movieWithSource(nullptr));
}

TEST_F(VCMovieTest, KeyValueAccessCopiesTheRecordKeys)
{
    auto a = VCMovie::movieWithPath(media().colourClip);
    auto b = VCMovie::movieWithPath(media().audioOnly);
    ASSERT_TRUE(a && b);
    // These values are set on `a` only, so equal results further down must come from the copy.
    a->setTrimStart(100);
    a->setFadeOut(7);
    a->setWatermarkRect(makeRect(0.1, 0.2, 0.5, 0.25));
    a->setWatermarkText("mark");
    a->setWatermarkOpacity(0.5f);
    const QStringList keys = {"trimStart",
                              "trimStop",
                              "fadeIn",
                              "fadeOut",
                              "enableWatermark",
                              "watermarkType",
                              "watermarkText",
                              "watermarkTextFont",
                              "watermarkTextColor",
                              "watermarkImage",
                              "watermarkRectString",
                              "watermarkTextSizeString",
                              "watermarkOpacity"};
    for (const QString& key : keys)
        EXPECT_TRUE(b->setValueForKey(a->valueForKey(key), key)) << key.toStdString();
    // A second pass after all keys are set, so that a key whose setter disturbs one copied earlier
    // would also show up.
    for (const QString& key : keys)
        EXPECT_EQ(b->valueForKey(key), a->valueForKey(key)) << key.toStdString();
    // The rectangle travels as text, origin first and then size, and has to read back without
    // loss.
    EXPECT_EQ(a->valueForKey("watermarkRectString").toString(), "{{0.1, 0.2}, {0.5, 0.25}}");
    EXPECT_EQ(b->watermarkRect(), a->watermarkRect());

    // No value: a number becomes 0, an object none, a rectangle is refused; unknown keys are refused.
    EXPECT_TRUE(b->setValueForKey(QVariant(), "fadeIn"));
    EXPECT_EQ(b->fadeIn(), 0);
    EXPECT_TRUE(b->setValueForKey(QVariant(), "watermarkOpacity"));
    EXPECT_EQ(b->watermarkOpacity(), 0.0f);
    EXPECT_TRUE(b->setValueForKey(QVariant(), "watermarkText"));
    EXPECT_FALSE(b->valueForKey("watermarkText").isValid());
    // A refused value leaves the old rectangle in place, as the next line checks.
    EXPECT_FALSE(b->setValueForKey(QVariant(), "watermarkRectString"));
    EXPECT_EQ(b->watermarkRect(), a->watermarkRect());
    EXPECT_FALSE(b->setValueForKey(1, "noSuchKey"));
}

TEST_F(VCMovieTest, WatermarkReachesTheDecoderOnlyWhenSwitchedOn)
{
    auto movie = VCMovie::movieWithPath(media().colourClip);
    ASSERT_TRUE(movie);
    // With the watermark switched off, the update must not hand anything to the decoder.
    movie->updateMovieWatermarkImageIfNeeded();
    EXPECT_FALSE(movie->movie()->hasWatermark());
    EXPECT_TRUE(movie->watermark().isNull());

    // A white picture over the lower-left quarter of a 320x240 output, at half opacity.
    QImage white(8, 8, QImage::Format_ARGB32);
    white.fill(Qt::white);
    movie->setWatermarkImage(CIImage::imageWithQImage(white));
    movie->setWatermarkRect(makeRect(0, 0, 0.5, 0.5));
    movie->setWatermarkOpacity(0.5f);
    movie->setEnableWatermark(true);
    // The watermark is drawn over the area of the whole output; outside its rectangle it is
    // transparent. Half opacity gives an alpha near 128, and the margin of 3 allows for rounding.
    const QImage mark = CIContext().createQImage(movie->watermark(), CIRect(0, 0, 320, 240));
    ASSERT_EQ(mark.size(), QSize(320, 240));
    // The rectangle's origin is at the lower left, so it covers columns 0 to 159 and bitmap rows
    // 120 to 239. The first probe lies inside it, the second outside.
    EXPECT_NEAR(qAlpha(mark.pixel(40, 200)), 128, 3); // lower left, in top-left rows
    EXPECT_EQ(qAlpha(mark.pixel(280, 40)), 0);
    EXPECT_EQ(movie->watermarkPoint(), makePoint(0, 0));
    // The rectangle is stored as fractions of the output: 0.5 * 320 = 160 and 0.5 * 240 = 120.
    // Setting a display size converts back, so 32 / 320 and 24 / 240 both become 0.1.
    EXPECT_EQ(movie->watermarkDisplaySize(), makeSize(160, 120));
    movie->setWatermarkDisplaySize(makeSize(32, 24));
    EXPECT_EQ(movie->watermarkRect(), makeRect(0, 0, 0.1, 0.1));

    movie->updateMovieWatermarkImageIfNeeded();
    EXPECT_TRUE(movie->movie()->hasWatermark());
    // A new output size drops the decoder's watermark.
    movie->setVideoOutputSize(QSize(160, 120));
    EXPECT_FALSE(movie->movie()->hasWatermark());
    EXPECT_EQ(movie->videoOutputSize(), QSize(160, 120));
    // The settings themselves survive the size change, so another update is enough to give the
    // decoder its watermark again.
    movie->updateMovieWatermarkImageHelper();
    EXPECT_TRUE(movie->movie()->hasWatermark());
}

TEST(Double2CXFFTimeTransformer, ConvertsBetweenTicksAndSeconds)
{
    // One and a half seconds of ticks become 1.5. The way back gives whole ticks, 2.25 seconds
    // being nine quarters of the time base.
    EXPECT_DOUBLE_EQ(
        Double2CXFFTimeTransformer::transformedValue(QVariant::fromValue<qint64>(cx_default_time_base() * 3 / 2))
            .toDouble(),
        1.5);
    EXPECT_EQ(Double2CXFFTimeTransformer::reverseTransformedValue(2.25).toLongLong(), cx_default_time_base() * 9 / 4);
    EXPECT_TRUE(Double2CXFFTimeTransformer::allowsReverseTransformation());
}
