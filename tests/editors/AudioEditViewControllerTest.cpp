// The audio editor and its trim bar headless: the 2 s rule under synthesized drags, fades,
// volume typing, Play and Preview through the player on generated WAV files, the end of an
// edit, and files too short for the rule or that cannot be opened.
#include "EditorsTestSupport.h"
#include "OverlayEvents.h"
#include "support/TestMedia.h"
#include "support/TestSupport.h"

#include "appkit/PopUpButton.h"
#include "appkit/Slider.h"
#include "corvix/CXFFMovie.h"
#include "editors/AudioEditViewController.h"
#include "editors/AudioTrimEditView.h"
#include "editors/NormalDisplayView.h"
#include "render/AudioPlayControl.h"
#include "timeline/MusicItemModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

// The folder and its files live as long as this object. ok turns true only when all four files
// were made, so tests check it before they use a path.
struct AudioFiles {
    QTemporaryDir dir;
    QString tenSeconds, fourSeconds, short12, broken;
    bool ok = false;
    AudioFiles()
    {
        const QDir d(dir.path());
        tenSeconds = d.filePath("ten.wav");
        fourSeconds = d.filePath("four.wav");
        short12 = d.filePath("short.wav");
        broken = d.filePath("broken.wav");
        const auto tone = [](const QString& duration, const QString& path) {
            return testmedia::runFfmpegCached({"-f", "lavfi", "-i",
                                               "sine=frequency=440:sample_rate=44100:duration=" + duration, "-c:a",
                                               "pcm_s16le", path});
        };
        // The file is a local, so it is closed and its bytes are flushed when the constructor
        // ends, before a test can open it. The text starts like a WAV header but holds no valid
        // one, which gives a file that exists yet fails to open as sound.
        QFile garbage(broken);
        ok = dir.isValid() && tone("10", tenSeconds) && tone("4", fourSeconds) && tone("1.2", short12)
             && garbage.open(QIODevice::WriteOnly) && garbage.write("RIFF? not a sound at all") > 0;
    }
};

AudioFiles& files()
{
    // Built on the first call and shared by the tests of this process, so a test must not change
    // or delete these files.
    static AudioFiles f;
    return f;
}

// The gestures of the overlay tests, with points in the bar's own coordinates.
void send(View* view, QEvent::Type type, const Point& p)
{
    // Points are converted for each event, because the event helpers expect window coordinates
    // while the tests reckon in the bar's own.
    const Point at = editorstest::windowPoint(*view, p);
    if (type == QEvent::MouseButtonPress)
        editorstest::pressAt(*view, at);
    else if (type == QEvent::MouseMove)
        editorstest::dragTo(*view, at);
    else
        editorstest::releaseAt(*view, at);
}

// A press, drags through the points, and the release at the last one.
void drag(View* view, const Point& from, const std::vector<Point>& to)
{
    // With an empty list this is a plain click: press and release both land on the starting point.
    // The trim button checks use that to place the play head.
    send(view, QEvent::MouseButtonPress, from);
    for (const Point& p : to)
        send(view, QEvent::MouseMove, p);
    send(view, QEvent::MouseButtonRelease, to.empty() ? from : to.back());
}

Point centre(const Rect& r)
{
    return makePoint(midX(r), midY(r));
}

// Records the wanted rates and passes nothing back to the bar. Any change in the bar's own rates
// during a drag would therefore come from the bar itself.
class RecordingBarDelegate : public AudioTrimEditViewDelegate {
public:
    std::vector<std::pair<QString, float>> calls;
    void seekPlay(float rate) override { calls.emplace_back("seekPlay", rate); }
    void setLeftTrim(float rate) override { calls.emplace_back("setLeftTrim", rate); }
    void setRightTrim(float rate) override { calls.emplace_back("setRightTrim", rate); }
};

class RecordingEditorDelegate : public AudioEditViewControllerDelegate {
public:
    // The two counters are kept apart because Done and the end of the edit are separate reports:
    // audioEdit for the first, changeTheProject for the second.
    int changes = 0, audioEdits = 0;
    void changeTheProject() override { ++changes; }
    void audioEdit(QObject*) override { ++audioEdits; }
};

// Keeps every time the player reports, before the editor acts on it.
class ListeningEditor : public AudioEditViewController {
public:
    std::vector<float> times;
    void playTimeForAudio(float time, float length) override
    {
        // Stored before the base class runs: if its handling seeks and so reports another time
        // from inside this call, the later report must still come later in the list. The preview
        // test reads the last three entries by position.
        times.push_back(time);
        AudioEditViewController::playTimeForAudio(time, length);
    }
};

// Trims and fades are in seconds and volume is a gain, where 1 means 100%. Values go in as given,
// even out of range or NaN, so that the editor's own corrections on loading can be seen.
std::shared_ptr<MusicItemModel> itemFor(const QString& path, float trimStart, float trimEnd, float fadeIn = 0,
                                        float fadeOut = 0, float volume = 1)
{
    auto item = std::make_shared<MusicItemModel>();
    item->setAudioPath(path);
    item->setTrimStart_(trimStart);
    item->setTrimEnd_(trimEnd);
    item->setFadeInTime_(fadeIn);
    item->setFadeOutTime_(fadeOut);
    item->setVolumeValue(volume);
    return item;
}

class AudioEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with
        // missing media.
        ASSERT_TRUE(files().ok);
        // Set before the editor loads a file, so playback needs no sound device.
        CXFFMovie::setUseNullAudioSink(true);
        editor.setDelegate(&delegate);
        View* v = editor.view();
        v->setFrame(makeRect(0, 0, 316, 256));
    }
    AudioTrimEditView* bar() { return editor.audioTrimEditView_(); }

    // Declared before the editor, so it is destroyed after it and the editor's delegate pointer
    // stays valid for the editor's whole life.
    RecordingEditorDelegate delegate;
    ListeningEditor editor;
};

} // namespace

TEST(AudioTrimEditView, RatesUnderTheMouseAndTheSettersBounds)
{
    AudioTrimEditView bar(makeRect(0, 0, 218, 52));
    const Size b = bar.btnSize_();
    ASSERT_GT(b.width, 0);
    // The centre of the play head can travel only from half its width to 218 minus half its width,
    // and rates are measured along that stretch. With a head 18 wide, u is 200: x = 59 gives (59 -
    // 9) / 200 = 0.25, and rate 0.5 lies at 9 + 100 = 109. Points outside the stretch are held to
    // 0 or 1.
    const double u = 218 - b.width;
    struct Case {
        double x;
        float rate;
    };
    const Case cases[] = {
        {0, 0},
        {b.width / 2 - 0.5, 0},
        {b.width / 2, 0},
        {b.width / 2 + u / 4, 0.25f},
        {218 - b.width / 2 + 0.5, 1},
        {218, 1},
        {-50, 0},
        {500, 1},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(bar.mousePointRate(makePoint(c.x, 10)), c.rate, 1e-6) << "x " << c.x;
    EXPECT_DOUBLE_EQ(bar.xOfRate(0.5f), b.width / 2 + u * 0.5);

    EXPECT_FLOAT_EQ(bar.leftTrimRate_(), 0.2f);
    EXPECT_FLOAT_EQ(bar.rightTrimRate_(), 0.8f);
    // Each trim is bounded by the other, so they can meet but never cross: 0.9 stops at the right
    // trim's 0.8, and below, 0.1 stops at the left trim's 0.3. The two second gap is the editor's
    // rule, not the bar's.
    bar.setLeftTrimRate_(0.9f);
    EXPECT_FLOAT_EQ(bar.leftTrimRate_(), 0.8f);
    bar.setLeftTrimRate_(0.3f);
    bar.setRightTrimRate_(0.1f);
    EXPECT_FLOAT_EQ(bar.rightTrimRate_(), 0.3f);
    // NaN needs its own handling, since comparisons with it are false and an ordinary clamp would
    // let it through to the drawing position.
    bar.setPlayRate_(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(bar.playRate_(), 0);

    // A bar no wider than its play head has no usable width: every point reads 0 or 1.
    AudioTrimEditView narrow(makeRect(0, 0, b.width, 52));
    EXPECT_EQ(narrow.mousePointRate(makePoint(b.width / 2, 10)), 0.0f);
    EXPECT_EQ(narrow.mousePointRate(makePoint(b.width, 10)), 1.0f);
}

TEST(AudioTrimEditView, MouseReportsWantedRatesAndMovesNothingItself)
{
    AudioTrimEditView bar(makeRect(0, 0, 218, 52));
    bar.show();
    // A height clear of the trim handles, so a press here moves the play head instead of taking
    // hold of a handle.
    const double top = bar.btnSize_().height + 10;

    // Without a delegate nothing moves.
    drag(&bar, makePoint(100, top), {makePoint(150, top)});
    drag(&bar, centre(bar.leftHandleRect()), {makePoint(180, 5)});
    drag(&bar, centre(bar.rightHandleRect()), {makePoint(10, 5)});
    EXPECT_FLOAT_EQ(bar.playRate_(), 0);
    EXPECT_FLOAT_EQ(bar.leftTrimRate_(), 0.2f);
    EXPECT_FLOAT_EQ(bar.rightTrimRate_(), 0.8f);
    EXPECT_EQ(bar.dragType_(), AudioTrimEditView::DragNone);

    RecordingBarDelegate d;
    bar.setDelegate(&d);
    // A press above the handles seeks at once; a press on a handle waits for the mouse to move.
    send(&bar, QEvent::MouseButtonPress, makePoint(bar.xOfRate(0.5f), top));
    // Checked before the release, which proves that the press alone caused the seek.
    ASSERT_EQ(d.calls.size(), 1u);
    EXPECT_EQ(d.calls[0].first, "seekPlay");
    EXPECT_NEAR(d.calls[0].second, 0.5, 1e-6);
    send(&bar, QEvent::MouseButtonRelease, makePoint(bar.xOfRate(0.5f), top));
    d.calls.clear();
    send(&bar, QEvent::MouseButtonPress, centre(bar.leftHandleRect()));
    EXPECT_TRUE(d.calls.empty());
    EXPECT_EQ(bar.dragType_(), AudioTrimEditView::DragLeftTrim);
    // Past the right handle: the right trim's rate, never more.
    send(&bar, QEvent::MouseMove, makePoint(210, 5));
    send(&bar, QEvent::MouseButtonRelease, makePoint(210, 5));
    // One call for the whole gesture: the move reports, the press and the release do not. x = 210
    // lies beyond the right trim, so the reported rate is cut to 0.8.
    ASSERT_EQ(d.calls.size(), 1u);
    EXPECT_EQ(d.calls[0].first, "setLeftTrim");
    EXPECT_FLOAT_EQ(d.calls[0].second, 0.8f);
    EXPECT_EQ(bar.dragType_(), AudioTrimEditView::DragNone);
    d.calls.clear();
    drag(&bar, centre(bar.rightHandleRect()), {makePoint(2, 5)});
    ASSERT_EQ(d.calls.size(), 1u);
    EXPECT_EQ(d.calls[0].first, "setRightTrim");
    // x = 2 reads as rate 0, which is raised to the left trim's 0.2.
    EXPECT_FLOAT_EQ(d.calls[0].second, 0.2f);
    // The bar still shows what it was given.
    EXPECT_FLOAT_EQ(bar.leftTrimRate_(), 0.2f);
    EXPECT_FLOAT_EQ(bar.rightTrimRate_(), 0.8f);
}

TEST_F(AudioEditTest, LoadingShowsTheItemAndWritesItBackUnderTheRules)
{
    // The fades are fractional on purpose of the check: the pop-up holds whole seconds, so 2.7
    // becomes entry 2 and 1.2 becomes entry 1. Rounding to the nearest would give 3 for the first.
    // The shortened values are written back to the item.
    auto item = itemFor(files().tenSeconds, 1.0f, 9.0f, 2.7f, 1.2f, 1.5f);
    editor.startAudioEditWithItem(item);
    EXPECT_FALSE(editor.view()->isHidden());
    EXPECT_NEAR(editor.audioLength(), 10.0, 0.05);
    EXPECT_EQ(editor.lblEditAudioName_()->text(), "ten.wav");
    EXPECT_EQ(editor.popFadeInTime_()->indexOfSelectedItem(), 2);
    EXPECT_EQ(editor.popFadeOutTime_()->indexOfSelectedItem(), 1);
    EXPECT_FLOAT_EQ(item->fadeInTime_(), 2.0f);
    EXPECT_FLOAT_EQ(item->fadeOutTime_(), 1.0f);
    EXPECT_FLOAT_EQ(item->volumeValue(), 1.5f);
    EXPECT_EQ(editor.editVolume_()->text(), "150%");
    EXPECT_NEAR(item->trimStart_(), 1.0, 1e-4);
    EXPECT_NEAR(item->trimEnd_(), 9.0, 1e-4);
    EXPECT_EQ(editor.lblLeftTrimTime_()->text(), "00:01");
    EXPECT_EQ(editor.lblRightTrimTime_()->text(), "00:09");
    EXPECT_EQ(editor.lblTrimAudiolength_()->text(), "00:08");
    EXPECT_EQ(editor.lblPlayTime_()->text(), "00:00/00:10");
    // The player follows the item's values.
    const AudioPlayControl* player = editor.audioPlayControl_();
    // The player counts in time base units, one time base to the second. The slack of 100 units
    // leaves room for float rounding in the trim.
    EXPECT_NEAR(double(player->trimLeft()), 1.0 * double(cx_default_time_base()), 100);
    EXPECT_NEAR(double(player->fadeIn()), 2.0 * double(cx_default_time_base()), 1);
    EXPECT_FLOAT_EQ(player->volume(), 1.5f);

    // A fade beyond the pop-up's last entry selects the last one; stored trims too close
    // together are pulled apart.
    auto far = itemFor(files().tenSeconds, 4.0f, 5.0f, 37.0f, -3.0f);
    editor.startAudioEditWithItem(far);
    EXPECT_EQ(editor.popFadeInTime_()->indexOfSelectedItem(), editor.popFadeInTime_()->numberOfItems() - 1);
    EXPECT_FLOAT_EQ(far->fadeInTime_(), float(AudioEditViewController::kMaximumFadeSeconds));
    EXPECT_FLOAT_EQ(far->fadeOutTime_(), 0);
    EXPECT_NEAR(far->trimStart_(), 3.0, 1e-4);
    EXPECT_NEAR(far->trimEnd_(), 5.0, 1e-4);
}

TEST_F(AudioEditTest, HandlesStopTwoSecondsApart)
{
    auto item = itemFor(files().tenSeconds, 1.0f, 8.0f);
    editor.startAudioEditWithItem(item);
    editor.view()->show();
    AudioTrimEditView* b = bar();

    // The left handle dragged far right stops 2 s before the right trim.
    drag(b, centre(b->leftHandleRect()), {makePoint(b->xOfRate(0.5f), 5), makePoint(b->xOfRate(0.79f), 5)});
    EXPECT_NEAR(item->trimStart_(), 6.0, 1e-4);
    EXPECT_NEAR(item->trimEnd_() - item->trimStart_(), 2.0, 1e-4);
    EXPECT_EQ(editor.lblLeftTrimTime_()->text(), "00:06");
    EXPECT_EQ(editor.lblTrimAudiolength_()->text(), "00:02");
    // Back to the left, then the right handle dragged far left stops 2 s after the left trim.
    drag(b, centre(b->leftHandleRect()), {makePoint(b->xOfRate(0.2f), 5)});
    EXPECT_NEAR(item->trimStart_(), 2.0, 1e-4);
    // The bar limits the wanted rate to the left trim's 0.2, which is 2 s; the editor then adds
    // the gap and arrives at 4 s.
    drag(b, centre(b->rightHandleRect()), {makePoint(0, 5)});
    EXPECT_NEAR(item->trimEnd_(), 4.0, 1e-4);
    EXPECT_NEAR(item->trimStart_(), 2.0, 1e-4);
    // Far past the ends: the file's start and end.
    drag(b, centre(b->rightHandleRect()), {makePoint(1000, 5)});
    drag(b, centre(b->leftHandleRect()), {makePoint(-1000, 5)});
    EXPECT_NEAR(item->trimStart_(), 0.0, 1e-6);
    EXPECT_NEAR(item->trimEnd_(), 10.0, 0.05);

    // The trim buttons take the play head's place.
    drag(b, makePoint(b->xOfRate(0.3f), 45), {});
    EXPECT_NEAR(b->playRate_(), 0.3, 1e-5);
    // The play head is at 0.3 of 10 s, so the left trim lands on 3 s, well clear of the right one
    // at 10 s. The right button then asks for the same 3 s and gets 3 + 2 = 5.
    editor.btnLeftTrim_()->click();
    EXPECT_NEAR(item->trimStart_(), 3.0, 0.01);
    editor.btnRightTrim_()->click(); // too close: 2 s after the left trim
    EXPECT_NEAR(item->trimEnd_(), 5.0, 0.01);
}

TEST_F(AudioEditTest, TypedVolumeIsClampedAndWritten)
{
    auto item = itemFor(files().tenSeconds, 1.0f, 9.0f);
    editor.startAudioEditWithItem(item);
    editor.view()->show();
    struct Case {
        QString typed, shown;
        double gain;
    };
    // Input is cut to a whole percent between 0 and 200, and text that is no number counts as 0.
    // "29" guards the way back from gain to text: 0.29 * 100 is slightly below 29 in double
    // arithmetic, so plain truncation would show 28%.
    const Case cases[] = {
        {"250", "200%", 2.0}, {"-5", "0%", 0.0},  {"29", "29%", 0.29},
        {"abc", "0%", 0.0},   {"0.5", "0%", 0.0}, {"75.9", "75%", 0.75},
    };
    for (const Case& c : cases) {
        editorstest::typeInto(editor.editVolume_(), c.typed);
        EXPECT_EQ(editor.editVolume_()->text(), c.shown) << c.typed.toStdString();
        EXPECT_NEAR(editor.sldVolume_()->doubleValue(), c.gain, 1e-9) << c.typed.toStdString();
        EXPECT_NEAR(item->volumeValue(), c.gain, 1e-6) << c.typed.toStdString();
    }
    // Only the text is shortened to a whole percent; the item keeps the slider's full 1.234.
    editor.sldVolume_()->moveByUser(1.234);
    EXPECT_EQ(editor.editVolume_()->text(), "123%");
    EXPECT_NEAR(item->volumeValue(), 1.234, 1e-6);

    // Entry numbers equal seconds, so entry 4 stands for a 4 s fade.
    editor.popFadeOutTime_()->pickByUser(4);
    EXPECT_FLOAT_EQ(item->fadeOutTime_(), 4.0f);
}

TEST_F(AudioEditTest, PreviewPlaysTheTrimmedPartAndRewinds)
{
    auto item = itemFor(files().fourSeconds, 1.0f, 3.0f);
    editor.startAudioEditWithItem(item);
    editor.view()->show();
    // Read back after loading, because the editor rewrites the trims and the comparisons below
    // need the exact float it uses.
    const float right = item->trimEnd_();
    // Drops the times reported while loading, so front() is the first one of the preview.
    editor.times.clear();
    editor.btnPreview_()->click();
    EXPECT_TRUE(editor.isPreview_());
    EXPECT_TRUE(editor.audioPlayControl_()->isPlay());
    EXPECT_EQ(editor.playButtonImageName(), "Pause.png");
    ASSERT_FALSE(editor.times.empty());
    // Preview begins 0.1 s after the left trim at 1 s. The report must already be there when
    // click() returns, as the test has not waited for anything yet.
    EXPECT_NEAR(editor.times.front(), 1.1, 0.02);

    // About 1.9 s of sound remain, from 1.1 to 3; the limit is far above that for slow machines.
    ASSERT_TRUE(testsupport::waitFor([&] { return !editor.isPreview_(); }, 8000));
    EXPECT_FALSE(editor.audioPlayControl_()->isPlay());
    EXPECT_EQ(editor.playButtonImageName(), "Play.png");
    // The report that ended it is the first at or past the right trim: one tick after it at
    // most (with room for a busy machine); then the seek back to the file's start.
    ASSERT_GE(editor.times.size(), 3u);
    EXPECT_FLOAT_EQ(editor.times.back(), 0);
    const float stopped = editor.times[editor.times.size() - 2];
    const float before = editor.times[editor.times.size() - 3];
    EXPECT_GE(stopped, right - 0.01f);
    EXPECT_LT(before, right);
    EXPECT_LT(stopped - right, 0.05 + 0.2);
    EXPECT_FLOAT_EQ(bar()->playRate_(), 0);
    EXPECT_NEAR(editor.audioPlayControl_()->playTime(), 0, 0.01);
    // The item is as it was.
    EXPECT_NEAR(item->trimStart_(), 1.0, 1e-4);
    EXPECT_NEAR(item->trimEnd_(), 3.0, 1e-4);
}

TEST_F(AudioEditTest, PlayPausesAndEndingTheEditStopsAndReportsOnce)
{
    auto item = itemFor(files().tenSeconds, 1.0f, 9.0f);
    editor.startAudioEditWithItem(item);
    editor.btnPlay_()->click();
    EXPECT_TRUE(editor.audioPlayControl_()->isPlay());
    EXPECT_FALSE(editor.isPreview_());
    EXPECT_EQ(editor.playButtonImageName(), "Pause.png");
    editor.btnPlay_()->click();
    EXPECT_FALSE(editor.audioPlayControl_()->isPlay());
    EXPECT_EQ(editor.playButtonImageName(), "Play.png");

    editor.btnPreview_()->click();
    ASSERT_TRUE(editor.audioPlayControl_()->isPlay());
    // Done only tells the delegate and leaves the editor open. The recording delegate does not
    // close it, so the test calls endAudioEdit itself.
    editor.btnDone_()->click();
    EXPECT_EQ(delegate.audioEdits, 1);
    EXPECT_EQ(delegate.changes, 0);
    // Called while the preview still plays: ending must stop it, rewind, hide the view, drop the
    // item and report one change.
    editor.endAudioEdit();
    EXPECT_TRUE(editor.view()->isHidden());
    EXPECT_EQ(delegate.changes, 1);
    EXPECT_FALSE(editor.audioPlayControl_()->isPlay());
    EXPECT_FALSE(editor.isPreview_());
    EXPECT_NEAR(editor.audioPlayControl_()->playTime(), 0, 0.01);
    EXPECT_EQ(editor.currentEditAudioItem_(), nullptr);
    editor.endAudioEdit(); // hidden: nothing
    EXPECT_EQ(delegate.changes, 1);
}

TEST_F(AudioEditTest, ShortAndUnopenableFilesKeepEveryValueFiniteAndInRange)
{
    // 1.2 s: the gap is the whole file, and neither trim leaves it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The pairs are trims too close together, both at zero, both past the end, and NaN. As 2 s do
    // not fit into 1.2 s, each must end as 0 and the file's length: 5 and 9, for example, may not
    // both settle at 1.2.
    for (const auto& [start, end] : std::vector<std::pair<float, float>>{{0.5f, 0.7f}, {0, 0}, {5, 9}, {nan, nan}}) {
        auto item = itemFor(files().short12, start, end);
        editor.startAudioEditWithItem(item);
        ASSERT_NEAR(editor.audioLength(), 1.2, 0.05);
        EXPECT_FLOAT_EQ(item->trimStart_(), 0) << start;
        EXPECT_NEAR(item->trimEnd_(), editor.audioLength(), 1e-5) << end;
    }
    auto item = itemFor(files().short12, 0, 1.2f);
    editor.startAudioEditWithItem(item);
    editor.view()->show();
    // These ask for about 0.84 s and 0.12 s, yet neither handle may move while the gap covers the
    // whole file.
    drag(bar(), centre(bar()->leftHandleRect()), {makePoint(bar()->xOfRate(0.7f), 5)});
    drag(bar(), centre(bar()->rightHandleRect()), {makePoint(bar()->xOfRate(0.1f), 5)});
    EXPECT_FLOAT_EQ(item->trimStart_(), 0);
    EXPECT_NEAR(item->trimEnd_(), editor.audioLength(), 1e-5);

    // A file that cannot be opened: the name, disabled controls, nothing written.
    auto broken = itemFor(files().broken, 3.0f, 7.0f, 2.5f, 1.5f, 0.7f);
    editor.startAudioEditWithItem(broken);
    EXPECT_EQ(editor.audioLength(), 0);
    EXPECT_EQ(editor.lblEditAudioName_()->text(), "broken.wav");
    EXPECT_FALSE(editor.btnPlay_()->isEnabled());
    EXPECT_FALSE(editor.btnPreview_()->isEnabled());
    EXPECT_FALSE(editor.sldVolume_()->isEnabled());
    EXPECT_FALSE(editor.popFadeInTime_()->isEnabled());
    EXPECT_FALSE(bar()->canBeEdit_());
    // Direct calls go past the disabled controls, so each method has to cope with a length of 0 by
    // itself. The last call also passes a length of 0, by which a play rate cannot be divided.
    editor.setLeftTrim(0.5f);
    editor.setRightTrim(0.1f);
    editor.seekPlay(0.5f);
    editor.previewAudio();
    editor.playTimeForAudio(3, 0);
    drag(bar(), centre(bar()->leftHandleRect()), {makePoint(100, 5)});
    EXPECT_FLOAT_EQ(broken->trimStart_(), 3.0f);
    EXPECT_FLOAT_EQ(broken->trimEnd_(), 7.0f);
    EXPECT_FLOAT_EQ(broken->fadeInTime_(), 2.5f);
    EXPECT_FLOAT_EQ(broken->fadeOutTime_(), 1.5f);
    EXPECT_FLOAT_EQ(broken->volumeValue(), 0.7f);
    EXPECT_FALSE(editor.isPreview_());
    // Stored trims of 3 and 7 s divided by a length of 0 would be infinite, and the bar would have
    // no place to draw its handles.
    EXPECT_TRUE(std::isfinite(bar()->leftTrimRate_()) && std::isfinite(bar()->rightTrimRate_())
                && std::isfinite(bar()->playRate_()));

    // An item deleted while it is edited is let go.
    auto gone = itemFor(files().tenSeconds, 1, 9);
    editor.startAudioEditWithItem(gone);
    // Drops the test's only owning pointer while the editor still has the item loaded. The next
    // setLeftTrim must notice that and not write to a dead object.
    gone.reset();
    editor.setLeftTrim(0.5f);
    EXPECT_EQ(editor.currentEditAudioItem_(), nullptr);
}

TEST(AudioEditScreenshot, TheEditorBesideAGeneratedPhoto)
{
    ASSERT_TRUE(files().ok);
    CXFFMovie::setUseNullAudioSink(true);
    QTemporaryDir temp;
    const QString photo = QDir(temp.path()).filePath("photo.png");
    // One frame is written under a plain file name; -update 1 tells ffmpeg's image writer not to
    // expect a numbered sequence.
    ASSERT_TRUE(testmedia::runFfmpegCached(
        {"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=1", "-frames:v", "1", "-update", "1", photo}));
    NormalDisplayView window; // the preview area with the panel area on its right
    window.setEnumContentType(0);
    window.setClDisplayColor(QColor(30, 30, 30));
    window.setFrame(makeRect(0, 0, 960, 360));
    auto* preview = new NormalDisplayView(&window);
    preview->setFrame(makeRect(8, 8, 608, 342));
    preview->setImgDisplayImage(QImage(photo));
    AudioEditViewController editor;
    window.addSubview(editor.view());
    // The preview ends at 8 + 608 = 616 and the panel spans 632 to 948, so the two do not overlap
    // and both fit in the width of 960.
    editor.view()->setFrame(makeRect(632, 52, 316, 256));
    window.show();
    auto item = itemFor(files().tenSeconds, 2.0f, 7.5f, 1.0f, 2.0f, 0.8f);
    editor.startAudioEditWithItem(item);
    // 0.4 of 10 s is 4 s, which puts the play head between the trims at 2 and 7.5 s, where head
    // and handles can be told apart in the picture.
    editor.seekPlay(0.4f);
    const QImage shot = window.snapshot();
    EXPECT_EQ(shot.size(), QSize(960, 360));
    EXPECT_TRUE(testsupport::saveScreenshot(shot, "audio-editor.png", temp.path()));
}
