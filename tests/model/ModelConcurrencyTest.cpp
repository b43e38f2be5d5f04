// The render thread reads items while the main thread edits them; run under ThreadSanitizer
// this must stay quiet.
#include "ModelTestSupport.h"

#include "foundation/NotificationCenter.h"
#include "model/items/FilterItem.h"
#include "model/items/PhotoLineItemImage.h"
#include "model/items/PhotoLineItemVideo.h"
#include "model/items/SlideLineItem.h"
#include "model/items/TextLineItem.h"

#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace modeltest;

// The two threads share the items with no lock of the test's own, so the items have to guard
// themselves. What the renderer reads is summed and thrown away; the only assertion is its number
// of passes, and a data race shows up through the sanitizer's report.
TEST(ModelConcurrency, EditingWhileTheRenderThreadReads)
{
    QTemporaryDir dir;
    const QString photo = writePicture(dir.filePath("p.png"), 64, 48);
    const QString clipPath = writeClipFile(dir.filePath("c.mov"));
    auto script = std::make_shared<FakeClipScript>();
    // Set up before the thread starts and destroyed after the join, so the clip factory is not
    // swapped while the renderer runs.
    FakeClipFactory factory(script);

    auto image = PhotoLineItem::itemWithSourceImagePath(photo, photo);
    auto clip = PhotoLineItem::itemWithVideoPath(clipPath);
    auto segment = std::make_shared<SlideLineItem>();
    segment->setMtAryPhotoLineItems({image, clip});
    auto text = std::make_shared<TextLineItem>();

    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    // The lambda holds references to the locals above, so the thread must be joined before they
    // go. An early return added before join(), such as a failing ASSERT, would destroy a joinable
    // std::thread, which calls std::terminate.
    std::thread renderer([&] {
        while (!stop.load()) {
            double sum = segment->renderDuration() + segment->slideshowMetaRatio();
            for (const auto& p : segment->mtAryPhotoLineItems()) {
                // The reading side writes as well: the flag is true on even passes and false on
                // odd ones.
                p->setBKeepStandardRatio(reads % 2 == 0);
                sum += p->renderDuration();
                const _MotionStatus_ start = p->oMotionStatusItem()->sMotionStatusStart();
                sum += usableZoomRatio(start.dZoomRatio) + p->oMotionItem()->timing().motionEndAt;
                sum += p->smallSlideshowCIImageAtTime(0.5).extent().width;
                sum += p->smallMotionCIImageAtTime(0.5).extent().height;
                sum += p->isMasked() ? 1 : 0;
            }
            sum += text->oTextItem()->strContent().size() + text->dPositionX();
            sum += segment->oSlideshowBGItem()->backgroundImageOfSize({8, 8}).extent().width;
            (void)sum;
            ++reads;
        }
    });

    // Makes at least 200 edits, then goes on until the renderer has finished 20 passes, so a slow
    // renderer still overlaps with them. The break after i = 100000 bounds the loop, and the final
    // expectation then reports the shortfall.
    for (int i = 0; i < 200 || reads.load() < 20; ++i) {
        image->oMotionStatusItem()->setSMotionStatusStart({0.01 * i, -0.01 * i, 1 + 0.001 * i});
        image->oMotionStatusItem()->setEnumRotationDegree(i % 4);
        image->oImageCropItem()->setDCenterXRatio(0.5 + 0.0001 * i);
        image->oFilterItem()->setDSaturation(1 + 0.01 * (i % 3));
        clip->oMotionItem()->setDUIDuration(3 + i % 5);
        clip->oMotionItem()->checkMotionInfo();
        clip->updateTheInfoDic({{"QuartzType", "QuartzType_Transition"}, {"QuartzName", "T.qtz"}, {"BestDuration", 1}});
        image->updateTheInfoDic({{"QuartzType", "QuartzType_Motion"}, {"QuartzName", "M.qtz"}, {"BestDuration", 4}});
        segment->oSlideshowItem()->setDDuration(2 + i % 3);
        segment->oSlideshowBGItem()->setEnumColorType(i % 3);
        segment->oSlideshowBGItem()->setClSingleColor(QColor::fromHsv(i % 360, 255, 255));
        text->oTextItem()->setStrContent(QString::number(i));
        text->setDPositionX(0.001 * i);
        NotificationCenter::defaultCenter().postNotification("TransitionDurationApplyToAll", nullptr,
                                                             {{"TransitionDuration", 0.5 + i % 4}});
        // Every tenth edit puts a third photo between the two and takes it out again, so the list
        // changes length while the renderer may be walking it.
        if (i % 10 == 0) {
            auto extra = PhotoLineItem::itemWithSourceImagePath(photo, photo);
            segment->insertPhotoLineItem(extra, 1);
            segment->removePhotoLineItem(extra);
        }
        if (i > 100000)
            break;
    }
    stop = true;
    renderer.join();
    EXPECT_GE(reads.load(), 20);
}
