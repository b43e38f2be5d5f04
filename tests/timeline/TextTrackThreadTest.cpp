// The text overlay asks the track for the item under a time on the render thread while the main
// thread edits the track: the answers come from published snapshots, so nothing races (run it
// in the ThreadSanitizer tree) and an item the track drops stays usable by the reader.
#include "TextTrackTestSupport.h"

#include "model/Globals.h"
#include "model/items/TextLineItem.h"
#include "render/TemplateResources.h"
#include "render/TextPlayControl.h"
#include "render/TextRenderController.h"
#include "render/TextRenderer.h"

#include <atomic>
#include <thread>

using namespace texttest;

namespace {

// The overlay at a small export size, on the shipped templates.
class TextTrackThreadTest : public TextTrackTest {
protected:
    void SetUp() override
    {
        TextTrackTest::SetUp();
        m_size = g_exportSize();
        setG_exportSize(makeSize(160, 90));
        control.setTextTimeLineViewController(&track);
    }
    void TearDown() override
    {
        TextTrackTest::TearDown();
        setG_exportSize(m_size);
    }

    timelinetest::StoreScope store;
    TextPlayControl control{&store.store()};
    Size m_size;
};

} // namespace

TEST_F(TextTrackThreadTest, TheOverlayDrawsTheItemUnderTheTimeAtItsOwnTime)
{
    mainWnd.currentPointx = 104; // 10 s
    track.addTextHere();
    const auto item = track.model().aryTextItems().front();
    EXPECT_TRUE(control.getImageForTextAtTime(5).isNull());
    const CIImage shot = control.getImageForTextAtTime(13);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.extent(), CIRect(0, 0, 160, 90));
    EXPECT_EQ(control.currentTextLineItem(), item->textLineItem());
    // 3 s into a 15 s span.
    EXPECT_NEAR(control.textRenderController()->oTextRenderer()->valueForInputKey(QStringLiteral("Time")).toDouble(),
                0.2, 1e-4);
    EXPECT_TRUE(control.getImageForTextAtTime(26).isNull());
}

TEST_F(TextTrackThreadTest, TheRenderThreadReadsWhileTheMainThreadEdits)
{
    place({{4, 150}, {154, 150}});
    std::atomic<bool> stop{false};
    std::atomic<int> found{0};
    std::thread render([&] {
        while (!stop.load()) {
            for (float t = 0; t < 60; t += 0.5f) {
                const TextItemEntry entry = track.getTextItemForAtTime(t);
                if (entry.isNull())
                    continue;
                // What the overlay reads of the found caption.
                if (!entry.textLineItem->textContent().isEmpty() && entry.textLineItem->rendertDuration() >= 0
                    && entry.startTime_ <= t)
                    found.fetch_add(1);
            }
            // And the overlay itself, as the export draws it.
            (void)control.getImageForTextAtTime(12);
        }
    });
    for (int round = 0; round < 200; ++round) {
        track.addTextItemInPoint(float(4 + (round * 37) % 500), {});
        const auto& items = track.model().aryTextItems();
        items[std::size_t(round) % items.size()]->chooseTheItem();
        if (round % 3 == 0)
            track.deleteChosenItem();
        mainWnd.pixelForTime = [round](float t) { return 4 + t * (round % 2 ? 10.0f : 5.0f); };
        track.flushZoomValue();
        track.refreshTextItemTime();
        if (round % 50 == 49)
            track.clearAllData();
    }
    stop = true;
    render.join();
    EXPECT_GT(found.load(), 0);
}
