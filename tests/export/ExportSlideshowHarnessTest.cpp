// The command-line harness: a folder of photos with music becomes a playable movie of the
// expected length; unreadable photos are skipped; nothing readable is an error.
#include "ExportFixtures.h"
#include "HarnessRunner.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef EXPORT_SLIDESHOW_PROGRAM

namespace {

HarnessRun runHarness(const QStringList& args)
{
    return ::runHarness(QStringLiteral(EXPORT_SLIDESHOW_PROGRAM), args, 120000);
}

QString photo(const QTemporaryDir& dir, const QString& name, QColor color)
{
    return harnessPhoto(dir, name, color, QSize(600, 400), QRect(100, 100, 200, 150));
}

} // namespace

TEST(ExportSlideshowHarnessTest, ExportsPhotosWithMusicAndSkipsUnreadableOnes)
{
    QTemporaryDir dir;
    const QString broken = dir.filePath("broken.jpg");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    const QString music = dir.filePath("music.wav");
    exportfixtures::writeToneWav(music, 44100, 1.2, 330, 0.5);
    const QString out = dir.filePath("show.mov");

    const HarnessRun r = runHarness({"--out", out, "--music", music, "--size", "320x180", "--fps", "30", "--kbps", "1000",
                              "--seconds-per-photo", "1", photo(dir, "a.jpg", Qt::red), broken,
                              photo(dir, "b.jpg", Qt::green), photo(dir, "c.jpg", Qt::blue)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("skipping " + broken)) << r.err.toStdString();
    const QStringList lines = r.out.trimmed().split('\n');
    EXPECT_TRUE(QRegularExpression(R"(^frames=90 seconds=[0-9.]+ fps=[0-9.]+$)").match(lines.last()).hasMatch())
        << r.out.toStdString();

    const auto p = exportfixtures::probe(out);
    ASSERT_TRUE(p.opened);
    EXPECT_EQ(p.videoCodec, "h264");
    EXPECT_EQ(p.width, 320);
    EXPECT_EQ(p.height, 180);
    EXPECT_EQ(p.videoFrames, 90);
    EXPECT_EQ(p.audioCodec, "aac");
    EXPECT_NEAR(p.audioSeconds(), 3.0, 0.1);
    // The 1.2 s music repeats over the whole show.
    EXPECT_GT(exportfixtures::rms(p.left, 44100, 0.2, 1.0), 0.2);
    EXPECT_GT(exportfixtures::rms(p.left, 44100, 1.4, 2.0), 0.2);
}

TEST(ExportSlideshowHarnessTest, FailsClearlyWhenNothingCanBeExported)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("none.mov");
    struct Case {
        const char* what;
        QStringList args;
        const char* message;
    } cases[] = {
        {"no readable photo", {"--out", out, dir.filePath("missing.jpg")}, "nothing to export"},
        {"no photo at all", {"--out", out}, "nothing to export"},
        {"no output", {dir.filePath("missing.jpg")}, "--out"},
        {"a bad size", {"--out", out, "--size", "12x", dir.filePath("missing.jpg")}, "--size"},
    };
    for (const Case& c : cases) {
        const HarnessRun r = runHarness(c.args);
        EXPECT_NE(r.exitCode, 0) << c.what;
        EXPECT_TRUE(r.err.contains(c.message)) << c.what << ": " << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(out)) << c.what;
    }
}

#endif
