// The text overlay asks the track for the item under a time on the render thread while the main
// thread edits the track: the answers come from published snapshots, so nothing races (run it
// in the ThreadSanitizer tree) and an item the track drops stays usable by the reader.
#include "TextTrackTestSupport.h"

#include "model/items/TextLineItem.h"

#include <atomic>
#include <thread>

using namespace texttest;

namespace {
using TextTrackThreadTest = TextTrackTest;
} // namespace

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
