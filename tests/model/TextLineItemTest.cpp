// Text-track items.
#include "ModelTestSupport.h"

#include "model/items/TextLineItem.h"

#include <gtest/gtest.h>

using namespace modeltest;

// Checks the values of a new item, then which templates it accepts and what applying one changes.
TEST(TextLineItem, NewItemAndTemplates)
{
    auto item = std::make_shared<TextLineItem>();
    EXPECT_EQ(item->textContent(), "Text Here");
    EXPECT_EQ(item->oTextItem()->strFontName(), "Lucida Grande");
    EXPECT_EQ(item->oTextItem()->dFontSize(), 60);
    EXPECT_EQ(item->oTextItem()->clFontColor(), QColor(Qt::white));
    EXPECT_TRUE(item->templateName().isNull());
    EXPECT_EQ(item->rendertDuration(), 6);
    EXPECT_EQ(item->dPositionX(), 0.5);
    EXPECT_EQ(item->dPositionY(), 0.5);

    // An explicit empty text stays empty and is not replaced by the default "Text Here"; the font
    // settings are still the defaults.
    auto empty = TextLineItem::itemWithText("");
    EXPECT_TRUE(empty->textContent().isEmpty());
    EXPECT_EQ(empty->oTextItem()->dFontSize(), 60);

    for (const char* type : {"QuartzType_Subtitle", "QuartzType_Motion", "QuartzType_Transition", ""})
        EXPECT_FALSE(item->canAcceptInfoDic({{"QuartzType", type}})) << type;
    EXPECT_TRUE(item->canAcceptInfoDic({{"QuartzType", "QuartzType_Text"}}));

    // Both values are moved away from their defaults first. Applying a template resets the move-in
    // time to 1 but keeps the item's own render duration.
    item->oTemplateItem()->setDMoveInDuration(2.5);
    item->setRenderDuration(11);
    item->updateTheInfoDic({{"QuartzType", "QuartzType_Text"}, {"QuartzName", "Typewriter.qtz"}});
    EXPECT_EQ(item->oTemplateItem()->dMoveInDuration(), 1);
    EXPECT_EQ(item->rendertDuration(), 11);
    EXPECT_EQ(item->textRenderInfoDic(),
              (QVariantMap{{"QuartzType", "QuartzType_Text"}, {"QuartzName", "Typewriter.qtz"}}));
}

TEST(TextLineItem, ArchiveRoundTripAndAbsentKeys)
{
    // The fields set here get values other than the defaults, so one that is lost in the archive
    // shows up as a default after decoding.
    auto item = TextLineItem::itemWithText("Title");
    item->setDPositionX(0.2);
    item->setDPositionY(0.9);
    item->oTextItem()->setClFontColor(Qt::yellow);
    item->oTemplateItem()->setStrTemplateName("Fly.qtz");
    item->setRenderDuration(4);
    auto back = roundTrip<TextLineItem>(item);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->textContent(), "Title");
    EXPECT_EQ(back->oTextItem()->clFontColor(), QColor(Qt::yellow));
    EXPECT_EQ(back->templateName(), "Fly.qtz");
    EXPECT_EQ(back->rendertDuration(), 4);
    EXPECT_EQ(back->dPositionX(), 0.2);
    EXPECT_EQ(back->dPositionY(), 0.9);

    // Without "SI_PositionX" the centre lies on the left edge; without its records the item
    // gets new default ones.
    auto foreign = decodeForeign<TextLineItem>("TextLineItem", {{"SI_PositionY", 0.5}});
    ASSERT_TRUE(foreign);
    // A new item starts at 0.5, so this 0 shows that a missing number decodes as zero and does not
    // keep the initial position. The text and the duration come from records, which are created
    // anew.
    EXPECT_EQ(foreign->dPositionX(), 0);
    EXPECT_EQ(foreign->dPositionY(), 0.5);
    EXPECT_EQ(foreign->textContent(), "Text Here");
    EXPECT_EQ(foreign->rendertDuration(), 6);
}
