// The panels write the records on the main thread while the render thread reads them; run
// under ThreadSanitizer this shows any field written outside the records' locks.
#include "EditorsTestSupport.h"

#include "editors/FilterViewController.h"
#include "editors/MaskViewController.h"
#include "editors/NormalTextViewController.h"
#include "editors/PhotoMotionViewController.h"
#include "model/items/PhotoLineItemImage.h"
#include "model/items/TextLineItem.h"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

using namespace editorstest;

TEST(RecordSharingTest, PanelsWriteWhileAnotherThreadReads)
{
    InspectorFixture f;
    f.show();
    f.inspector.updateDisplaySize(makeSize(1280, 720));
    auto photo = makePhoto();
    auto text = std::make_shared<TextLineItem>();
    std::atomic<bool> done{false};
    std::atomic<bool> sane{true};
    // The lambda holds references to locals, so the thread must be joined before they go. Use no
    // ASSERT before the join: its early return would destroy a joinable thread and terminate the
    // program.
    std::thread reader([&] {
        while (!done.load()) {
            const FilterItem::Values v = photo->oFilterItem()->values();
            const MotionItem::Timing t = photo->oMotionItem()->timing();
            const QVariantMap mask = photo->oMaskItem()->makeInfoDictionary();
            const QVariantMap style = text->oTextItem()->makeInfoDictionary();
            if (!std::isfinite(v.contrast) || !std::isfinite(t.duration) || mask.isEmpty() || style.isEmpty())
                sane = false;
        }
    });
    // Each round edits the photo and then the text, so the reader meets writes to both records and
    // also the start and end of editing.
    for (int round = 0; round < 20; ++round) {
        f.inspector.startEdittingPhotoLineItem(photo);
        f.inspector.vCtrlFilterViewController()->sldContrast()->moveByUser(0.1 * round);
        typeInto(f.inspector.vCtrlMaskViewController()->edtMaskX(), QString::number(round * 10));
        f.inspector.vCtrlPhotoMotionViewController()->sldDuration()->moveByUser(1 + round % 10);
        f.inspector.endEditting();
        f.inspector.startEdittingTextLineItem(text);
        typeInto(f.inspector.vCtrlNormalTextViewController()->edtContent(), QString::number(round), false);
        f.inspector.endEditting();
    }
    done = true;
    // Joined before sane is read, so the reader's last pass counts too.
    reader.join();
    EXPECT_TRUE(sane.load());
    // The last round types 19 * 10 = 190, and the record keeps it as a fraction of the 1280 output
    // width set above.
    EXPECT_DOUBLE_EQ(photo->oMaskItem()->dX(), 190.0 / 1280);
}
