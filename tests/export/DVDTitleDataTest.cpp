/*
 * Makes a short clip with ffmpeg, wraps it in media records and checks what a DVD title paints
 * from it. The fixture tests share the clip file, while each builds its own title. A title gets
 * its media through addMedia, fillImageAtTime paints into a transparent image, and the alpha, the
 * seek count or the last played movie shows what happened. The final test puts a title into a menu
 * and drives that menu as the encoder would, with drawing queued until a flush.
 */
#include "DVDTestSupport.h"

#include "corvix/CXFFMovie.h"
#include "export/DVDMenuVideo.h"
#include "export/DVDTitleData.h"
#include "export/MediaData.h"
#include "halvern/Halvern.h"
#include "halvern/HalvernResource.h"
#include "model/VCMovie.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The cast cuts off a fraction of a tick, so expected times go through this same function to get
// the same rounding.
int64_t ticks(double seconds)
{
    return static_cast<int64_t>(seconds * static_cast<double>(cx_default_time_base()));
}

QImage blankContext()
{
    QImage image(160, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Looks at every fourth pixel both ways, 40 x 30 points of the 160 x 120 image, so a mark narrower
// than four pixels can be missed.
bool drewSomething(const QImage& image)
{
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}

// A shared 2 s DVD-format clip for the title tests.
class DVDTitleDataTest : public ::testing::Test {
protected:
    // Runs once for the whole suite. A failed ffmpeg run is only noted in ready_ here; SetUp turns
    // it into a failure of each test before its body starts.
    static void SetUpTestSuite()
    {
        dir_ = new QTemporaryDir;
        clip_ = dir_->filePath(QStringLiteral("clip.dvd"));
        ready_ = dvdtest::makeDvdVideo(clip_, 2.0);
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the folder with the clip in it.
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(ready_); }

    static QTemporaryDir* dir_;
    static QString clip_;
    static bool ready_;
};
QTemporaryDir* DVDTitleDataTest::dir_ = nullptr;
QString DVDTitleDataTest::clip_;
bool DVDTitleDataTest::ready_ = false;

} // namespace

TEST(MediaData, PreviewSizeAndTime)
{
    // The aspect ratio is kept and nothing is enlarged: 1920 x 1080 shrinks by 4 to the width
    // limit, 720 x 480 by 1.5 meets both limits, and 400 x 300 already fits.
    const struct {
        QSize video, preview;
    } sizes[] = {{{1920, 1080}, {480, 270}},
                 {{400, 300}, {400, 300}},
                 {{720, 480}, {480, 320}},
                 {{640, 320}, {480, 240}}};
    for (const auto& c : sizes)
        EXPECT_EQ(MediaData::thumbnailSize(c.video), c.preview) << c.video.width() << "x" << c.video.height();
    // A 4 s movie is sampled at its middle, but a 20 s one at 5.5 s, well before its middle.
    EXPECT_EQ(MediaData::thumbnailTime(ticks(4)), ticks(2));
    EXPECT_EQ(MediaData::thumbnailTime(ticks(20)), ticks(5.5));
}

TEST_F(DVDTitleDataTest, MediaRecordOfAFile)
{
    auto media = MediaData::mediaDataWithPath(clip_);
    ASSERT_TRUE(media->movie());
    ASSERT_TRUE(media->ffmovie());
    // The resource name hashes the UTF-8 path, not the file's contents, so the same file under
    // another path gets another name.
    const QString sha = QString::fromLatin1(
        QCryptographicHash::hash(clip_.toUtf8(), QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(media->resourceName(), sha);
    EXPECT_EQ(media->resourcePath(), QStringLiteral("/resource/%1/clip.dvd").arg(sha));
    EXPECT_EQ(media->path(), clip_);
    // The clip's 4:3 picture fitted into 480 x 320.
    EXPECT_EQ(media->previewImage().size(), QSize(427, 320));
    EXPECT_FALSE(media->previewImage().isNull());
}

TEST(MediaData, FileWithoutPictureGetsTheDefaultPreview)
{
    QTemporaryDir dir;
    const QString sound = dir.filePath(QStringLiteral("sound.dvd"));
    ASSERT_TRUE(dvdtest::makeDvdVideo(sound, 1.0, false, false, false, true));
    auto media = MediaData::mediaDataWithPath(sound);
    EXPECT_EQ(media->previewImage().size(), MediaData::defaultImage().size());
    // A missing file still yields a record: it has no movie, but callers can draw its preview
    // without a null check.
    auto missing = MediaData::mediaDataWithPath(dir.filePath(QStringLiteral("none.dvd")));
    EXPECT_FALSE(missing->movie());
    EXPECT_FALSE(missing->previewImage().isNull());
}

TEST(DVDTitleData, WithoutMediaDrawsNothing)
{
    DVDTitleData title;
    EXPECT_TRUE(title.vcmovies().empty());
    QImage context = blankContext();
    title.fillImageAtTime(ticks(0.5), context);
    title.fillImageAtTime(DVDTitleData::kStillTime, context);
    EXPECT_FALSE(drewSomething(context));
    EXPECT_TRUE(title.isExpand());
    EXPECT_TRUE(title.useVideoFrame());
}

TEST_F(DVDTitleDataTest, StillTimeDrawsThePreviewOrTheStillPicture)
{
    DVDTitleData title;
    title.addMedia(MediaData::mediaDataWithPath(clip_));
    QImage context = blankContext();
    title.fillImageAtTime(DVDTitleData::kStillTime, context);
    EXPECT_TRUE(drewSomething(context));

    QImage red(40, 30, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    title.setMenuStaticImage(red);
    title.setUseStaticImage(true);
    EXPECT_FALSE(title.useVideoFrame());
    QImage still = blankContext();
    // One second is an ordinary playing time, yet the still picture is painted. Only the centre of
    // the 160 x 120 image is compared.
    title.fillImageAtTime(ticks(1), still);
    EXPECT_EQ(still.pixelColor(80, 60), QColor(Qt::red));
    title.setUseFrame(true);
    EXPECT_TRUE(title.useVideoFrame());
}

TEST_F(DVDTitleDataTest, ThumbnailPlaysForwardWithoutSeekingAndSeeksBack)
{
    DVDTitleData title;
    title.addMedia(MediaData::mediaDataWithPath(clip_));
    ASSERT_EQ(title.vcmovies().size(), 1u);
    CXFFMovie* movie = title.vcmovies().front()->movie();
    title.setCurrentTime(0);
    QImage context = blankContext();
    title.fillImageAtTime(ticks(0.2), context);
    EXPECT_TRUE(drewSomething(context));
    EXPECT_EQ(title.lastPlayMovie(), title.vcmovies().front());
    // The count is taken after the first draw, because that draw may itself seek to reach 0.2 s.
    const int afterFirst = movie->videoSeekCount();
    // Eleven frames, 1/30 s apart, from 0.25 s to about 0.58 s.
    for (double t = 0.25; t < 0.6; t += 1.0 / 30)
        title.fillImageAtTime(ticks(t), context);
    EXPECT_EQ(movie->videoSeekCount(), afterFirst) << "forward frames are decoded in order";
    title.fillImageAtTime(ticks(0.1), context);
    EXPECT_GT(movie->videoSeekCount(), afterFirst) << "an earlier frame seeks";
    // The loop: 2.3 s into a 2 s title is 0.3 s.
    title.fillImageAtTime(ticks(2.3), context);
    // The real trim length is the divisor, since the encoded clip need not last exactly 2 s.
    EXPECT_EQ(title.lastPlayTime(), ticks(2.3) % title.vcmovies().front()->trimDuration());
    title.setCurrentTime(0);
    EXPECT_FALSE(title.lastPlayMovie());
}

TEST_F(DVDTitleDataTest, ShortTitleLoopsOverOneSecond)
{
    DVDTitleData title;
    title.addMedia(MediaData::mediaDataWithPath(clip_));
    auto movie = title.vcmovies().front();
    // With 0.5 s of media the loop still lasts 1 s: 0.75 s falls in the empty half, and 1.25 s
    // wraps to 0.25 s, where there is a picture.
    movie->setTrimStop(ticks(0.5));
    QImage context = blankContext();
    title.fillImageAtTime(ticks(0.75), context);
    EXPECT_FALSE(drewSomething(context)) << "past the end of a short title inside its second";
    title.fillImageAtTime(ticks(1.25), context);
    EXPECT_TRUE(drewSomething(context));
}

TEST_F(DVDTitleDataTest, MenuMovieAnswersTheEncoder)
{
    auto title = std::make_shared<DVDTitleData>();
    title->addMedia(MediaData::mediaDataWithPath(clip_));
    auto dvd = std::make_shared<Halvern>();
    std::shared_ptr<DVDMenu> silent;
    // Picks the last menu without music; the readSample check below depends on that silence.
    for (const auto& menu : HalvernResource::share().menus())
        if (!menu->music())
            silent = menu;
    ASSERT_TRUE(silent);
    dvd->setCurrentMenu(silent);
    dvd->setTitles({title});
    // The menus are built here from the current menu and the titles, so both must be set first.
    dvd->updateDVDMenu();
    ASSERT_EQ(dvd->menus().size(), 1u);
    const auto menu = dvd->menus().front();

    DVDMenuVideo video(menu);
    // The menu video is its own decoder, so the encoder can treat it like any other input.
    EXPECT_EQ(video.movie(), &video);
    EXPECT_EQ(video.trimStart(), 0);
    EXPECT_EQ(video.trimDuration(), ticks(menu->duration()));
    EXPECT_EQ(video.trimStop(), video.trimDuration());
    EXPECT_TRUE(video.hasAudio());
    EXPECT_TRUE(video.hasVideo());
    EXPECT_EQ(video.currentVideoMediaMaxTime(), cx_default_time_base() * 3600);
    float samples[2048] = {};
    // hasAudio is true even for a silent menu; the missing sound shows only as a failed read.
    EXPECT_FALSE(video.readSample(reinterpret_cast<uint8_t*>(samples), 1024)) << "a silent menu reads no sound";

    // Frames are drawn into the encoder's buffer, with the title's thumbnail playing.
    struct Provider : CXFFMovieProvider {
        QImage context = QImage(720, 480, QImage::Format_ARGB32_Premultiplied);
        int fills = 0;
        void fillImageBufferWithBlock(const std::function<void(QImage&)>& block) override
        {
            context.fill(Qt::transparent);
            block(context);
            ++fills;
        }
    } provider;
    // Clears the titles' last played movie, so the later check can only be met by the drawing
    // requested next.
    video.setCurrentTime(0);
    video.decodeImageAtTime(ticks(1), &provider, false);
    video.flushOperation(); // the drawing is queued; a flush waits for it
    EXPECT_EQ(provider.fills, 1);
    EXPECT_TRUE(drewSomething(provider.context));
    EXPECT_TRUE(title->lastPlayMovie()) << "the menu drew the title's thumbnail";
    video.setCurrentTime(ticks(2));
    EXPECT_FALSE(title->lastPlayMovie()) << "seeking the menu resets its titles";
}
