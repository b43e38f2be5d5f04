// The audio tracks: items from dropped files, the layout pass, seconds and pixels, re-ordering
// drops, the choice, the voice-over bar, the project dictionary, the hidden clip-sound track
// and the export's list of audio pieces (also read from another thread while the track changes).
#include "AudioTrackTestSupport.h"

#include "appkit/FakeDraggingInfo.h"
#include "foundation/KeyedUnarchiver.h"
#include "model/Globals.h"
#include "model/items/MediaSaveSession.h"
#include "render/AudioPlayControl.h"
#include "support/TestMedia.h"
#include "support/TestSupport.h"
#include "timeline/MusicTrackExport.h"
#include "timeline/PhotoLineViewController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

using namespace timelinetest;

namespace {

// Drives audio tracks through drops, loads by path, choices, saving and the export list, while a
// fake main window supplies the photo track's axis and length. An AudioTrackScope pairs one track
// with its own fake window: a music track by default, the voice-over track when made with true.
// Many tests compare frames() strings, left edge to right edge in pixels, and the default axis
// puts second t at pixel 4 + 10 t. The two tones lie on either side of the half second of sound a
// file needs to be added.
class MusicLineTrackTest : public ::testing::Test {
protected:
    // A fatal failure in here keeps the test body from running, so no test goes on with a tone
    // that could not be written.
    void SetUp() override
    {
        shortWav = toneWav(folders.inputPath("short.wav"), 0.3);
        longWav = toneWav(folders.inputPath("long.wav"), 10);
        ASSERT_FALSE(shortWav.isEmpty());
        ASSERT_FALSE(longWav.isEmpty());
    }

    // Files dropped on the track's view at x.
    bool dropFiles(MusicLineViewController& track, const QStringList& files, double x)
    {
        // Plays a whole drag: the view has to offer a copy on entry, and the caller gets the
        // result of the drop itself. The entry check is not fatal, so the drop runs even when it
        // fails. The y of 20 is the middle of the 40 px track.
        FakeDraggingInfo info;
        info.pasteboard.setFilenames(files);
        info.location = makePoint(x, 20);
        MusicLineBackView* back = track.musicLineBackView();
        EXPECT_EQ(back->draggingEntered(info), unsigned(DragOperationCopy));
        return back->performDragOperation(info);
    }

    FolderScope folders;
    QString shortWav, longWav;
};

} // namespace

TEST_F(MusicLineTrackTest, AMusicDropReachesTheNextItemWithAtLeastThirtyFourPixelsAndPushesIt)
{
    AudioTrackScope scope;
    // Only 20 px lie between the drop at 500 and this item at 520, less than the 34 px a music
    // item gets. The new item therefore takes 500..534, and this one moves from 520 to 534 with
    // its width of 100 unchanged.
    auto next = scope.addItem(520, 100);
    ASSERT_TRUE(dropFiles(*scope.track, {longWav}, 500));
    EXPECT_EQ(scope.frames(), (QStringList{"500..534", "534..634"}));
    const auto added = scope.track->model().aryMusicItems().front();
    EXPECT_EQ(added->frame().origin.y, 4) << "32 high, centred in the 40 px track";
    EXPECT_FLOAT_EQ(added->trimStart_(), 0);
    EXPECT_NEAR(added->trimEnd_(), 10, 0.05);
    EXPECT_FLOAT_EQ(added->itemStartTime_(), (500 - 4) / 10.f) << "seconds from the pixels";
    EXPECT_FLOAT_EQ(next->itemStartTime_(), (534 - 4) / 10.f);
    // The item refers to a file in the temporary folder, not to the dropped one in the input
    // folder.
    EXPECT_EQ(QFileInfo(added->audioPath()).absolutePath(), QFileInfo(folders.tempPath()).absoluteFilePath());

    // On an empty track past the photo track's end, and up to the photo track's end before it.
    AudioTrackScope empty;
    // The photo track ends at 300. The item at 400 starts beyond that and gets the 34 px minimum,
    // 400..434. The item at 100 then finds that one as its neighbour and runs on through 300 up to
    // its left edge at 400.
    empty.mainWnd.slideshowLength = 300;
    ASSERT_TRUE(empty.track->loadAudioItemFromPaths({longWav}, 400));
    ASSERT_TRUE(empty.track->loadAudioItemFromPaths({longWav}, 100));
    EXPECT_EQ(empty.frames(), (QStringList{"100..400", "400..434"})) << "up to the next item";
    // Negative x: after the last item.
    ASSERT_TRUE(empty.track->loadAudioItemFromPaths({longWav}, -1));
    // The last item ended at 434. The appended one starts there, again past the end at 300, so it
    // is 34 px wide.
    EXPECT_EQ(empty.frames().last(), "434..468");
}

TEST_F(MusicLineTrackTest, OnlyTheFirstFileWithHalfASecondOfSoundIsAdded)
{
    AudioTrackScope scope;
    const QString notAudio = folders.inputPath("notes.txt");
    QFile text(notAudio);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a sound");
    text.close();

    // The order of the list matters: the 0.3 s tone and the text file are passed over, the first
    // long.wav is taken, and the second long.wav shows that the search stops at the first match.
    ASSERT_TRUE(dropFiles(*scope.track, {shortWav, notAudio, longWav, longWav}, 10));
    ASSERT_EQ(scope.track->model().aryMusicItems().size(), 1u);
    EXPECT_EQ(QFileInfo(scope.track->model().aryMusicItems()[0]->audioPath()).fileName(), "long.wav");

    // The first drop reported changes too, so the log is emptied to count those of the second drop
    // alone.
    scope.mainWnd.log.clear();
    EXPECT_FALSE(dropFiles(*scope.track, {shortWav, notAudio}, 200));
    EXPECT_EQ(scope.track->model().aryMusicItems().size(), 1u);
    EXPECT_EQ(scope.mainWnd.log.count("changeTheProject"), 1) << "the layout pass still runs";
}

TEST_F(MusicLineTrackTest, AVoiceOverEndsWithItsSoundOrAtThePhotoTracksEnd)
{
    AudioTrackScope voice(true);
    // A 3 s photo track at 70 px a second: it ends at 214.
    voice.mainWnd.pixelForTime = [](float t) { return 4 + t * 70; };
    // The two axis functions have to stay inverse to each other, because the track turns seconds
    // into pixels and back.
    voice.mainWnd.timeForPixel = [](float x) { return (x - 4) / 70; };
    voice.mainWnd.slideshowLength = 214;
    // At 70 px a second, 5 s would need 350 px and reach 450. The photo track's end at 214 cuts
    // the item to 114 px.
    const QString fiveSeconds = toneWav(folders.inputPath("five.wav"), 5);
    ASSERT_TRUE(voice.track->loadAudioItemFromPaths({fiveSeconds}, 100));
    EXPECT_EQ(voice.frames(), (QStringList{"100..214"}));

    // Recorded just before an existing item: full length, the existing one pushed right.
    voice.mainWnd.slideshowLength = 1000;
    // One second is 70 px, so the new item covers 90..160. The existing one keeps its 114 px and
    // moves from 100 to 160, which gives 160..274.
    const QString oneSecond = toneWav(folders.inputPath("one.wav"), 1);
    ASSERT_TRUE(voice.track->loadAudioItemFromPaths({oneSecond}, 90));
    EXPECT_EQ(voice.frames(), (QStringList{"90..160", "160..274"}));

    // Started past the photo track's end: kept, with the smallest width an item can have.
    voice.mainWnd.slideshowLength = 214;
    // Nothing is left of the photo track at 400, yet a recording is not thrown away for that. It
    // gets 35 px here, half a second on this axis.
    ASSERT_TRUE(voice.track->loadAudioItemFromPaths({oneSecond}, 400));
    EXPECT_EQ(voice.frames().last(), "400..435");

    // No photo track: nothing is added.
    AudioTrackScope lonely(true);
    EXPECT_FALSE(lonely.track->loadAudioItemFromPaths({fiveSeconds}, 100));
    EXPECT_TRUE(lonely.track->model().aryMusicItems().empty());
}

TEST_F(MusicLineTrackTest, TheLayoutPassStartsAtFourAndOnlyPushesRight)
{
    // The pass keeps widths and moves an item only when it starts left of 4 or of its
    // predecessor's end. In the first case 4 + 50 gives 54, which pushes the second item from 20
    // to 54, and its end at 84 pushes the third from 45. In the last case the first item ends at
    // 54.7 but the next starts at 54, so the two may overlap by less than a pixel.
    const struct {
        const char* what;
        std::vector<std::pair<double, double>> frames; // x, width
        QStringList expected;
    } cases[] = {
        {"overlapping, the first left of 4", {{-10, 50}, {20, 30}, {45, 10}}, {"4..54", "54..84", "84..94"}},
        {"gaps stay", {{10, 20}, {100, 20}}, {"10..30", "100..120"}},
        {"a fractional edge is cut to a whole pixel", {{4, 50.7}, {30, 10}}, {"4..54.7", "54..64"}},
    };
    for (const auto& c : cases) {
        AudioTrackScope scope;
        for (const auto& [x, w] : c.frames)
            scope.addItem(x, w);
        scope.track->model().refreshMusictemPoint();
        EXPECT_EQ(scope.frames(), c.expected) << c.what;
    }
}

TEST_F(MusicLineTrackTest, AZoomKeepsSecondsAndAPhotoTrackChangeKeepsPixels)
{
    AudioTrackScope scope;
    auto item = scope.addItem(104, 50); // 10 s .. 15 s on the fake axis
    // The scale doubles from 10 to 20 px a second. A zoom recomputes the frame from the stored
    // seconds: 10 s lands on 4 + 200 = 204 and 15 s on 4 + 300 = 304.
    scope.mainWnd.pixelForTime = [](float t) { return 4 + t * 20; };
    scope.mainWnd.timeForPixel = [](float x) { return (x - 4) / 20; };
    scope.track->flushZoomValue();
    EXPECT_EQ(scope.frames(), (QStringList{"204..304"}));
    EXPECT_FLOAT_EQ(item->itemStartTime_(), 10);

    // Now the frame is the fixed side and the seconds are recomputed from it: (204 - 4) / 40 = 5
    // and (304 - 4) / 40 = 7.5. Only timeForPixel is replaced, as this direction does not need
    // pixelForTime.
    scope.mainWnd.timeForPixel = [](float x) { return (x - 4) / 40; };
    scope.track->refreshMusicItemTime();
    EXPECT_EQ(scope.frames(), (QStringList{"204..304"}));
    EXPECT_FLOAT_EQ(item->itemStartTime_(), 5);
    EXPECT_FLOAT_EQ(item->itemEndTime_(), 7.5f);

    // An axis that answers nonsense gives 0, not NaN frames.
    scope.mainWnd.pixelForTime = [](float) { return std::numeric_limits<float>::quiet_NaN(); };
    scope.track->flushZoomValue();
    EXPECT_EQ(scope.frames(), (QStringList{"0..0"}));
}

TEST_F(MusicLineTrackTest, AReorderingDropMovesTheChosenItemsInTrackOrder)
{
    AudioTrackScope scope;
    std::vector<std::shared_ptr<MusicItemModel>> items;
    for (int i = 0; i < 5; ++i)
        items.push_back(scope.addItem(4 + 100 * i, 50));
    // Item 4 is chosen before item 2 on purpose: the drop has to put them down in track order, not
    // in the order of the clicks.
    items[4]->chooseTheItem();
    items[2]->commandChooseTheItem();

    FakeDraggingInfo info;
    // The pasteboard carries how far from the left edge of the dragged span the mouse went down.
    // With 20 here and the pointer at 22, the span starts at 2.
    info.pasteboard.setData("DragViewMusicItemPasteboard",
                            KeyedArchiver::archivedData(QVariantMap{{"MouseDownXValue", 20.0}}));
    info.location = makePoint(22, 20); // the span's left edge at 2
    MusicLineBackView* back = scope.track->musicLineBackView();
    EXPECT_EQ(back->draggingUpdated(info), unsigned(DragOperationCopy));
    EXPECT_TRUE(back->insertLineDrawView()->isVisible());
    // insertX() is static, so the insertion position is shared by the views of both audio tracks.
    EXPECT_FLOAT_EQ(MusicLineBackView::insertX(), 2);
    ASSERT_TRUE(back->performDragOperation(info));
    EXPECT_FALSE(back->insertLineDrawView()->isVisible());

    // The chosen items start 200 px apart, so they land at 2 and 202, and the layout pass then
    // moves the first one to 4. The second stays at 202 because the distance was applied before
    // that pass. Items 0, 1 and 3 stood at 4, 104 and 304 and are pushed behind 252 one after the
    // other.
    const auto& order = scope.track->model().aryMusicItems();
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order[0], items[2]);
    EXPECT_EQ(order[1], items[4]);
    EXPECT_EQ(order[2], items[0]);
    EXPECT_EQ(scope.frames(), (QStringList{"4..54", "202..252", "252..302", "302..352", "352..402"}))
        << "item 2 at the drop x (then at 4), item 4 at its distance from it, the rest pushed behind";

    // Item drags of another process, or of the other audio track, are not taken.
    info.fromThisProcess = false;
    EXPECT_EQ(back->draggingEntered(info), unsigned(DragOperationNone));
    EXPECT_FALSE(back->performDragOperation(info));
    // The pasteboard still holds the drag data of the music track, which the voice-over track has
    // to refuse even within the same process.
    AudioTrackScope voice(true);
    info.fromThisProcess = true;
    EXPECT_EQ(voice.track->musicLineBackView()->draggingEntered(info), unsigned(DragOperationNone));
    // A hostile offset counts as none.
    info.pasteboard.setData("DragViewMusicItemPasteboard",
                            KeyedArchiver::archivedData(QVariantMap{{"MouseDownXValue", "wide"}}));
    // The offset is text where a number is expected, so nothing is subtracted and the insertion
    // position is the pointer's own 22.
    back->draggingUpdated(info);
    EXPECT_FLOAT_EQ(MusicLineBackView::insertX(), 22);
    back->draggingExited(&info);
}

TEST_F(MusicLineTrackTest, TheChoiceReportsFourForOneItemAndMinusOneOtherwise)
{
    AudioTrackScope scope;
    std::vector<std::shared_ptr<MusicItemModel>> items;
    for (int i = 0; i < 5; ++i)
        items.push_back(scope.addItem(4 + 100 * i, 50));
    auto& wnd = scope.mainWnd;

    items[1]->chooseTheItem();
    EXPECT_EQ(wnd.lastChooseType, 4);
    EXPECT_EQ(scope.track->chooseMusicItem(), items[1]);
    items[1]->commandChooseTheItem();
    EXPECT_EQ(wnd.lastChooseType, -1) << "Cmd on the only chosen item drops it";
    EXPECT_FALSE(items[1]->isChoose_());

    // Shift extends the choice from item 1 to item 4, ends included, which makes four items.
    // chooseMusicItem() answers only for a single chosen item and so returns null here.
    items[1]->chooseTheItem();
    items[4]->shiftChooseTheItem();
    EXPECT_EQ(wnd.lastChooseType, -1);
    EXPECT_EQ(scope.track->model().aryChooseMusicItem().size(), 4u);
    EXPECT_EQ(scope.track->chooseMusicItem(), nullptr);

    // A photo entry chosen, then Shift on an audio item: the photo's choice drops (its track
    // reports -1) and the audio item is chosen alone.
    fakes::FakeMainWnd photoWnd;
    // The photo track gets a fake window of its own, so that its reports can be told from those of
    // the audio track.
    PhotoLineViewController photos;
    photos.setDelegate(&photoWnd);
    auto entry = entryOfWidth(80);
    photos.insertTemplateItems({entry}, -1);
    entry->chooseTheItem();
    EXPECT_EQ(photoWnd.lastChooseType, 1);
    EXPECT_TRUE(scope.track->model().aryChooseMusicItem().empty()) << "the photo's choice took the audio one";
    // The audio choice is empty at this point, so Shift has no item to start a range from and
    // chooses item 3 alone.
    items[3]->shiftChooseTheItem();
    EXPECT_EQ(photoWnd.lastChooseType, -1);
    EXPECT_FALSE(entry->isChoose_());
    EXPECT_EQ(wnd.lastChooseType, 4);
    EXPECT_EQ(scope.track->chooseMusicItem(), items[3]);

    // Cmd on an item of the voice-over track takes the choice from the music track.
    AudioTrackScope voice(true);
    auto spoken = voice.addItem(4, 60);
    // Within one track Cmd would add to the choice. Across tracks it replaces it, so the music
    // window hears -1 and the voice-over window hears 4.
    spoken->commandChooseTheItem();
    EXPECT_EQ(wnd.lastChooseType, -1);
    EXPECT_EQ(voice.mainWnd.lastChooseType, 4);
    EXPECT_TRUE(scope.track->model().aryChooseMusicItem().empty());
    items[3]->chooseTheItem();
    EXPECT_FALSE(spoken->isChoose_());

    // Deleting the choice, then nothing left to delete.
    EXPECT_TRUE(scope.track->deleteChosenItem());
    EXPECT_EQ(wnd.lastChooseType, -1);
    EXPECT_EQ(scope.track->model().aryMusicItems().size(), 4u);
    EXPECT_EQ(scope.viewOf(items[3]), nullptr);
    EXPECT_FALSE(scope.track->deleteChosenItem());
}

TEST_F(MusicLineTrackTest, TheVoiceOverBarGrowsFromTheRecordingStartToThePlayhead)
{
    AudioTrackScope voice(true);
    // The cast relies on the scope made with true holding a RecordAudioLineViewController.
    auto& track = static_cast<RecordAudioLineViewController&>(*voice.track);
    RecordingBackView* bar = track.recordingBackView();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());
    // The start is cut to the whole pixel 100, and the bar's width is measured from there: 50 for
    // a playhead at 150.9, and 80 for one at 180 further down.
    voice.mainWnd.currentPointx = 100.7f;
    track.startRecordVoiceover();
    EXPECT_TRUE(track.isRecording());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->frame().origin.x, 100);
    voice.mainWnd.currentPointx = 150.9f;
    track.timerShowRecordView();
    EXPECT_EQ(bar->frame().size.width, 50);
    EXPECT_EQ(bar->frame().size.height, 36);
    const QImage picture = bar->snapshot();
    EXPECT_GT(QColor(picture.pixel(25, 18)).red(), 200);

    // The timer ticks by itself.
    voice.mainWnd.currentPointx = 180;
    // timerShowRecordView() is not called by hand this time, so the bar reaches 80 only if
    // recording started a running timer.
    EXPECT_TRUE(testsupport::waitFor([&] { return bar->frame().size.width == 80; }, 2000));
    track.stopRecordVoiceover();
    EXPECT_FALSE(track.isRecording());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(rectsClose(bar->frame(), makeRect(0, 2, 0, 36)));
}

TEST_F(MusicLineTrackTest, SameNamedSongsAreSavedApartAndEachReopensWithItsOwnSound)
{
    MediaSaveSession::begin();
    AudioTrackScope music;
    music.mainWnd.slideshowLength = 1000;
    QStringList sources;
    // The three songs share a file name but last 1, 2 and 3 s. After reopening, the length alone
    // tells which sound an item got, so a mix-up of the saved files cannot go unnoticed.
    for (int i = 1; i <= 3; ++i) {
        const QString path = folders.inputPath(QStringLiteral("in%1/song.mp3").arg(i));
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(testmedia::runFfmpegCached(
            {"-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:sample_rate=22050:duration=%1").arg(i), "-f",
             "wav", path}));
        ASSERT_TRUE(music.track->loadAudioItemFromPaths({path}, -1));
    }
    AudioTrackScope voice(true);
    voice.mainWnd.slideshowLength = 1000;
    ASSERT_TRUE(voice.track->loadAudioItemFromPaths({longWav}, 4));

    QVariantMap project;
    music.track->saveAllDateIntoDic(project);
    voice.track->saveAllDateIntoDic(project);
    // QVariantMap sorts its keys, so this list does not depend on which track was saved first.
    // Each track writes under a key of its own and can share the dictionary.
    EXPECT_EQ(project.keys(), (QStringList{"AryMusicViewItems", "RecordAryMusicViewItems"}));
    const QByteArray stored = KeyedArchiver::archivedData(project);
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_FALSE(MediaSaveSession::failed()) << MediaSaveSession::failures().join(' ').toStdString();
    EXPECT_EQ(QDir(folders.projectPath()).entryList(QDir::Files),
              (QStringList{"long.wav", "song.mp3", "song_1.mp3", "song_1_2.mp3"}));

    // The project goes through its archived bytes and into new tracks, so nothing can survive
    // merely by sharing objects with the old ones.
    const QVariantMap reopened = KeyedUnarchiver::unarchiveObjectWithData(stored).toMap();
    AudioTrackScope music2, voice2(true);
    music2.track->readAllDateFromDic(reopened);
    voice2.track->readAllDateFromDic(reopened);
    EXPECT_EQ(music2.frames(), music.frames()) << "at their stored frames";
    ASSERT_EQ(music2.track->model().aryMusicItems().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const auto item = music2.track->model().aryMusicItems()[std::size_t(i)];
        EXPECT_NEAR(AudioPlayControl::getAudioLength(item->audioPath()), i + 1, 0.05) << "item " << i;
        EXPECT_NE(music2.viewOf(item), nullptr);
    }
    ASSERT_EQ(voice2.track->model().aryMusicItems().size(), 1u);
    EXPECT_TRUE(voice2.track->model().aryMusicItems()[0]->isRecordViewControl());

    // A project without the keys, or with something else under them, gives empty tracks.
    music2.track->readAllDateFromDic({});
    EXPECT_TRUE(music2.track->model().aryMusicItems().empty());
    LogLines logs;
    voice2.track->readAllDateFromDic({{"RecordAryMusicViewItems", QStringLiteral("nonsense")}});
    EXPECT_TRUE(voice2.track->model().aryMusicItems().empty());
}

TEST_F(MusicLineTrackTest, TheClipSoundTrackIsAListWithoutAView)
{
    MusicLineViewController clips;
    // The arguments after the path are the sound's length, then the start and end in seconds on
    // the timeline. No delegate is set and the path is kept as given. Neither adding nor clearing
    // may load the view.
    clips.addPhotoLineMusicItem("/clips/a.mov", 2.5f, 1, 6);
    EXPECT_FALSE(clips.isViewLoaded());
    const auto items = clips.aryMusicItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->audioPath(), "/clips/a.mov");
    EXPECT_FLOAT_EQ(items[0]->audioLength_(), 2.5f);
    EXPECT_FLOAT_EQ(items[0]->volumeValue(), 1);
    clips.clearAllData();
    EXPECT_TRUE(clips.aryMusicItems().empty());
    EXPECT_FALSE(clips.isViewLoaded());
}

TEST_F(MusicLineTrackTest, TheExportListRepeatsTheUsedPartAndEndsWithALongFadeOut)
{
    // The used part, trimEnd - trimStart, is laid end to end until the span is filled, and the
    // last piece is cut to what remains. A used part of 2 s in a span of 5 s gives pieces at 0, 2
    // and 4 lasting 2, 2 and 1 s. A 4 s part in a 2 s span gives one piece of 2 s. An empty part,
    // an empty span or a NaN gives no pieces.
    const struct {
        const char* what;
        float trimStart, trimEnd, start, end, fadeOut;
        std::vector<std::pair<double, double>> pieces; // start, media duration
        double lastFadeOut;
    } cases[] = {
        {"shorter than its sound", 1, 5, 10, 12, 0.5f, {{10, 2}}, 3},
        {"repeated twice and a half", 0, 2, 0, 5, 4, {{0, 2}, {2, 2}, {4, 1}}, 4},
        {"no used part", 3, 3, 0, 5, 0, {}, 0},
        {"no span", 0, 2, 5, 5, 0, {}, 0},
        {"a NaN span", 0, 2, 0, std::numeric_limits<float>::quiet_NaN(), 0, {}, 0},
    };
    for (const auto& c : cases) {
        MusicLineViewController clips;
        clips.addPhotoLineMusicItem("/clips/a.mov", 0, c.start, c.end);
        auto item = clips.model().aryMusicItems()[0];
        item->setTrimStart_(c.trimStart);
        item->setTrimEnd_(c.trimEnd);
        // 0.25 and 0.5 are exact in binary, so the floats set here still compare equal as doubles
        // below.
        item->setFadeInTime_(0.25f);
        item->setFadeOutTime_(c.fadeOut);
        item->setVolumeValue(0.5f);
        const auto pieces = MusicTrackExport::getMusicItemArrays({&clips});
        ASSERT_EQ(pieces.size(), c.pieces.size()) << c.what;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_DOUBLE_EQ(pieces[i]->start(), c.pieces[i].first) << c.what << " piece " << i;
            EXPECT_DOUBLE_EQ(pieces[i]->mediaDuration(), c.pieces[i].second) << c.what << " piece " << i;
            EXPECT_DOUBLE_EQ(pieces[i]->mediaStart(), c.trimStart) << c.what;
            EXPECT_DOUBLE_EQ(pieces[i]->fadeIn(), 0.25) << c.what;
            EXPECT_FLOAT_EQ(pieces[i]->volume(), 0.5f) << c.what;
            // The last piece gets a fade-out of 3 s when the item's own is shorter, as with 0.5,
            // while a longer one such as 4 stays. The pieces before it keep the item's own value.
            EXPECT_DOUBLE_EQ(pieces[i]->fadeOut(), i + 1 == pieces.size() ? c.lastFadeOut : c.fadeOut) << c.what;
        }
    }
}

TEST_F(MusicLineTrackTest, TheExportThreadReadsTheTracksWhileTheyChange)
{
    AudioTrackScope music;
    music.mainWnd.slideshowLength = 500;
    // With a fixed length of 4 s, the few bytes of text written below count as a sound long enough
    // to add, and no round has to decode audio.
    music.track->model().setAudioLengthReader([](const QString&) { return 4.0f; });
    const QString source = folders.inputPath("song.mp3");
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("sound");
    file.close();
    MusicLineViewController clips;

    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    // Builds the whole list over and over while the loop below adds, edits and deletes items. A
    // start that is not finite would point to an item read in the middle of a change.
    std::thread exporter([&] {
        while (!done) {
            for (const auto& piece : MusicTrackExport::getMusicItemArrays({music.track.get(), &clips}))
                EXPECT_TRUE(std::isfinite(piece->start()));
            ++reads;
        }
    });
    for (int round = 0; round < 40; ++round) {
        ASSERT_TRUE(music.track->loadAudioItemFromPaths({source}, -1));
        clips.addPhotoLineMusicItem(source, 2, float(round), float(round) + 3);
        auto first = music.track->model().aryMusicItems().front();
        first->setTrimStart_(0.5f);
        first->setVolumeValue(0.1f * float(round % 10));
        // In rounds 4, 9 and so on up to 39 an item is deleted and the clip list emptied, so the
        // reader meets shrinking lists as well as growing ones.
        if (round % 5 == 4) {
            first->chooseTheItem();
            music.track->deleteChosenItem();
            clips.clearAllData();
        }
    }
    // The flag has to be set before the join, as the reader leaves its loop only when it sees it.
    done = true;
    exporter.join();
    EXPECT_GT(reads.load(), 0);
}
