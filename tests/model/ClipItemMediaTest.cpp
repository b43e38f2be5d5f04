// A clip item on a real clip file, read through the media framework.
#include "ModelTestSupport.h"

#include "corvix/MediaFixtures.h"
#include "model/items/PhotoLineItemVideo.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace modeltest;
using mediafixtures::media;

namespace {

// The clip is red, green and blue for a second each.
QColor middleColour(const CIImage& picture)
{
    // An empty picture gives an invalid colour, whose channels read 0, so the brightness checks
    // fail instead of reading a pixel that is not there.
    const QImage bitmap = render(picture);
    return bitmap.isNull() ? QColor() : bitmap.pixelColor(bitmap.width() / 2, bitmap.height() / 2);
}

} // namespace

TEST(ClipItemMedia, LengthPicturesAndSaveOfARealClip)
{
    ASSERT_TRUE(media().ok) << "ffmpeg could not make the test media";
    auto clip = PhotoLineItem::itemWithVideoPath(media().colourClip);
    ASSERT_TRUE(clip->hasVideoDecoder());
    EXPECT_NEAR(clip->videoLength(), 3.0, 0.1);
    EXPECT_NEAR(clip->motionDuration(), 3.0, 0.1);
    EXPECT_NEAR(clip->oMotionItem()->dMotionEndAt(), 3.0, 0.1);
    // The upper limit is 120 although the clip itself lasts only 3 s.
    EXPECT_EQ(clip->oMotionItem()->dMaxDuration(), 120);

    const QImage thumb = clip->imgPhotoLineThumb();
    ASSERT_EQ(thumb.size(), QSize(80, 70));
    // Red at the centre means the thumbnail comes from the first second of the clip.
    EXPECT_GT(thumb.pixelColor(40, 35).red(), 150);

    // The editor's still of a clip under 5 s is taken 0.2 s before its end.
    EXPECT_GT(middleColour(clip->smallFilterCIImageWith(0)).blue(), 150);
    // 1.5 s lies in the green second.
    EXPECT_GT(middleColour(clip->sourceMotionCIImageAtTime(1.5)).green(), 80);
    // 320 x 240 is 4:3 already.
    EXPECT_EQ(clip->sourceSlideshowCIImageAtTime(0.5).extent(), CIRect(0, 0, 320, 240));

    QTemporaryDir project;
    PhotoLineItem::prepareToSave();
    // The folder has to be set before the item is archived, because archiving puts the media file
    // there.
    clip->setStrProjectPath(project.path());
    auto decoded = roundTrip<PhotoLineItemVideo>(clip);
    ASSERT_FALSE(PhotoLineItem::saveFailed());
    ASSERT_TRUE(decoded);
    // The path is put together from the project folder and the archived name, so this call
    // precedes the checks on the media.
    decoded->updateProjectPathAfterIniting(project.path());
    EXPECT_EQ(decoded->strVideoPath(), project.filePath("Video1"));
    EXPECT_NEAR(decoded->videoLength(), 3.0, 0.1);
    // 2.5 s lies in the blue second, so the saved file is readable up to its last part.
    EXPECT_GT(middleColour(decoded->smallCIImageAtTime(2.5)).blue(), 150);
}

TEST(ClipItemMedia, UnreadableFilesGiveAClipWithoutPictures)
{
    ASSERT_TRUE(media().ok);
    for (const QString& path : {media().garbage, media().audioOnly, media().empty}) {
        auto clip = PhotoLineItem::itemWithVideoPath(path);
        SCOPED_TRACE(path.toStdString());
        // The sound file is left out of the length check, since it may well have a length without
        // having pictures.
        if (path != media().audioOnly) {
            EXPECT_LE(clip->videoLength(), 0);
        }
        EXPECT_TRUE(clip->imgPhotoLineThumb().isNull());
        LogCapture log;
        EXPECT_TRUE(clip->sourceMotionCIImageAtTime(0).isNull());
    }
}
