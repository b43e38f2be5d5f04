/*
 * Checks what Halvern derives from its settings: the video size and time base from the format, and
 * the menu list from the current menu and the titles. The setters only prepare the input, so
 * updateDVDMenu() is called before menus() is read.
 */
#include "HalvernTestSupport.h"
#include "halvern/Halvern.h"
#include "halvern/HalvernResource.h"

#include <gtest/gtest.h>

using halverntest::ColourTitle;

TEST(HalvernProject, VideoSizeAndTimeBaseFollowTheTvFormat)
{
    struct Case {
        int format;
        Size size;
        Size timebase;
    };
    // The time base is the length of a frame in seconds, as a fraction: 1001/30000 is about 29.97
    // frames a second, 1/25 is 25.
    const Case cases[] = {
        {0, makeSize(720, 480), makeSize(1001, 30000)},
        {1, makeSize(720, 576), makeSize(1, 25)},
    };
    for (const Case& c : cases) {
        Halvern dvd;
        dvd.setFormat(c.format);
        EXPECT_EQ(dvd.dvdVideoSize(), c.size) << c.format;
        EXPECT_EQ(dvd.dvdVideoTimebase(), c.timebase) << c.format;
    }
}

TEST(HalvernProject, UpdateMenuLaysACopyOfTheCurrentMenuOutForTheTitles)
{
    const auto builtIn = HalvernResource::share().menus().front();
    ASSERT_GE(builtIn->titleItems().size(), 2u);
    auto first = std::make_shared<ColourTitle>(QStringLiteral("One"), Qt::red);
    auto second = std::make_shared<ColourTitle>(QStringLiteral("Two"), Qt::green);

    Halvern dvd;
    dvd.setCurrentMenu(builtIn);
    dvd.setTitles({first, second});
    dvd.updateDVDMenu();
    ASSERT_EQ(dvd.menus().size(), 1u);
    const auto& menu = dvd.menus().front();
    EXPECT_NE(menu, builtIn) << "the shared built-in menu must not carry a project's titles";
    EXPECT_EQ(menu->name(), builtIn->name());
    EXPECT_EQ(menu->titleItems()[0].jump, first);
    EXPECT_EQ(menu->titleItems()[1].jump, second);
    for (size_t i = 2; i < menu->titleItems().size(); ++i)
        EXPECT_EQ(menu->titleItems()[i].jump, nullptr);
    for (const auto& item : builtIn->titleItems())
        EXPECT_EQ(item.jump, nullptr);

    // Without a current menu the update must empty the list, not keep the menu built before.
    dvd.setCurrentMenu(nullptr);
    dvd.updateDVDMenu();
    EXPECT_TRUE(dvd.menus().empty());
}
