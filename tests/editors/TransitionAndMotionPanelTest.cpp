/*
 * Checks the transition, photo motion and text motion panels by working their controls and reading
 * the items before and after the edit ends. Durations stay in the panel until endEditting or a
 * motion preview writes them, whereas applying one duration to all transitions also changes items
 * that are not being edited. Choosing a text motion is reported to the delegate by name. The
 * allowed ranges depend on the item's maximum and on the current duration, so tests that need a
 * particular maximum set it before they start the edit.
 */
#include "EditorsTestSupport.h"

#include "appkit/AlertPanel.h"
#include "appkit/PopUpButton.h"
#include "editors/PhotoMotionViewController.h"
#include "editors/TextMotionViewController.h"
#include "editors/TransitionViewController.h"
#include "model/items/PhotoLineItemImage.h"
#include "model/items/PhotoLineItemText.h"
#include "model/items/PhotoLineItemVideo.h"
#include "model/items/SlideLineItem.h"
#include "render/gallery/SinglePreviewController.h"

#include <QCheckBox>
#include <gtest/gtest.h>

using namespace editorstest;

namespace {

// Only the first item is edited. The second photo and the slide segment are there to show whether
// a change reaches items the panel does not hold.
class TransitionPanelTest : public ::testing::Test, protected InspectorFixture {
protected:
    void SetUp() override
    {
        show();
        // A common start value of 2 makes any later change visible in durations().
        for (auto* item : {first.get(), second.get()})
            item->oTransitionItem()->setDDuration(2);
        // One flag is off and the other on, so a test can tell whether applying a duration
        // disturbs them.
        second->oTransitionItem()->setBBeUsed(false);
        segment->oTransitionItem()->setDDuration(2);
        // Comes last because the panel loads the item's values when the edit starts.
        inspector.startEdittingPhotoLineItem(first);
    }
    TransitionViewController& panel() { return *inspector.vCtrlTransitionViewController(); }
    std::vector<double> durations() const
    {
        return {first->oTransitionItem()->dDuration(), second->oTransitionItem()->dDuration(),
                segment->oTransitionItem()->dDuration()};
    }
    std::shared_ptr<PhotoLineItemImage> first = makePhoto();
    std::shared_ptr<PhotoLineItemImage> second = makePhoto();
    std::shared_ptr<SlideLineItem> segment = std::make_shared<SlideLineItem>();
};

} // namespace

TEST_F(TransitionPanelTest, ApplyToAllAsksFirstAndCancelChangesNothing)
{
    AlertRecorder alerts;
    // The answer must be scripted before applyToAll asks, since no user is there to press a
    // button.
    alerts.scriptButton(QStringLiteral("Cancel"));
    // The 6 differs from the stored 2, so three unchanged values prove that cancelling also keeps
    // the slider's value out of the edited item.
    panel().sldDuration()->moveByUser(6);
    panel().applyToAll();
    // The checks below read the last alert, so the test stops here if none was recorded.
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().title, QStringLiteral("Do you want to apply the duration to all transitions?"));
    EXPECT_TRUE(alerts.last().message.isEmpty());
    EXPECT_EQ(alerts.last().buttons, (QStringList{"OK", "Cancel"}));
    EXPECT_EQ(durations(), (std::vector<double>{2, 2, 2}));
}

TEST_F(TransitionPanelTest, OkGivesEveryTransitionTheTypedDurationClampedAndKeepsUseFlags)
{
    AlertRecorder alerts;
    alerts.scriptButton(QStringLiteral("OK"));
    // Typed, not confirmed, above the slider's maximum.
    typeInto(panel().edtDuration(), QStringLiteral("99"), false);
    // The 99 has not been committed by the field, so applyToAll has to read the text and clamp it
    // itself.
    panel().applyToAll();
    const double maximum = panel().sldDuration()->maxValue();
    // Comparing doubles exactly is fine here, because the maximum is handed on unchanged and not
    // calculated again.
    EXPECT_EQ(durations(), (std::vector<double>{maximum, maximum, maximum}));
    EXPECT_EQ(panel().edtDuration()->stringValue(), ViewControllerCommon::stringFromValue(maximum, 1, "S"));
    EXPECT_TRUE(first->oTransitionItem()->bBeUsed());
    EXPECT_FALSE(second->oTransitionItem()->bBeUsed());
}

TEST_F(TransitionPanelTest, EndEdittingStoresDurationAndUseFlag)
{
    typeInto(panel().edtDuration(), QStringLiteral("4.5"));
    panel().btnUsingTransition()->setChecked(false);
    EXPECT_DOUBLE_EQ(first->oTransitionItem()->dDuration(), 2) << "written only when editing ends";
    inspector.endEditting();
    EXPECT_DOUBLE_EQ(first->oTransitionItem()->dDuration(), 4.5);
    EXPECT_FALSE(first->oTransitionItem()->bBeUsed());
    // No edit is open any more, so a second call must leave the stored values as they are.
    inspector.endEditting();
    EXPECT_DOUBLE_EQ(first->oTransitionItem()->dDuration(), 4.5);
}

TEST(TransitionObserversTest, ItemsThatWentAwayNoLongerObserve)
{
    // The centre is shared by the whole process, so the test compares against a starting count and
    // does not assume zero.
    const std::size_t before = NotificationCenter::defaultCenter().observerCount();
    {
        auto photo = makePhoto();
        auto segment = std::make_shared<SlideLineItem>();
        // Each item registers one observer when it is created, hence two more.
        EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(), before + 2);
    }
    // Leaving the block released the last references, so destroying the items must have removed
    // their registrations.
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(), before);
    // A registration that outlived its item would make this call into freed memory. Nothing is
    // checked afterwards; getting past the call is the result.
    NotificationCenter::defaultCenter().postNotification(kTransitionDurationApplyToAllNotification, nullptr,
                                                         {{kTransitionDurationKey, 1.0}});
}

namespace {

class MotionPanelTest : public ::testing::Test, protected InspectorFixture {
protected:
    void SetUp() override { show(); }
    PhotoMotionViewController& panel() { return *inspector.vCtrlPhotoMotionViewController(); }
};

} // namespace

TEST_F(MotionPanelTest, ClipMotionEndsWithinFiveSecondsPhotoMotionAtTheDuration)
{
    auto clip = makeClip();
    // The maximum of 120 is far above the 10 set below, so the 5 seen at the motion's end cannot
    // come from it.
    clip->oMotionItem()->setDMaxDuration(120);
    inspector.startEdittingPhotoLineItem(clip);
    panel().sldDuration()->moveByUser(10);
    // The end of a clip's motion is limited to the smaller of its duration and 5 seconds: a
    // duration of 10 gives 5, and the later 3 gives 3.
    EXPECT_DOUBLE_EQ(panel().sldMotionEndAt()->maxValue(), 5);
    EXPECT_DOUBLE_EQ(panel().sldMotionEndAt()->doubleValue(), 5);
    EXPECT_EQ(panel().edtMotionEndAt()->stringValue(), QStringLiteral("5.0S"));
    panel().sldDuration()->moveByUser(3);
    EXPECT_DOUBLE_EQ(panel().sldMotionEndAt()->maxValue(), 3);
    EXPECT_EQ(panel().edtMotionEndAt()->stringValue(), QStringLiteral("3.0S"));
    inspector.endEditting();

    auto photo = makePhoto();
    photo->oMotionItem()->setDMaxDuration(20);
    inspector.startEdittingPhotoLineItem(photo);
    panel().sldDuration()->moveByUser(8);
    // A photo has no limit of 5 seconds, so the end follows the duration up to 8.
    EXPECT_DOUBLE_EQ(panel().sldMotionEndAt()->maxValue(), 8);
    EXPECT_DOUBLE_EQ(panel().sldMotionEndAt()->doubleValue(), 8);
}

TEST_F(MotionPanelTest, TypedDurationIsClampedToTheMaximumAndWrittenAtTheEnd)
{
    auto photo = makePhoto();
    photo->oMotionItem()->setDMaxDuration(20);
    inspector.startEdittingPhotoLineItem(photo);
    // The 30 is cut to the item's maximum of 20, and the motion's end moves along with it.
    typeInto(panel().edtDuraion(), QStringLiteral("30"));
    EXPECT_EQ(panel().edtDuraion()->stringValue(), QStringLiteral("20.0S"));
    EXPECT_EQ(panel().edtMotionEndAt()->stringValue(), QStringLiteral("20.0S"));
    typeInto(panel().edtFadeInDuration(), QStringLiteral("50"));
    EXPECT_EQ(panel().edtFadeInDuration()->stringValue(), QStringLiteral("50.0S")) << "fades have no range";
    typeInto(panel().edtFadeOutDuration(), QStringLiteral("oops"));
    // The test does not assume what the field shows after unreadable input. It keeps the text and
    // later compares it with the stored value in the same format.
    const QString fadeOut = panel().edtFadeOutDuration()->stringValue();
    EXPECT_NE(fadeOut, QStringLiteral("oops"));

    inspector.endEditting();
    const MotionItem& motion = *photo->oMotionItem();
    EXPECT_DOUBLE_EQ(motion.dUIDuration(), 20);
    EXPECT_DOUBLE_EQ(motion.dUIMotionEndAt(), 20);
    // The item holds a fade twice: the value as typed, here 50, and the committed one, which is
    // cut to the motion's length of 20.
    EXPECT_DOUBLE_EQ(motion.dUIFadeInDuration(), 50);
    EXPECT_DOUBLE_EQ(motion.dFadeInDuration(), 20) << "the committed fade-in stays within the motion";
    EXPECT_DOUBLE_EQ(motion.dFadeOutDuration(), 0);
    EXPECT_EQ(ViewControllerCommon::stringFromValue(motion.dUIFadeOutDuration(), 1, "S"), fadeOut);
}

TEST_F(MotionPanelTest, PreviewWritesAndKeepsEditingCustomShowsTheCustomEntry)
{
    auto photo = makePhoto();
    photo->oMotionItem()->setDMaxDuration(20);
    inspector.startEdittingPhotoLineItem(photo);
    panel().sldDuration()->moveByUser(9);
    // The preview needs the current values in the item, so the 9 is written here without ending
    // the edit.
    inspector.previewMotionInMotionCrop();
    EXPECT_DOUBLE_EQ(photo->oMotionItem()->dDuration(), 9);
    EXPECT_TRUE(panel().isEditing());

    inspector.becomeCustomMotion();
    EXPECT_EQ(photo->oMotionItem()->strMotionName(), QStringLiteral("Custom.qtz"));
    auto* popUp = panel().vCtrlSinglePreviewController()->ppBtnQuartzItems();
    // Without a selection the index would be -1, and the lookup below would have no entry to read.
    ASSERT_GE(popUp->currentIndex(), 0);
    EXPECT_EQ(popUp->itemText(popUp->currentIndex()), QStringLiteral("Custom"));
}

namespace {

class TextMotionPanelTest : public ::testing::Test, protected InspectorFixture {
protected:
    void SetUp() override { show(); }
    TextMotionViewController& panel() { return *inspector.vCtrlTextMotionViewController(); }
    // Returns the titles in menu order, so one comparison covers the number, the names and the
    // order of the entries.
    QStringList entries()
    {
        QStringList out;
        for (int i = 0; i < panel().ppBtnMotionType()->numberOfItems(); ++i)
            out << panel().ppBtnMotionType()->itemTitleAtIndex(i);
        return out;
    }
};

} // namespace

TEST_F(TextMotionPanelTest, PresetChoicesAndTheCustomEntry)
{
    auto slide = makeTextSlide();
    // This name matches neither preset, so the menu gets a third entry, which is selected as index
    // 2.
    slide->oMotionItem()->setStrMotionName(QStringLiteral("Custom.qtz"));
    inspector.startEdittingPhotoLineItem(slide);
    EXPECT_EQ(entries(), (QStringList{"UpToDown", "DownToUp", "Custom"}));
    EXPECT_EQ(panel().iMotionIndex(), 2);

    // Choosing a preset removes the extra entry and reports the new name. Picking the same entry
    // again leaves the log at one call.
    panel().ppBtnMotionType()->pickByUser(1);
    EXPECT_EQ(entries(), (QStringList{"UpToDown", "DownToUp"}));
    EXPECT_EQ(delegate.log.calls(), QStringList{"updateTextMotionName(DownToUp)"});
    panel().ppBtnMotionType()->pickByUser(1);
    EXPECT_EQ(delegate.log.calls().size(), 1) << "the entry in force sends nothing";

    // A preset slide right after a custom one keeps the entry until another is chosen.
    inspector.endEditting();
    // Makes the slide a preset one while no edit is open, so the panel learns of it only at the
    // next start.
    slide->makeMotionDownToUp();
    auto custom = makeTextSlide();
    custom->oMotionItem()->setStrMotionName(QStringLiteral("Anything"));
    inspector.startEdittingPhotoLineItem(custom);
    inspector.endEditting();
    inspector.startEdittingPhotoLineItem(slide);
    EXPECT_EQ(entries(), (QStringList{"UpToDown", "DownToUp", "Custom"}));
    // The slide's own motion is selected at index 1 even though the custom entry left by the
    // previous slide is still in the menu.
    EXPECT_EQ(panel().iMotionIndex(), 1);
}

TEST_F(TextMotionPanelTest, DurationMovesTheEndAndTheRecordIsCommittedAtTheEnd)
{
    auto slide = makeTextSlide();
    slide->makeMotionUpToDown();
    inspector.startEdittingPhotoLineItem(slide);
    panel().sldDuration()->moveByUser(8);
    EXPECT_DOUBLE_EQ(panel().sldMotionEndAt()->maxValue(), 8);
    EXPECT_EQ(panel().edtMotionEndAt()->stringValue(), QStringLiteral("8.0S"));
    typeInto(panel().edtDuraion(), QStringLiteral("45"));
    // The maximum of 20 is the one the slide has from the start, as this test sets none.
    EXPECT_EQ(panel().edtDuraion()->stringValue(), QStringLiteral("20.0S"));
    typeInto(panel().edtFadeInDuration(), QStringLiteral("30"));
    inspector.endEditting();
    // The reference is used again after the next edit, which relies on the slide keeping the same
    // motion object throughout.
    const MotionItem& motion = *slide->oMotionItem();
    EXPECT_DOUBLE_EQ(motion.dUIDuration(), 20);
    EXPECT_DOUBLE_EQ(motion.dMotionEndAt(), 20);
    // The typed fade-in of 30 is longer than the motion, so the committed value is cut to 20.
    EXPECT_DOUBLE_EQ(motion.dFadeInDuration(), 20);

    inspector.startEdittingPhotoLineItem(slide);
    // The previous edit has ended, so a new one is opened to give the change to a custom motion an
    // item to work on.
    inspector.becomeCustomMotion();
    EXPECT_EQ(motion.strMotionName(), QStringLiteral("Custom.qtz"));
    EXPECT_EQ(panel().ppBtnMotionType()->titleOfSelectedItem(), QStringLiteral("Custom"));
}
