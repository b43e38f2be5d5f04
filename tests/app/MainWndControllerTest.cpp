// The main window's own rules, driven through the real window offscreen: the screen rule, the
// end and stop rules of playback, the choice debounce, the Edit toggle, the gallery holder and
// the will-close road.
#include "MainWndTestSupport.h"

#include "app/ImportProgressWndController.h"
#include "app/QuartzGallerySwitcher.h"
#include "appkit/AlertPanel.h"
#include "appkit/DragRouter.h"
#include "appkit/FakeDraggingInfo.h"
#include "appkit/OpenPanel.h"
#include "editors/ItemEditViewController.h"
#include "foundation/MonotonicClock.h"
#include "library/ProjectStore.h"
#include "model/Globals.h"
#include "model/items/MotionItem.h"
#include "model/items/PhotoLineItem.h"
#include "model/items/TransitionItem.h"
#include "render/PlayControl.h"
#include "render/PlayShowView.h"
#include "timeline/PhotoLineModel.h"
#include "timeline/PhotoLineViewController.h"
#include "timeline/SliderBarViewController.h"
#include "timeline/MusicLineModel.h"
#include "timeline/MusicLineViewController.h"
#include "library/UniversalMediaViewController.h"
#include "editors/AudioEditViewController.h"
#include "timeline/TextLineModel.h"
#include "timeline/TextLineViewController.h"
#include "editors/TextEditViewController.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

using namespace mainwndtest;

namespace {

// Runs the real main window in a fixture and drives it with the calls its buttons, tracks and
// player would make, then reads back frames, flags and track models. A choice made on a track
// reaches the window late, through a debounce, so the tests run the event loop with waitFor before
// they edit. A test calls launch() first, because track() and chooseEntry() reach into the
// fixture's window. Editing, deleting and saving then work on the window's current choice and its
// edited mark.
class MainWndTest : public ::testing::Test {
protected:
    // ASSERT_TRUE needs a function that returns void; a failure leaves this helper and is recorded
    // against the running test.
    void importPhotos(int count) { ASSERT_TRUE(fixture.importThroughPanel(fixture.writePhotos(count), count)); }
    // The controller is looked up on each call, so after a close and a second launch this gives
    // the new window's track.
    PhotoLineViewController& track() { return *fixture.wnd().photoLineViewController(); }
    // The choice of the photo track's entry at index, reported as the track reports it.
    void chooseEntry(int index) { track().chooseTemplate(track().model().aryTemplateItems().at(size_t(index)), false); }

    // GoogleTest makes a new object for each test, so no window or project is handed from one test
    // to the next.
    MainWndFixture fixture;
};

// Both limits must be met: a width of 1399 or a height of 799 keeps 1260 x 720, while 1400 x 800
// is enough for 1350 x 770. The centre stays put: 100 + 1260/2 = 730 and 730 - 1350/2 = 55; 50 +
// 720/2 = 410 and 410 - 770/2 = 25.
TEST_F(MainWndTest, TheScreenRuleResizesTheWindowAboutItsCentre)
{
    MainWndController& wnd = fixture.launch();
    QWidget* window = wnd.window();
    for (const auto& [screen, expected] : {std::pair{makeSize(1399, 1000), QRect(100, 50, 1260, 720)},
                                           std::pair{makeSize(1600, 799), QRect(100, 50, 1260, 720)},
                                           std::pair{makeSize(1400, 800), QRect(55, 25, 1350, 770)},
                                           std::pair{makeSize(1920, 1080), QRect(55, 25, 1350, 770)}}) {
        // Without this reset the last case would pass on the size the case before it left behind.
        window->setGeometry(100, 50, 1260, 720);
        wnd.applyScreenRule(&screen);
        EXPECT_EQ(window->geometry(), expected) << screen.width << " x " << screen.height;
    }
}

TEST_F(MainWndTest, TheWindowIsBuiltAroundAFreshProject)
{
    MainWndController& wnd = fixture.launch();
    // The store made "New Project" in the data folder's "ProjectInfo", and the window shows it.
    for (const char* folder : {"RecordAudio", "RecordVideo", "ProjectInfo"})
        EXPECT_TRUE(QFileInfo(fixture.dataFolder() + QLatin1Char('/') + QLatin1String(folder)).isDir()) << folder;
    ASSERT_EQ(fixture.projectFolders().size(), 1);
    // "[*]" is Qt's place for the modified mark. windowTitle() returns the raw text, so the marker
    // appears here whether or not the project is edited.
    EXPECT_EQ(wnd.window()->windowTitle(), QStringLiteral("New Project[*]"));
    EXPECT_EQ(g_renderController.load(), wnd.oRenderController());
    // The tracks lie in the ruler at their heights, the playhead above them.
    EXPECT_EQ(track().view()->frame().origin.y, 120);
    EXPECT_EQ(track().view()->superview(), wnd.timeLineView());
    // The last subview is taken as the topmost one, so a track added after the playhead would
    // cover it and fail here.
    EXPECT_EQ(wnd.timeLineView()->subviews().last(), wnd.sliderBarViewController()->view());
    EXPECT_FLOAT_EQ(wnd.zoomSlidView()->minValue_(), 0.4f);
    // The preview is the largest 16:9 rectangle centred in the picture area.
    const Rect area = wnd.vPlayAreaBackView()->bounds();
    const Rect preview = wnd.playShowView()->frame();
    // The frame may be rounded to whole points, so the ratio and the margins below get a small
    // tolerance.
    EXPECT_NEAR(preview.size.width / preview.size.height, 1280.0 / 720.0, 0.01);
    // Equal margins mean twice the origin plus the size gives the area: a preview 400 wide in an
    // area of 500 starts at 50, and 50 * 2 + 400 = 500.
    EXPECT_NEAR(preview.origin.x * 2 + preview.size.width, area.size.width, 1);
    EXPECT_NEAR(preview.origin.y * 2 + preview.size.height, area.size.height, 1);
    // Touching the area on one axis is what makes the rectangle the largest; a smaller centred one
    // would pass the checks above.
    EXPECT_TRUE(preview.size.width == area.size.width || preview.size.height == area.size.height);
    // With nothing on the tracks the ruler takes the visible width.
    EXPECT_NEAR(wnd.timeLineView()->frame().size.width, wnd.scrollTimeLineView()->contentSize().width, 1);
}

TEST_F(MainWndTest, PlayRestartsAtTheEndAndPausesItselfJustBeforeIt)
{
    MainWndController& wnd = fixture.launch();
    importPhotos(2);
    const float length = wnd.getVideoLength();
    // The seeks below subtract up to 0.3 s from the length, so it has to be long enough for them
    // to stay inside the film.
    ASSERT_GT(length, 1);
    PlayControl& player = *wnd.playControl();

    // Within 0.2 s of the end, play starts from 0.
    player.seekPlayTime(length - 0.15f);
    wnd.playMovie();
    EXPECT_TRUE(wnd.isPlaying());
    EXPECT_TRUE(g_IsPlaying);
    // The clock is already running when it is read, so the test allows a little time after 0.
    EXPECT_LT(player.playTime(), 0.1f);
    // playMovie is a toggle: called during play, it pauses. The window's flag and the global
    // g_IsPlaying must change together.
    wnd.playMovie();
    EXPECT_FALSE(wnd.isPlaying());
    EXPECT_FALSE(g_IsPlaying);

    // From 0.3 s before the end it plays the rest, and a tick at L - 0.1 pauses it there.
    player.seekPlayTime(length - 0.3f);
    wnd.playMovie();
    EXPECT_NEAR(player.playTime(), length - 0.3f, 0.05);
    // The ticks are handed in directly, so the test need not wait for the clock. L - 0.2 must
    // still play and L - 0.1 must pause, which puts the stop point between the two.
    wnd.flushPlayTime(length - 0.2f);
    EXPECT_TRUE(wnd.isPlaying());
    wnd.flushPlayTime(length - 0.1f);
    EXPECT_FALSE(wnd.isPlaying());
    // The playhead follows the time.
    EXPECT_FLOAT_EQ(wnd.sliderBarViewController()->playPixel_(), wnd.getScalePixelForTime(length - 0.1f));
}

TEST_F(MainWndTest, PlayWithAnEmptyTrackDoesNothing)
{
    MainWndController& wnd = fixture.launch();
    wnd.playMovie();
    // With no photos there is no film to run, so the toggle must leave both flags down.
    EXPECT_FALSE(wnd.isPlaying());
    EXPECT_FALSE(g_IsPlaying);
}

TEST_F(MainWndTest, FramesReachThePreviewOnlyOnTheMainThreadAndPassUnchangedWithoutText)
{
    MainWndController& wnd = fixture.launch();
    const CIImage red = CIImage::imageWithQImage([] {
        QImage image(64, 36, QImage::Format_RGB32);
        image.fill(Qt::red);
        return image;
    }());
    // A frame at a time without text is the same picture, shown on the preview.
    const CIImage shown = wnd.flushPlayImage(red);
    // The image must compare equal to the one passed in, so a frame without text is not drawn anew
    // into a different picture.
    EXPECT_TRUE(shown == red);
    EXPECT_TRUE(wnd.playShowView()->imageShow() == red);

    // One from a worker (an export's render thread) is returned and touches no view.
    wnd.playShowView()->setImageShow(CIImage());
    CIImage fromWorker;
    std::thread worker([&] { fromWorker = wnd.flushPlayImage(red); });
    // join() blocks the main thread, so a flushPlayImage that waited for that thread would hang
    // here. It also makes fromWorker ready to read.
    worker.join();
    EXPECT_TRUE(fromWorker == red);
    EXPECT_TRUE(wnd.playShowView()->imageShow().isNull());
}

TEST_F(MainWndTest, ThreeChoiceReportsActOnceWithTheLastValue)
{
    MainWndController& wnd = fixture.launch();
    // The tracks' own reports of the open settle first.
    ASSERT_TRUE(testsupport::waitFor([&] { return wnd.chooseTimerCount_() == 0; }, 2000));
    // Started before the first report, so that the time of the last one can be taken from the same
    // clock.
    QElapsedTimer clock;
    clock.start();
    wnd.chooseItemType(1);
    fixture.spin(100);
    wnd.chooseItemType(0);
    fixture.spin(100);
    wnd.chooseItemType(2);
    const qint64 last = clock.elapsed();
    // Each report adds one pending timer and none has run out yet, as the first is about 200 ms
    // old and needs 300.
    EXPECT_EQ(wnd.chooseTimerCount_(), 3);
    // Nothing changes until 0.3 s after the last report.
    ASSERT_TRUE(testsupport::waitFor([&] { return wnd.chooseItemType_() != -1; }, 2000));
    // With reports at about 0, 100 and 200 ms the choice comes at about 500 ms. The bound is 290
    // and not 300 to leave room for timer rounding.
    EXPECT_GE(clock.elapsed() - last, 290);
    EXPECT_EQ(wnd.chooseItemType_(), 2);
    // Back at 0, so the two earlier reports have run out as well without putting their own values
    // 1 and 0 in place.
    EXPECT_EQ(wnd.chooseTimerCount_(), 0);
}

TEST_F(MainWndTest, EditWithNothingChosenShowsTheMessage)
{
    MainWndController& wnd = fixture.launch();
    // The recorder has to be in place before editItem raises its alert, since it is what the
    // checks below read.
    AlertRecorder alerts;
    wnd.editItem();
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().title, QStringLiteral("Please select a clip to edit."));
    EXPECT_EQ(alerts.last().buttons, QStringList{QStringLiteral("OK")});
    EXPECT_FALSE(wnd.isEditing());
}

TEST_F(MainWndTest, EditOpensTheInspectorForTheChoiceAndClosesAgain)
{
    MainWndController& wnd = fixture.launch();
    importPhotos(2);
    chooseEntry(1);
    // editItem goes by the window's choice and not the track's, so the debounce must pass first.
    // Type 1 is a photo track entry.
    ASSERT_TRUE(testsupport::waitFor([&] { return wnd.chooseItemType_() == 1; }, 2000));
    wnd.editItem();
    EXPECT_TRUE(wnd.isEditing());
    EXPECT_EQ(wnd.btnEdit()->toolTip(), QStringLiteral("Stop Edit"));
    EXPECT_EQ(wnd.vCtrlItemEditViewController()->enumEditType(), ItemEditViewController::EditPhoto);
    EXPECT_TRUE(wnd.oCurrentPhotoLineItem());
    // Done in the motion editor closes every editor.
    wnd.doneInMotionCrop();
    EXPECT_FALSE(wnd.isEditing());
    wnd.editItem();
    ASSERT_TRUE(wnd.isEditing());
    // A new choice while editing follows it; no choice closes the editors.
    track().chooseTemplate(nullptr, false);
    // The empty choice goes through the same debounce, so the editors are still open right after
    // the call.
    ASSERT_TRUE(testsupport::waitFor([&] { return !wnd.isEditing(); }, 2000));
    EXPECT_EQ(wnd.btnEdit()->toolTip(), QStringLiteral("Edit"));
    EXPECT_FALSE(wnd.oCurrentPhotoLineItem());
}

TEST_F(MainWndTest, ATemplatePickedInAPanelIsAppliedToTheItemUnderEdit)
{
    MainWndController& wnd = fixture.launch();
    importPhotos(2);
    chooseEntry(1);
    ASSERT_TRUE(testsupport::waitFor([&] { return wnd.chooseItemType_() == 1; }, 2000));
    wnd.editItem();
    // Holding the item itself lets the loop check that the names land on this object and not on a
    // replacement.
    const std::shared_ptr<PhotoLineItem> item = wnd.oCurrentPhotoLineItem();
    ASSERT_TRUE(item);

    const struct {
        const char* motion;
        const char* transition;
        const char* expectedMotion;
        const char* expectedTransition;
    } cases[] = {
        {"ZoomOut.qtz", "Dissolve.qtz", "ZoomOut.qtz", "Dissolve.qtz"},
        {"PanLeft.qtz", "Circle Close.qtz", "PanLeft.qtz", "Circle Close.qtz"},
        // Names no template has, and a slideshow's name for a photo, leave the item alone.
        {"NoSuchMotion.qtz", "NoSuchTransition.qtz", "PanLeft.qtz", "Circle Close.qtz"},
    };
    // The cases build on each other: the third expects the names the second has set, which shows
    // that unknown names neither clear nor change them.
    for (const auto& c : cases) {
        wnd.updatePhotoMotionName(QString::fromLatin1(c.motion));
        wnd.updateTransitionName(QString::fromLatin1(c.transition));
        // Sent in all cases while a photo is under edit, so the photo editor must still be the one
        // open afterwards.
        wnd.updateSlideshowName(QStringLiteral("Grid.qtz"));
        EXPECT_EQ(item->oMotionItem()->strMotionName(), QString::fromLatin1(c.expectedMotion)) << c.motion;
        EXPECT_EQ(item->oTransitionItem()->strTransitionName(), QString::fromLatin1(c.expectedTransition))
            << c.transition;
        EXPECT_TRUE(wnd.isEditing());
        EXPECT_EQ(wnd.vCtrlItemEditViewController()->enumEditType(), ItemEditViewController::EditPhoto);
    }
}

TEST_F(MainWndTest, ATextItemIsEditedOverThePictureInPlaceOfThePreview)
{
    MainWndController& wnd = fixture.launch();
    importPhotos(2);
    // The playhead goes to 1 s, inside the photos, before addText, which puts its item at the
    // playhead.
    wnd.playVideoOnPixel(wnd.getScalePixelForTime(1));
    wnd.addText();
    TextLineViewController& texts = *wnd.textLineViewController();
    ASSERT_EQ(texts.model().aryTextItems().size(), 1u);
    texts.chooseTextItem(texts.model().aryTextItems().front());
    // Type 3 stands for a text item, as type 1 does for a photo.
    ASSERT_TRUE(testsupport::waitFor([&] { return wnd.chooseItemType_() == 3; }, 2000));
    wnd.editItem();
    EXPECT_TRUE(wnd.isEditing());
    EXPECT_EQ(wnd.oCurrentTextLineItem(), texts.chooseTextItemData());
    EXPECT_EQ(wnd.vCtrlItemEditViewController()->enumEditType(), ItemEditViewController::EditTextItem);
    EXPECT_TRUE(wnd.vCtrlTextEditViewController()->view()->isVisible());
    // The text editor takes the preview's place over the picture, so the two are not visible
    // together.
    EXPECT_FALSE(wnd.playShowView()->isVisible());

    // A photo chosen instead: the text editors close, the inspector and the motion editor over
    // the picture follow.
    chooseEntry(0);
    // The type goes from 3 to 1 with no editItem call between: an open edit follows the choice by
    // changing editors.
    ASSERT_TRUE(testsupport::waitFor([&] { return wnd.chooseItemType_() == 1; }, 2000));
    EXPECT_TRUE(wnd.isEditing());
    EXPECT_FALSE(wnd.oCurrentTextLineItem());
    EXPECT_FALSE(wnd.vCtrlTextEditViewController()->view()->isVisible());
    EXPECT_EQ(wnd.vCtrlItemEditViewController()->enumEditType(), ItemEditViewController::EditPhoto);
    EXPECT_TRUE(wnd.vCtrlMotionCropViewController()->view()->isVisible());
    EXPECT_EQ(wnd.vCtrlMotionCropViewController()->enumEditFunctionType(),
              MotionCropViewController::EditFunctionMotion);
    EXPECT_FALSE(wnd.playShowView()->isVisible());
    // During an edit the same call ends it, and the preview takes back its place.
    wnd.editItem();
    EXPECT_FALSE(wnd.isEditing());
    EXPECT_TRUE(wnd.playShowView()->isVisible());
}

TEST_F(MainWndTest, AMusicItemOpensTheAudioEditorAndKeepsThePreview)
{
    MainWndController& wnd = fixture.launch();
    importPhotos(1);
    {
        // The script lives in this block until the import has delivered its item, because
        // importAudioItem returns before the item is on the track.
        FilePanelScript panels;
        panels.scriptPaths({fixture.writeTone(QStringLiteral("song.wav"), 4)});
        wnd.importAudioItem();
        ASSERT_TRUE(testsupport::waitFor(
            [&] { return wnd.musicLineViewController()->model().aryMusicItems().size() == 1; }, 10000));
    }
    MusicLineViewController& music = *wnd.musicLineViewController();
    music.model().chooseMusicItem(music.model().aryMusicItems().front());
    // The item was chosen on the model, so the test reports type 4, a music item, to the window
    // itself.
    wnd.chooseItemType(4);
    ASSERT_TRUE(testsupport::waitFor([&] { return wnd.chooseItemType_() == 4; }, 2000));
    wnd.editItem();
    EXPECT_TRUE(wnd.isEditing());
    EXPECT_TRUE(wnd.audioEditViewController()->view()->isVisible());
    EXPECT_EQ(wnd.audioEditViewController()->currentEditAudioItem_(), music.chooseMusicItem());
    EXPECT_TRUE(wnd.playShowView()->isVisible());
    // The audio editor takes the place of the media browser and not of the preview, unlike the
    // text and motion editors.
    EXPECT_FALSE(wnd.vCtrlUniversalMediaViewController()->view()->isVisible());

    // Delete: the photo track has no choice, so the music item goes; the editors close.
    wnd.deleteSelection();
    EXPECT_FALSE(wnd.isEditing());
    EXPECT_FALSE(wnd.audioEditViewController()->view()->isVisible());
    EXPECT_TRUE(music.model().aryMusicItems().empty());
    // One delete removes one thing: the music item goes and the photo entry stays.
    EXPECT_EQ(track().model().aryTemplateItems().size(), 1u);
    EXPECT_TRUE(wnd.vCtrlUniversalMediaViewController()->view()->isVisible());
}

TEST_F(MainWndTest, FilesDroppedOnTheWindowReachTheTrackUnderThePointer)
{
    MainWndController& wnd = fixture.launch();
    DragRouter* router = DragRouter::routerFor(wnd.window());
    ASSERT_TRUE(router);
    // Plays one drag: the files go on the pasteboard, the pointer moves to the spot, then the drop
    // follows, so the router has seen the pointer over the row before it must deliver.
    const auto dropAt = [&](View* track, double y, const QStringList& files) {
        FakeDraggingInfo info;
        info.pasteboard.setFilenames(files);
        // The router works for the whole window, so the point in the row is turned into window
        // coordinates; a null target view means the window.
        info.location = track->convertPointToView(makePoint(60, y), nullptr);
        router->dragMoved(info);
        return router->dragDropped(info);
    };
    // A tone on the music row.
    EXPECT_TRUE(dropAt(wnd.musicLineViewController()->view(), 20, {fixture.writeTone(QStringLiteral("s.wav"), 3)}));
    ASSERT_TRUE(testsupport::waitFor([&] { return wnd.musicLineViewController()->model().aryMusicItems().size() == 1; },
                                     10000));
    // A file on the voice-over row, over photos (a voice-over needs a photo track under it).
    importPhotos(2);
    // The voice-over row has its own controller but keeps its items in the same kind of list as
    // the music row.
    auto* voice = wnd.recordAudioLineViewController();
    EXPECT_TRUE(dropAt(voice->view(), 20, {fixture.writeTone(QStringLiteral("v.wav"), 2)}));
    ASSERT_TRUE(testsupport::waitFor([&] { return voice->model().aryMusicItems().size() == 1; }, 10000));
}

TEST_F(MainWndTest, DeleteEndsEditingAndRemovesTheChosenEntry)
{
    MainWndController& wnd = fixture.launch();
    importPhotos(3);
    chooseEntry(0);
    ASSERT_TRUE(testsupport::waitFor([&] { return wnd.chooseItemType_() == 1; }, 2000));
    wnd.editItem();
    ASSERT_TRUE(wnd.isEditing());
    // The edit must end along with the delete, or an editor would stay open on an entry that has
    // left the track.
    wnd.deleteSelection();
    EXPECT_FALSE(wnd.isEditing());
    // Three entries become two, and the deletion leaves no choice behind, which the second delete
    // relies on.
    EXPECT_EQ(track().model().aryTemplateItems().size(), 2u);
    // With nothing chosen, delete changes nothing.
    wnd.deleteSelection();
    EXPECT_EQ(track().model().aryTemplateItems().size(), 2u);
}

TEST_F(MainWndTest, TheGalleryHolderSlidesOverTheRightEndOfTheTimeline)
{
    MainWndController& wnd = fixture.launch();
    QuartzGallerySwitcher& galleries = *wnd.gallerySwitcher();
    const Rect timeline = wnd.vTimelineBackView()->bounds();
    const double t = timeline.size.width, h = timeline.size.height;
    const double g = wnd.vQuartzPreviewBackView()->frame().size.width;
    // At rest the holder starts exactly at the right edge, out of sight. With a timeline 1000 wide
    // and a holder of 300 it moves from x = 1000 to x = 700 when shown.
    EXPECT_EQ(wnd.vQuartzPreviewBackView()->frame(), makeRect(t, 0, g, h));

    // The call goes through the delegate, the way the button view reports a click.
    wnd.templateButtonBackView()->delegate()->motionQuartzShow(true);
    // The frame changes during the slide, so it is measured after the animation has ended.
    ASSERT_TRUE(testsupport::waitFor([&] { return !galleries.viewsAnimation(); }, 2000));
    EXPECT_EQ(wnd.vQuartzPreviewBackView()->frame(), makeRect(t - g, 0, g, h));
    EXPECT_EQ(galleries.enumQuartzPreviewType(), 1);

    wnd.templateButtonBackView()->delegate()->motionQuartzShow(false);
    ASSERT_TRUE(testsupport::waitFor([&] { return !galleries.viewsAnimation(); }, 2000));
    EXPECT_EQ(wnd.vQuartzPreviewBackView()->frame(), makeRect(t, 0, g, h));
}

TEST_F(MainWndTest, TheImportSheetRunsOverTheWindowAndBlocksSaving)
{
    MainWndController& wnd = fixture.launch();
    wnd.startLoadPhoto(4);
    ImportProgressWndController& sheet = *wnd.importProgressWndController();
    EXPECT_TRUE(sheet.isStartProgress());
    EXPECT_DOUBLE_EQ(sheet.doubleValue(), 0.005);
    // value(0) gives an empty string when there is no project folder, where at(0) would stop the
    // program.
    const QString folder = fixture.projectInfoFolder() + QLatin1Char('/') + fixture.projectFolders().value(0);
    const QDateTime before = QFileInfo(folder + QStringLiteral("/ProjectData")).lastModified();
    wnd.changeTheProject();
    // The change request marks the project a little later, so the test waits for the mark before
    // it tries to save.
    ASSERT_TRUE(testsupport::waitFor([&] { return wnd.isDocumentEdited(); }, 2000));
    wnd.saveProject();
    // A refused save must keep the edited mark, or the change would be lost to a later close.
    EXPECT_TRUE(wnd.isDocumentEdited());
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("/ProjectData")).lastModified(), before);
    for (const double expected : {0.25, 0.5, 0.75, 1.0}) {
        wnd.finishOneItemAdd();
        EXPECT_DOUBLE_EQ(sheet.doubleValue(), expected);
    }
    wnd.endLoadPhoto();
    EXPECT_FALSE(sheet.isStartProgress());

    // From an import's thread the same steps wait for the main thread, which keeps running.
    std::atomic<int> step{0};
    // The worker makes the same four kinds of call as an import thread, each of which has to run
    // on the main thread.
    std::thread worker([&] {
        wnd.startLoadPhoto(2);
        step = 1;
        wnd.finishOneItemAdd();
        wnd.finishOneItemAdd();
        wnd.endLoadPhoto();
        step = 2;
    });
    // waitFor keeps the event loop running, which the worker's calls need. Joining first would
    // leave both threads waiting for each other.
    EXPECT_TRUE(testsupport::waitFor([&] { return step == 2; }, 5000));
    worker.join();
    EXPECT_FALSE(sheet.isStartProgress());
    // Two of two items are done, and ending the import does not move the bar back; the next start
    // does that.
    EXPECT_DOUBLE_EQ(sheet.doubleValue(), 1.0);
}

TEST_F(MainWndTest, QuitWithUnsavedEditsSavesFirst)
{
    MainWndController& wnd = fixture.launch();
    importPhotos(3);
    // The import's change request may still be pending: it counts as an edit.
    wnd.playMovie();
    ASSERT_TRUE(wnd.isPlaying());
    // True means the window may close. On the way the road also stops play and saves.
    EXPECT_TRUE(wnd.windowWillCloseRoad());
    EXPECT_FALSE(wnd.isPlaying());
    const QString folder = fixture.projectInfoFolder() + QLatin1Char('/') + fixture.projectFolders().value(0);
    QStringList media = QDir(folder).entryList(QDir::Files, QDir::Name);
    // The names come sorted, so the list can be compared as a whole: the two project files and one
    // source image for each of the three photos.
    EXPECT_EQ(media, (QStringList{"ProjectData", "ProjectInfo", "SourceImage1", "SourceImage2", "SourceImage3"}));
    // The first window goes before the second launch, so the photos found next can have come only
    // from disk.
    fixture.close();

    // The next start finds the three photos.
    fixture.launch();
    EXPECT_EQ(track().model().aryTemplateItems().size(), 3u);
}

TEST_F(MainWndTest, ACleanWindowClosesWithoutWriting)
{
    fixture.launch();
    fixture.spin(400); // the open's own change request has marked the project
    // Saving clears the edited mark, so the close that follows has nothing left to write.
    fixture.wnd().saveProject();
    ASSERT_FALSE(fixture.wnd().isDocumentEdited());
    const QString folder = fixture.projectInfoFolder() + QLatin1Char('/') + fixture.projectFolders().value(0);
    // Read after the save, so a change in this time can come only from the close.
    const QDateTime before = QFileInfo(folder + QStringLiteral("/ProjectData")).lastModified();
    EXPECT_TRUE(fixture.wnd().windowWillCloseRoad());
    // An unchanged time shows that the road returned true without saving again.
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("/ProjectData")).lastModified(), before);
}

} // namespace
