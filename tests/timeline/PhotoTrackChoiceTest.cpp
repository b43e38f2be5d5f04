// The choice on the photo track and inside its slideshow entries, deleting what is chosen, and
// the one-photo rule of segments, through the track controller.
#include "TimelineTestSupport.h"

#include "foundation/NotificationCenter.h"
#include "model/items/SlideLineItem.h"
#include "support/fakes/FakeMainWnd.h"
#include "timeline/ChooseTimeLineItem.h"
#include "timeline/PhotoLineViewController.h"

#include <gtest/gtest.h>

using namespace timelinetest;

namespace {

class PhotoTrackChoiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        track.setDelegate(&mainWnd);
        counter = NotificationCenter::defaultCenter().addObserver(kChooseTimeLineItemViewDidChange, nullptr,
                                                                  [this](const Notification&) { ++posts; });
    }
    void TearDown() override { track.clearAllData(); }

    // Three single entries and a segment of three photos, in that order.
    void fill()
    {
        for (int i = 0; i < 3; ++i)
            singles.push_back(singleEntry(photoItem(3)));
        segment = segmentEntry({photoItem(3), photoItem(3), photoItem(3)}, 3);
        auto all = singles;
        all.push_back(segment);
        track.insertTemplateItems(all, -1);
        posts = 0;
    }
    std::vector<bool> chosenFlags() const
    {
        std::vector<bool> flags;
        for (const auto& e : track.model().aryTemplateItems())
            flags.push_back(e->isChoose_());
        return flags;
    }

    FolderScope folders;
    fakes::FakeMainWnd mainWnd;
    PhotoLineViewController track;
    NotificationToken counter;
    int posts = 0;
    std::vector<std::shared_ptr<PhotoTemplateModel>> singles;
    std::shared_ptr<PhotoTemplateModel> segment;
};

} // namespace

TEST_F(PhotoTrackChoiceTest, ChoiceTypesByWhatIsChosen)
{
    fill();
    singles[0]->chooseTheItem();
    EXPECT_EQ(mainWnd.lastChooseType, ChooseItemTypeSinglePhoto);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(track.getChoosePhotoTemplateData(), singles[0]->playData_());

    segment->chooseTheItem();
    EXPECT_EQ(mainWnd.lastChooseType, ChooseItemTypeSlideshow);
    EXPECT_FALSE(singles[0]->isChoose_()) << "the earlier choice dropped on the notice";

    segment->aryPhotoItems()[1]->chooseTheItem();
    EXPECT_EQ(mainWnd.lastChooseType, ChooseItemTypePhotoInSlideshow);
    EXPECT_FALSE(segment->isChoose_());
    EXPECT_EQ(track.getChoosePhotoItemViewData(), segment->aryPhotoItems()[1]->photoLineItem());
    EXPECT_TRUE(track.getChoosePhotoTemplateData().isNull());

    // Shift from the single entry across to the segment: several entries, -1.
    singles[2]->chooseTheItem();
    singles[2]->shiftChooseTheItem(); // on the only chosen entry: nothing changes
    EXPECT_EQ(mainWnd.lastChooseType, ChooseItemTypeSinglePhoto);
    segment->shiftChooseTheItem();
    EXPECT_EQ(mainWnd.lastChooseType, ChooseItemTypeNone);
    EXPECT_EQ(chosenFlags(), (std::vector<bool>{false, false, true, true}));
    EXPECT_FALSE(segment->aryPhotoItems()[1]->isChoose_());
}

TEST_F(PhotoTrackChoiceTest, ChoosingATilePostsOnceAndKeepsItsChoice)
{
    fill();
    const auto& tile = segment->aryPhotoItems()[0];
    tile->chooseTheItem();
    EXPECT_EQ(posts, 1);
    EXPECT_TRUE(tile->isChoose_());
    EXPECT_TRUE(tile->isObservingChoice());
    tile->chooseTheItem(); // already chosen: nothing
    EXPECT_EQ(posts, 1);

    // Cmd on a second tile joins it; Shift from the first chosen to the last tile takes the run.
    segment->aryPhotoItems()[2]->commandChooseTheItem();
    EXPECT_EQ(posts, 1) << "Cmd posts only when nothing of the container is chosen";
    EXPECT_EQ(segment->aryChoosePhotoItems().size(), 2u);
    EXPECT_EQ(mainWnd.lastChooseType, ChooseItemTypeNone);
    segment->aryPhotoItems()[2]->shiftChooseTheItem();
    EXPECT_EQ(segment->aryChoosePhotoItems().size(), 3u);
    for (const auto& t : segment->aryPhotoItems())
        EXPECT_TRUE(t->isChoose_());
}

TEST_F(PhotoTrackChoiceTest, CommandAndShiftRunsOverEntries)
{
    fill();
    singles[1]->commandChooseTheItem();
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(mainWnd.lastChooseType, ChooseItemTypeSinglePhoto);
    singles[1]->commandChooseTheItem();
    EXPECT_EQ(mainWnd.lastChooseType, ChooseItemTypeNone);
    EXPECT_FALSE(singles[1]->isChoose_());
    EXPECT_FALSE(singles[1]->isObservingChoice());

    // Shift from a first choice at position 3 back to position 1 takes 1..3, in position order.
    segment->chooseTheItem();
    singles[1]->shiftChooseTheItem();
    EXPECT_EQ(chosenFlags(), (std::vector<bool>{false, true, true, true}));
    const auto& chosen = track.model().aryChooseTemplateItems();
    ASSERT_EQ(chosen.size(), 3u);
    EXPECT_EQ(chosen[0], singles[1]);
    EXPECT_EQ(chosen[2], segment);

    // A plain click on one of several chosen entries keeps them all.
    singles[2]->chooseTheItem();
    EXPECT_EQ(track.model().aryChooseTemplateItems().size(), 3u);
    // The transition tiles mirror their entries.
    EXPECT_TRUE(segment->transitionViewItem()->isChoose_());
    EXPECT_FALSE(singles[0]->transitionViewItem()->isChoose_());
}

TEST_F(PhotoTrackChoiceTest, DeletingWhatIsChosen)
{
    fill();
    EXPECT_FALSE(track.deleteChosenItem()) << "nothing chosen";
    EXPECT_EQ(track.model().aryTemplateItems().size(), 4u);

    singles[0]->chooseTheItem();
    singles[2]->commandChooseTheItem();
    EXPECT_TRUE(track.deleteChosenItem());
    EXPECT_EQ(track.model().aryTemplateItems().size(), 2u);
    EXPECT_EQ(mainWnd.lastChooseType, ChooseItemTypeNone);
    EXPECT_EQ(track.viewForTemplate(singles[0].get()), nullptr) << "its view went with it";
    EXPECT_DOUBLE_EQ(singles[1]->frame().origin.x, 4);

    // Photos chosen inside the segment: only they go; the emptied segment leaves at the layout.
    segment->aryPhotoItems()[0]->chooseTheItem();
    segment->aryPhotoItems()[1]->commandChooseTheItem();
    EXPECT_TRUE(track.deleteChosenItem());
    ASSERT_EQ(segment->aryPhotoItems().size(), 1u);
    EXPECT_EQ(segment->slideLineItem()->photoCount(), 2u) << "a lone photo is held twice";
    segment->aryPhotoItems()[0]->chooseTheItem();
    EXPECT_TRUE(track.deleteChosenItem());
    ASSERT_EQ(track.model().aryTemplateItems().size(), 1u);
    EXPECT_EQ(track.model().aryTemplateItems().front(), singles[1]);
}

TEST_F(PhotoTrackChoiceTest, OnePhotoRuleKeepsThePhotoListInStep)
{
    auto a = photoItem(3), b = photoItem(3), c = photoItem(3);
    auto seg = segmentEntry({a}, 3);
    using List = SlideLineItem::PhotoList;
    EXPECT_TRUE(seg->slideOnlyOnePhoto_());
    EXPECT_EQ(seg->slideLineItem()->mtAryPhotoLineItems(), (List{a, a}));
    seg->insertPhotoItems({tileFor(b)}, 0);
    EXPECT_FALSE(seg->slideOnlyOnePhoto_());
    EXPECT_EQ(seg->slideLineItem()->mtAryPhotoLineItems(), (List{b, a}));
    seg->insertPhotoItems({tileFor(c)}, -1);
    EXPECT_EQ(seg->slideLineItem()->mtAryPhotoLineItems(), (List{b, a, c}));
    seg->clearPhotoViewFromView(seg->aryPhotoItems()[0]);
    seg->clearPhotoViewFromView(seg->aryPhotoItems()[1]);
    EXPECT_EQ(seg->slideLineItem()->mtAryPhotoLineItems(), (List{a, a}));
    EXPECT_TRUE(seg->slideOnlyOnePhoto_());

    // A segment left with one clip becomes that clip's single entry.
    FakeClips clips;
    auto clip = clipItem(writeClipFile(folders.inputPath("c.mov")));
    auto mixed = segmentEntry({photoItem(3), clip}, 3);
    mixed->clearPhotoViewFromView(mixed->aryPhotoItems()[0]);
    EXPECT_TRUE(mixed->isSinglePhotoTemplate_());
    EXPECT_TRUE(mixed->aryPhotoItems()[0]->isSinglePhoto_());
    EXPECT_EQ(mixed->playData_().photoLineItem, clip);
}

TEST_F(PhotoTrackChoiceTest, ClearingForgetsEntriesAndChoice)
{
    fill();
    segment->chooseTheItem();
    track.model().setDragRange(1, 2);
    track.clearAllData();
    EXPECT_TRUE(track.model().aryTemplateItems().empty());
    EXPECT_EQ(mainWnd.lastChooseType, ChooseItemTypeNone);
    EXPECT_EQ(track.model().startDragInNum_(), -1);
    EXPECT_FALSE(segment->isObservingChoice());
    EXPECT_TRUE(track.getPhotoTemplateForTime(1).isNull());
}

TEST_F(PhotoTrackChoiceTest, AFramesLookupsComeFromOneSnapshotAcrossAnEdit)
{
    auto first = singleEntry(photoItem(4));
    auto second = singleEntry(photoItem(3));
    track.insertTemplateItems({first, second}, -1);
    const PhotoTemplateEntry entry = track.getPhotoTemplateForTime(5);
    ASSERT_EQ(entry, second->playData_());
    // The first entry goes before the player asks for the local time and the entry before.
    first->chooseTheItem();
    ASSERT_TRUE(track.deleteChosenItem());
    EXPECT_FLOAT_EQ(track.getTimeForTemplateTime(5), 1.0f) << "the local time within the entry it was given";
    EXPECT_EQ(track.getPreTemplateItemForItem(entry), first->playData_());
    // The next frame sees the edit.
    EXPECT_TRUE(track.getPhotoTemplateForTime(5).isNull());
    EXPECT_EQ(track.getTimeForTemplateTime(5), 0.0f);
    EXPECT_EQ(track.getPhotoTemplateForTime(2), second->playData_());
}
