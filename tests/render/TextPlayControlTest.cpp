/*
 * Drives a TextPlayControl against a fake text track and checks which picture a time gives, how
 * often an item is set up, and that drawing goes on while another thread edits the track. A time
 * goes to the track, which answers with an item and its start, and the control draws that item at
 * its own time. The fixture sets the global export size to 320x180 and puts the old one back
 * afterwards.
 */
#include "FrameRenderFixtures.h"

#include "model/Globals.h"
#include "model/items/TemplateItem.h"
#include "model/items/TextItem.h"
#include "model/items/TextLineItem.h"
#include "render/TextPlayControl.h"
#include "render/TextRenderController.h"
#include "render/TextRenderer.h"

#include <gtest/gtest.h>
#include <atomic>
#include <mutex>
#include <thread>

using namespace rendertest;

namespace {

// A text track of items laid end to end; the first whose span holds the time answers.
class FakeTextTrack : public TextTrackSource {
public:
    void add(std::shared_ptr<TextLineItem> item, float start)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_items.push_back({std::move(item), start});
    }
    void removeAll()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_items.clear();
    }
    // Both ends of a span count, so where two items touch the one added first answers. NaN fails
    // both comparisons and ends in the empty entry. The entry is returned as a copy, so it never
    // points into the vector that removeAll() clears.
    TextItemEntry getTextItemForAtTime(float t) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const TextItemEntry& e : m_items)
            if (e.startTime_ <= t && t <= e.startTime_ + float(e.textLineItem->rendertDuration()))
                return e;
        return {};
    }

private:
    std::mutex m_mutex;
    std::vector<TextItemEntry> m_items;
};

std::shared_ptr<TextLineItem> textItem(double duration)
{
    auto item = TextLineItem::itemWithText(QStringLiteral("Caption"));
    item->oTemplateItem()->setStrTemplateName(kText);
    item->oTemplateItem()->setDDuration(duration);
    return item;
}

class TextPlayControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_size = g_exportSize();
        setG_exportSize(makeSize(320, 180));
        control.setTextTimeLineViewController(&track);
    }
    void TearDown() override { setG_exportSize(m_size); }
    // Reads the input left by the last picture drawn, so a picture must have been drawn first for
    // the renderer to exist.
    double templateTime() const
    {
        return control.textRenderController()->oTextRenderer()->valueForInputKey(QStringLiteral("Time")).toDouble();
    }

    TemplateTree tree;
    FakeTextTrack track;
    // Declared after the tree and the track, so it is destroyed before them and its pointers to
    // them stay valid.
    TextPlayControl control{&tree.store()};
    Size m_size;
};

TEST_F(TextPlayControlTest, PictureOfTheItemUnderTheTime)
{
    auto item = textItem(4);
    track.add(item, 10);
    EXPECT_TRUE(control.getImageForTextAtTime(5).isNull());
    const CIImage shot = control.getImageForTextAtTime(11);
    ASSERT_FALSE(shot.isNull());
    // At the export size, at the item's own time.
    EXPECT_EQ(shot.extent(), CIRect(0, 0, 320, 180));
    // The item starts at 10 and lasts 4 s, so time 11 is 1 s into it: 1 / 4 = 0.25.
    EXPECT_DOUBLE_EQ(templateTime(), 0.25);
    EXPECT_TRUE(control.getImageForTextAtTime(20).isNull());
    EXPECT_TRUE(control.getImageForTextAtTime(std::numeric_limits<float>::quiet_NaN()).isNull());

    TextPlayControl unbound{&tree.store()};
    EXPECT_TRUE(unbound.getImageForTextAtTime(11).isNull());
}

TEST_F(TextPlayControlTest, SetsUpOncePerItemAndAgainAfterClearPlay)
{
    auto first = textItem(2), second = textItem(2);
    track.add(first, 0);
    // The spans are 0 to 2 and 2.5 to 4.5, so each group of three times below stays inside one
    // item.
    track.add(second, 2.5f);
    for (float t : {0.5f, 1.0f, 1.9f})
        control.getImageForTextAtTime(t);
    EXPECT_EQ(control.setupCount(), 1);
    for (float t : {2.6f, 3.0f, 4.4f})
        control.getImageForTextAtTime(t);
    EXPECT_EQ(control.setupCount(), 2);
    EXPECT_EQ(control.currentTextLineItem(), second);

    // An edit shows at once after clearPlay().
    second->oTextItem()->setStrContent(QStringLiteral("Edited"));
    control.getImageForTextAtTime(3);
    // The item is still the current one, so its edited text causes no new set-up until clearPlay()
    // forgets it.
    EXPECT_EQ(control.setupCount(), 2);
    control.clearPlay();
    EXPECT_FALSE(control.currentTextLineItem());
    control.getImageForTextAtTime(3);
    EXPECT_EQ(control.setupCount(), 3);
    EXPECT_EQ(control.textRenderController()->oTextRenderer()->valueForInputKey(QStringLiteral("Content")).toString(),
              QStringLiteral("Edited"));
}

TEST_F(TextPlayControlTest, ItemDroppedByTheTrackStaysValidWhileRendered)
{
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    track.add(textItem(4), 0);
    // An export frame loop on another thread while the main thread edits the track.
    std::thread render([&] {
        for (int i = 0; !stop.load(); ++i) {
            // Sweeps 0 to 3.9 s, inside the 4 s item.
            control.getImageForTextAtTime(float(i % 40) / 10);
            frames.fetch_add(1);
        }
    });
    for (int i = 0; i < 30; ++i) {
        // The track lets go of the item before the control does, perhaps in the middle of a frame.
        track.removeAll();
        control.clearPlay();
        track.add(textItem(4), 0);
        std::this_thread::yield();
    }
    // The thirty edits can be over before the thread has drawn much, so this waits for ten frames
    // before stopping it.
    while (frames.load() < 10)
        std::this_thread::yield();
    stop = true;
    render.join();
    EXPECT_GE(frames.load(), 10);
}

} // namespace
