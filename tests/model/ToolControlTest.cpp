/*
 * Pins down the static helpers for labels, geometry, file names and pictures. Pure functions run
 * through tables of input and expected result, and most tables print the input when a row fails.
 * Helpers that look at the disk work on files made in a temporary folder, which goes away with the
 * test. The tests share no state and can run in any order.
 */
#include "model/ToolControl.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ToolControlTest, TimeLabels)
{
    struct Case {
        qint64 seconds;
        const char *forMin, *total;
    };
    // The first label drops whole hours, the second turns them into minutes. 3725 seconds are 1
    // hour, 2 minutes and 5 seconds, so they read "02:05" and "62:05". At 6000 seconds the minutes
    // grow to three digits.
    const Case cases[] = {
        {0, "00:00", "00:00"},    {59, "00:59", "00:59"},    {3600, "00:00", "60:00"},
        {3725, "02:05", "62:05"}, {6000, "40:00", "100:00"}, {61, "01:01", "01:01"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToolControl::getTimeStringForMin(c.seconds), c.forMin) << c.seconds;
        EXPECT_EQ(ToolControl::getTimeString(c.seconds), c.total) << c.seconds;
    }
    // Minutes are those within the hour, 02 and not 62. 7300 seconds are 2 hours, 1 minute and 40
    // seconds.
    EXPECT_EQ(ToolControl::getMinTimeString(3725), "02");
    EXPECT_EQ(ToolControl::getSecTimeString(3725), "05");
    EXPECT_EQ(ToolControl::getHourTimeString(7300), "02");
}

TEST(ToolControlTest, RulerLabels)
{
    // Below a minute the label is bare seconds; from 60 on it has minutes without padding and
    // seconds with two digits. Fractions are cut, not rounded: 59.9 stays "59s".
    const std::pair<float, const char*> cases[] = {
        {0, "0s"}, {5, "5s"}, {59.9f, "59s"}, {60, "1:00s"}, {65, "1:05s"}, {600, "10:00s"}, {3599, "59:59s"},
    };
    for (const auto& [seconds, label] : cases)
        EXPECT_EQ(ToolControl::getTimeStringForLineScale(seconds), label) << seconds;
}

TEST(ToolControlTest, RectangleFitting)
{
    // Fitting scales by the smaller factor and centres the result. Here 400 / 1600 = 0.25 gives
    // 400 by 225, with (300 - 225) / 2 = 37.5 above and below.
    EXPECT_TRUE(rectsClose(ToolControl::sizeMaxInSourceRect(makeRect(0, 0, 400, 300), makeSize(1600, 900)),
                           makeRect(0, 37.5, 400, 225)));
    // The source's origin counts: 10 + (400 - 150) / 2 = 135.
    EXPECT_TRUE(rectsClose(ToolControl::sizeMaxInSourceRect(makeRect(10, 0, 400, 300), makeSize(300, 600)),
                           makeRect(135, 0, 150, 300)));
    // A zero size has no proportions to scale by; the result is an empty rectangle at the centre.
    EXPECT_TRUE(rectsClose(ToolControl::sizeMaxInSourceRect(makeRect(0, 0, 400, 300), makeSize(0, 0)),
                           makeRect(200, 150, 0, 0)));
    EXPECT_EQ(ToolControl::sizeInMidSourceRect(makeRect(0, 0, 100, 50), makeSize(20, 10)), makeRect(40, 20, 20, 10));
    // This helper centres without scaling, so a larger size hangs over on both sides: (10 - 20) /
    // 2 = -5 and (10 - 30) / 2 = -10.
    EXPECT_EQ(ToolControl::sizeInMidSourceRect(makeRect(0, 0, 10, 10), makeSize(20, 30)), makeRect(-5, -10, 20, 30));
    // Filling takes the larger factor, 300 / 900, so the width of 533.33 overhangs by 66.67 on
    // each side. The expected values are rounded decimals, hence the tolerance.
    EXPECT_TRUE(rectsClose(ToolControl::sizeCenterFillSourceRect(makeRect(0, 0, 400, 300), makeSize(1600, 900)),
                           makeRect(-66.666666666666, 0, 533.333333333333, 300), 1e-6));
}

// Only the digits 0 to 9 pass; digits of other scripts, signs and spaces do not. An empty string
// passes, so a caller that needs at least one digit has to check for that itself.
TEST(ToolControlTest, IsAllNumber)
{
    const std::pair<QString, bool> cases[] = {
        {"0123", true},
        {"", true},
        {"12a", false},
        {" 12", false},
        {"-1", false},
        {QString::fromUtf8("\xd9\xa3\xd9\xa4"), false}, // Arabic-Indic digits
        {QString::fromUtf8("1\xef\xbc\x92"), false},    // a full-width digit
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ToolControl::isAllNumber(text), expected) << text.toStdString();
}

TEST(ToolControlTest, IsImageFromPathTellsPicturesFromClips)
{
    QTemporaryDir dir;
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::green);
    // All three files hold the same PNG data and differ only in name. The format is given
    // explicitly because Qt would otherwise choose it from the suffix.
    for (const char* name : {"photo.png", "photo.MOV", "photo.Mov"})
        ASSERT_TRUE(img.save(dir.filePath(name), "PNG"));
    QFile junk(dir.filePath("junk.Mov"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();

    EXPECT_TRUE(ToolControl::isImageFromPath(dir.filePath("photo.png")));
    EXPECT_FALSE(ToolControl::isImageFromPath(dir.filePath("photo.MOV"))); // by extension, not loaded
    EXPECT_TRUE(ToolControl::isImageFromPath(dir.filePath("photo.Mov")));  // mixed case goes to the loader
    EXPECT_FALSE(ToolControl::isImageFromPath(dir.filePath("junk.Mov")));
    EXPECT_FALSE(ToolControl::isImageFromPath(dir.filePath("missing.jpg")));
    for (const char* ext : {"mov", "mp4", "avi", "3gp", "m4v", "mpg", "f4v", "MP4", "F4V"})
        EXPECT_FALSE(ToolControl::isImageFromPath(dir.filePath(QString("x.") + ext))) << ext;
}

TEST(ToolControlTest, SequAryByFrameSortsStablyByIntegerValue)
{
    // 3.7 and 3.2 are both 3 as integers: they keep their first order.
    const QVariantList sorted = ToolControl::sequAryByFrame(QVariantList{3.7, 1, 3.2, 2});
    // The integer is only the sorting key; the values come back with their fractions.
    EXPECT_EQ(sorted, (QVariantList{1, 2, 3.7, 3.2}));
    EXPECT_EQ(ToolControl::sequAryByFrame(QList<int>{3, 1, 3, 2}), (QList<int>{1, 2, 3, 3}));
    EXPECT_TRUE(ToolControl::sequAryByFrame(QVariantList{}).isEmpty());
}

TEST(ToolControlTest, PathAndNameHelpers)
{
    QTemporaryDir dir;
    // A path that already ends in VIDEO_TS is returned as it is. Otherwise the folder is searched
    // for such a subfolder, and an empty string means there is none.
    EXPECT_EQ(ToolControl::isVIDEO_TS("/disc/VIDEO_TS"), "/disc/VIDEO_TS");
    EXPECT_TRUE(ToolControl::isVIDEO_TS(dir.path()).isEmpty());
    QDir(dir.path()).mkdir("VIDEO_TS");
    EXPECT_EQ(ToolControl::isVIDEO_TS(dir.path()), dir.path() + "/VIDEO_TS");

    EXPECT_EQ(ToolControl::isISO("/a/b.IsO"), "/a/b.IsO");
    EXPECT_TRUE(ToolControl::isISO("/a/b.dmg").isEmpty());
    // Unlike isISO(), this accepts .dmg as well as .iso, in either case, and the first match in
    // list order wins.
    EXPECT_EQ(ToolControl::getFirstImageFile({"/a.mov", "/b.DMG", "/c.iso"}), "/b.DMG");
    EXPECT_TRUE(ToolControl::isAvailable("My Movie"));
    for (const char* bad : {"a:b", "a/b", "a\\b"})
        EXPECT_FALSE(ToolControl::isAvailable(bad)) << bad;

    // This needs the VIDEO_TS folder made above, since QFile does not create folders.
    QFile f(dir.filePath("VIDEO_TS/file"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(2'500'000, 'x'));
    f.close();
    EXPECT_EQ(ToolControl::getFileSize(f.fileName()), 2'500'000);
    // The directory size is in whole megabytes with the fraction cut, and it includes files in
    // subfolders: 2,500,000 bytes give 2.
    EXPECT_EQ(ToolControl::getDirectorySize(dir.path()), 2);
    EXPECT_EQ(ToolControl::getFileSize(dir.filePath("missing")), 0);
}

TEST(ToolControlTest, CreateImageForImageLetterboxesOnBlack)
{
    QImage wide(40, 10, QImage::Format_RGB32);
    wide.fill(Qt::white);
    const QImage out = ToolControl::createImageForImage(wide, makeSize(40, 40));
    // The picture keeps its 40 by 10 shape and fills rows 15 to 24 of the square. Row 20 is inside
    // that band, row 2 in the black bar above it.
    ASSERT_EQ(out.size(), QSize(40, 40));
    EXPECT_EQ(out.pixelColor(20, 20), QColor(Qt::white));
    EXPECT_EQ(out.pixelColor(20, 2), QColor(Qt::black));
}
