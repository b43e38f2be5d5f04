/*
 * Checks the built-in menus of HalvernResource and the pictures and button frames that DVDMenu
 * makes from them. The resource tests only read the shared list, while the DVDMenu tests call
 * copy() before setTitles, so the shared menus stay without titles. The titles paint their
 * thumbnail in one flat colour, which lets a single pixel tell which title was drawn where. A menu
 * is drawn in two ways, as a picture of its own size from pictureAtTime and into the caller's
 * bitmap by drawImageAtTime, and at equal size the two must agree.
 */
#include "HalvernTestSupport.h"
#include "halvern/HalvernResource.h"
#include "halvern/HalvernTime.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

using halverntest::ColourTitle;

TEST(HalvernResource, EveryDesignComesInBothAspectsWithEqualNames)
{
    const auto& menus = HalvernResource::share().menus();
    // One set of names per aspect, indexed by aspectType(): 0 is 4:3 and 1 is 16:9. The assertion
    // in the loop keeps that index inside the array.
    QSet<QString> names[2];
    for (const auto& menu : menus) {
        ASSERT_TRUE(menu->aspectType() == 0 || menu->aspectType() == 1);
        names[menu->aspectType()].insert(menu->name());
        EXPECT_GT(menu->duration(), 0.5) << menu->name().toStdString();
        EXPECT_FALSE(menu->titleItems().empty()) << menu->name().toStdString();
        const Rect area = makeRect(0, 0, menu->menuSize().width, menu->menuSize().height);
        for (const auto& item : menu->titleItems())
            EXPECT_TRUE(containsRect(area, item.frame)) << menu->name().toStdString();
        const double ratio = menu->menuSize().width / menu->menuSize().height;
        EXPECT_NEAR(ratio, menu->aspectType() == 1 ? 16.0 / 9 : 4.0 / 3, 0.01);
    }
    // Sets drop duplicates, so this asks for four different names. With the equality below it
    // holds for both aspects.
    EXPECT_GE(names[0].size(), 4);
    EXPECT_EQ(names[0], names[1]);
}

TEST(HalvernResource, MusicIsAReadableSoundFileOrNone)
{
    int withMusic = 0, silent = 0;
    for (const auto& menu : HalvernResource::share().menus()) {
        const auto music = menu->music();
        if (!music) {
            ++silent;
            continue;
        }
        ++withMusic;
        QFile file(music->movie().path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << music->movie().path.toStdString();
        EXPECT_EQ(file.read(4), QByteArray("RIFF"));
        // 48 kHz, 16-bit stereo: the data covers the whole used range.
        const double seconds = static_cast<double>(file.size() - 44) / (48000 * 4);
        // At 48000 * 4 = 192,000 bytes a second after the first 44 bytes, a file of 384,044 bytes
        // lasts 2.0 s. The tolerance of 0.01 s is 1,920 bytes.
        EXPECT_NEAR(seconds, halvern::ticksToSeconds(music->movie().trimDuration()), 0.01);
        EXPECT_GT(music->movie().trimDuration(), halvern::secondsToTicks(0.5));
    }
    EXPECT_GT(withMusic, 0);
    EXPECT_GT(silent, 0) << "a silent built-in menu shows that a menu without music works";
}

TEST(DVDMenu, PictureShowsEachTitleInsideItsItemFrame)
{
    for (int aspect = 0; aspect < 2; ++aspect) {
        // The loop doesn't stop at a match, so the last menu of this aspect with at least two
        // items is used. The pointer stays null if there is none, which the assertion catches.
        std::shared_ptr<DVDMenu> menu;
        for (const auto& m : HalvernResource::share().menus())
            if (m->aspectType() == aspect && m->titleItems().size() >= 2)
                menu = m->copy();
        ASSERT_TRUE(menu);
        menu->setTitles({std::make_shared<ColourTitle>(QStringLiteral("Red"), QColor(255, 0, 0)),
                         std::make_shared<ColourTitle>(QStringLiteral("Blue"), QColor(0, 0, 255))});
        const QImage picture = menu->pictureAtTime(halvern::secondsToTicks(1));
        ASSERT_EQ(picture.size(), QSize(int(menu->menuSize().width), int(menu->menuSize().height)));
        // Finds the middle of an item's frame in image coordinates, well away from the edges where
        // colours could blend.
        const auto centre = [&](size_t i) {
            const QRectF r = toQRectF(menu->titleItems()[i].frame, menu->menuSize().height);
            return r.center().toPoint();
        };
        EXPECT_EQ(picture.pixelColor(centre(0)), QColor(255, 0, 0));
        EXPECT_EQ(picture.pixelColor(centre(1)), QColor(0, 0, 255));

        // Straight into an encoder-sized bitmap: the picture is stretched over it.
        QImage context(720, 480, QImage::Format_ARGB32_Premultiplied);
        // Starting from transparent means that an opaque pixel near the corner, checked below, can
        // only come from the menu's own drawing.
        context.fill(Qt::transparent);
        menu->drawImageAtTime(0, context);
        const QPoint c = centre(0);
        // Width and height are scaled separately because the stretch need not keep the aspect. In
        // a menu 1440 wide, x = 360 lands at 360 * 720 / 1440 = 180.
        const QPoint scaled(int(c.x() * 720 / menu->menuSize().width), int(c.y() * 480 / menu->menuSize().height));
        EXPECT_EQ(context.pixelColor(scaled), QColor(255, 0, 0));
        EXPECT_EQ(qAlpha(context.pixel(2, 2)), 255) << "the background covers the whole frame";
    }
}

TEST(DVDMenu, EachFrameDrawnIntoARecycledBitmapIsTheMenusPicture)
{
    // At the menu's own size the encoder's frames and the menu's picture are drawn alike, so
    // they match to the pixel, whatever the recycled bitmap held and after the titles change.
    for (const auto& design : HalvernResource::share().menus()) {
        auto menu = design->copy();
        const QSize size(int(menu->menuSize().width), int(menu->menuSize().height));
        QImage context(size, QImage::Format_ARGB32_Premultiplied);
        // No title below uses this green, so any of it left over shows up as a mismatch. The
        // bitmap isn't cleared between frames either, so later draws start from the frame before.
        context.fill(QColor(0, 200, 0));
        // The empty set follows a set with a title, so a thumbnail that stayed behind after its
        // title was removed would be noticed.
        const std::vector<std::vector<std::shared_ptr<HalvernTitle>>> titleSets = {
            {std::make_shared<ColourTitle>(QStringLiteral("One"), QColor(255, 0, 0))},
            {},
            {std::make_shared<ColourTitle>(QStringLiteral("One"), QColor(0, 0, 255)),
             std::make_shared<ColourTitle>(QStringLiteral("Two"), QColor(0, 255, 255))}};
        for (const auto& titles : titleSets) {
            menu->setTitles(titles);
            for (const double seconds : {0.0, 1.0}) {
                menu->drawImageAtTime(halvern::secondsToTicks(seconds), context);
                EXPECT_EQ(context, menu->pictureAtTime(halvern::secondsToTicks(seconds)))
                    << menu->name().toStdString() << " at " << seconds << " s";
            }
        }
    }
}

TEST(DVDMenu, ButtonFramesAreEvenAndOnlyForItemsWithATitle)
{
    auto menu = HalvernResource::share().menus().front()->copy();
    menu->setTitles({std::make_shared<ColourTitle>(QStringLiteral("Only"), Qt::red)});
    for (const QSize video : {QSize(720, 480), QSize(720, 576)}) {
        const auto frames = menu->buttonFrames(video);
        // One title gives one button, however many items the design has.
        ASSERT_EQ(frames.size(), 1u);
        const QRect r = frames.front();
        EXPECT_TRUE(QRect(QPoint(0, 0), video).contains(r));
        EXPECT_EQ(r.left() % 2, 0);
        EXPECT_EQ(r.top() % 2, 0);
        // QRect::bottom() is top + height - 1, so the edge below the last row is bottom() + 1.
        // With top 100 and height 50, bottom() is 149 and the edge 150 is even.
        EXPECT_EQ((r.bottom() + 1) % 2, 0);
        EXPECT_GT(r.width(), 50);
    }
}
