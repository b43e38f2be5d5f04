// The motion editor's preview: its span, its end, and a delegate that drops it at the end.
#include "PlayerFakes.h"

#include "support/TestSupport.h"
#include "support/fakes/FakeItemEditors.h"

#include "foundation/MonotonicClock.h"
#include "model/Globals.h"
#include "render/PreviewMotionControl.h"

#include <gtest/gtest.h>

using namespace playerfakes;

namespace {

// The preview is declared last so that it is destroyed first, while the log and the editor it
// reaches through plain pointers still exist.
struct PreviewMotionControlTest : ::testing::Test {
    fakes::CallLog log;
    fakes::FakeMotionEditor editor;
    std::unique_ptr<PreviewMotionControl> preview;
    void SetUp() override
    {
        // The preview passes this global size on to the renderer, hence the 1280x720 in the
        // expected calls.
        setG_exportSize(makeSize(1280, 720));
        preview = std::make_unique<PreviewMotionControl>(std::make_unique<FakeSlideRendering>(&log));
        preview->setDelegate(&editor);
    }
};

TEST_F(PreviewMotionControlTest, PlaysFromTheTransitionsEndToJustBeforeTheSlidesEnd)
{
    preview->setPlayData(makeSlide(1, 5));
    EXPECT_EQ(log.calls(),
              (QStringList{"slide.setupWith(6, 1280x720, 0)", "slide.setupTransitionBackground(nil, nil)"}));
    EXPECT_FLOAT_EQ(preview->playStartTime(), 1.0f);
    EXPECT_FLOAT_EQ(preview->playEndTime(), 6.0f);

    // Playing starts at clock time 20, so each step sets the clock to 20 plus its elapsed time and
    // ticks by hand.
    MonotonicClockOverride clock(20);
    preview->play();
    log.clear();
    struct Step {
        double elapsed;
        bool ends;
    };
    // Playback starts at 1 s, so 2.5 s elapsed shows the picture for 3.5. The end comes 0.1 s
    // before the slide's 6 s: 4.85 still draws 5.85, while 4.9 ends playback without a snapshot.
    const Step steps[] = {{0, false}, {2.5, false}, {4.85, false}, {4.9, true}};
    for (const Step& s : steps) {
        clock.setSeconds(20 + s.elapsed);
        preview->playProcess();
        EXPECT_EQ(editor.log.count("previewTheMotionEnd"), s.ends ? 1 : 0) << "after " << s.elapsed << " s";
    }
    EXPECT_EQ(log.calls(), (QStringList{"slide.snapshot(1)", "slide.snapshot(3.5)", "slide.snapshot(5.85)"}));
    EXPECT_EQ(editor.images.size(), 3u);
    EXPECT_FALSE(preview->isPlaying());
}

TEST_F(PreviewMotionControlTest, WithoutTransitionItStartsAtTheFirstMotionPicture)
{
    preview->setPlayData(makeSlide(0, 4));
    EXPECT_FLOAT_EQ(preview->playStartTime(), 0.0f);
    EXPECT_FLOAT_EQ(preview->playEndTime(), 4.0f);
}

TEST_F(PreviewMotionControlTest, NoSlideChangesNothing)
{
    preview->setPlayData(makeSlide(1, 5));
    log.clear();
    preview->setPlayData(nullptr);
    // A null slide neither clears the renderer nor sets it up, and the earlier span stays.
    EXPECT_TRUE(log.calls().isEmpty());
    EXPECT_FLOAT_EQ(preview->playEndTime(), 6.0f);
}

// The editor drops its preview when told that it ended, inside the preview's own tick.
class DroppingEditor : public fakes::FakeMotionEditor {
public:
    std::unique_ptr<PreviewMotionControl>* owner = nullptr;
    void previewTheMotionEnd() override
    {
        // Recorded first, because the reset destroys the preview that is making this call.
        FakeMotionEditor::previewTheMotionEnd();
        owner->reset();
    }
};

TEST_F(PreviewMotionControlTest, EditorMayDropThePreviewAtItsEnd)
{
    DroppingEditor dropping;
    dropping.owner = &preview;
    preview->setDelegate(&dropping);
    preview->setPlayData(makeSlide(0, 0.15)); // ends at once: 0.15 - 0.1
    preview->play();
    // No clock override here: the preview's own ticks must reach the end while waitFor waits, at
    // most 3000 ms.
    ASSERT_TRUE(testsupport::waitFor([&] { return preview == nullptr; }, 3000));
    EXPECT_EQ(dropping.log.count("previewTheMotionEnd"), 1);
}

} // namespace
