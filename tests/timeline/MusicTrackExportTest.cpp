// A whole export of a timeline with a music item: the movie's sound follows the item's trim,
// its repetitions, fades and volume, through the export's audio list of the three audio tracks.
#include "AudioTrackTestSupport.h"

#include "ExportFixtures.h"
#include "export/TimelineConverter.h"
#include "model/Globals.h"
#include "support/TestMedia.h"
#include "support/TestSupport.h"
#include "timeline/MusicTrackExport.h"
#include "timeline/PhotoLineViewController.h"

#include <QTemporaryDir>
#include <cmath>

#include <gtest/gtest.h>

using namespace timelinetest;

namespace {

// The main window as far as the export needs it: the photo track's axis and length, grey
// pictures, and the audio list of the music, clip-sound and voice-over tracks.
class ExportingMainWnd : public fakes::FakeMainWnd {
public:
    PhotoLineViewController photos;
    MusicLineViewController music, clips;
    RecordAudioLineViewController voice;

    ExportingMainWnd()
    {
        photos.setDelegate(this);
        music.setDelegate(this);
        voice.setDelegate(this);
        music.setIsRecordViewControl_(false);
        voice.setIsRecordViewControl_(true);
    }
    float getScalePixelForTime(float t) override { return photos.getScalePixelForTime(t); }
    float getTimeForScalePixel(float x) override { return photos.getTimeForScalePixel(x); }
    float allSlideshowLength() override { return photos.getPhotoLinePixelLength(); }
    double videoDuration() override { return photos.getPhotoLineTimeLength(); }
    CIImage getVideoImageAtTime(double) override
    {
        return CIImage::imageWithColor(CIColor(0.5f, 0.5f, 0.5f)).imageByCroppingToRect(CIRect(0, 0, 160, 120));
    }
    std::vector<std::shared_ptr<TimelineOutputMusicItem>> getMusicItemArrays() override
    {
        return MusicTrackExport::getMusicItemArrays({&music, &clips, &voice});
    }
};

} // namespace

TEST(MusicTrackExportTest, TheMoviesSoundFollowsTheMusicItemsTrimFadesAndVolume)
{
    FolderScope folders;
    exportfixtures::ScratchScope scratch;
    ASSERT_FALSE(TimelineConverter::fillerPath().isEmpty());
    ExportingMainWnd wnd;
    wnd.photos.insertTemplateItems({singleEntry(photoItem(3)), singleEntry(photoItem(3))}, -1);
    ASSERT_NEAR(wnd.photos.getPhotoLineTimeLength(), 6, 1e-4);

    // 10 s of sound that is silent but for a tone from 2 s to 4 s: only a trim to that part sounds.
    const QString song = folders.inputPath("song.wav");
    const QString channel = QStringLiteral("if(between(t\\,2\\,4)\\,0.5*sin(2*PI*440*t)\\,0)");
    ASSERT_TRUE(testmedia::runFfmpegCached(
        {"-f", "lavfi", "-i", QStringLiteral("aevalsrc=%1|%1:s=44100:d=10").arg(channel), "-c:a", "pcm_s16le", song}));
    ASSERT_TRUE(wnd.music.loadAudioItemFromPaths({song}, 4));
    const auto item = wnd.music.model().aryMusicItems().front();
    EXPECT_NEAR(item->itemStartTime_(), 0, 1e-3);
    EXPECT_NEAR(item->itemEndTime_(), 6, 0.05) << "a music item reaches the photo track's end";
    item->setTrimStart_(2);
    item->setTrimEnd_(4);
    item->setFadeInTime_(0.5f);
    item->setFadeOutTime_(0.5f);
    item->setVolumeValue(0.5f);

    TimelineConverter converter;
    converter.setFormat(h264Format(160, 120, 500 * 1000));
    converter.setDelegate(&wnd);
    QTemporaryDir out;
    const QString movie = out.filePath("movie.mov");
    converter.exportToFile(movie);
    ASSERT_TRUE(testsupport::waitFor([&] { return converter.isConvertFinished(); }, 120000));
    ASSERT_EQ(converter.result(), VCConvertResult::Succeeded) << converter.errorMessage().toStdString();

    const auto p = exportfixtures::probe(movie);
    ASSERT_EQ(p.sampleRate, 44100);
    ASSERT_NEAR(p.audioSeconds(), 6, 0.1);
    const double full = 0.5 / std::sqrt(2.0) * 0.5; // the tone's level at half volume
    const auto level = [&](double from, double to) { return exportfixtures::rms(p.left, 44100, from, to); };
    const struct {
        const char* what;
        double from, to, low, high;
    } windows[] = {
        {"the start of the fade-in", 0.0, 0.08, 0, full * 0.25},
        {"the first repetition at half volume", 0.7, 1.3, full * 0.85, full * 1.15},
        {"the first repetition fading out", 1.75, 1.95, 0, full * 0.6},
        {"the second repetition fading in again", 2.0, 2.08, 0, full * 0.25},
        {"the second repetition", 2.7, 3.3, full * 0.85, full * 1.15},
        {"the last repetition fading out over 3 s", 4.7, 5.0, full * 0.2, full * 0.6},
    };
    for (const auto& w : windows) {
        const double l = level(w.from, w.to);
        EXPECT_GE(l, w.low) << w.what;
        EXPECT_LE(l, w.high) << w.what;
    }
}
