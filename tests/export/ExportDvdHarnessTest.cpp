// The DVD harness: photos become an authored DVD folder and image of the expected length.
#include "DVDTestSupport.h"
#include "HarnessRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef EXPORT_DVD_PROGRAM

namespace {

HarnessRun runDvdHarness(const QStringList& args)
{
    // The program's path is a macro set by the build; without it the tests of this harness are not
    // compiled.
    return runHarness(QStringLiteral(EXPORT_DVD_PROGRAM), args, 180000);
}

QString dvdPhoto(const QTemporaryDir& dir, const QString& name, QColor color)
{
    return harnessPhoto(dir, name, color, QSize(640, 480), QRect(120, 100, 240, 160));
}

} // namespace

TEST(ExportDvdHarnessTest, AuthorsPhotosIntoAFolderAndAnImage)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("Trip"));
    // The harness doesn't create its output folder, so it must exist before the run.
    ASSERT_TRUE(QDir().mkpath(out));
    // Two photos of 1.25 s each should give a title of about 2.5 s.
    const HarnessRun r = runDvdHarness({QStringLiteral("--out"), out, QStringLiteral("--iso"), QStringLiteral("--menu"),
                                        QStringLiteral("1"), QStringLiteral("--wide"),
                                        QStringLiteral("--seconds-per-photo"), QStringLiteral("1.25"),
                                        dvdPhoto(dir, "a.jpg", Qt::red), dvdPhoto(dir, "b.jpg", Qt::blue)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Trimming removes the final line break, which would otherwise make the last entry empty.
    const QStringList lines = r.out.trimmed().split('\n');
    ASSERT_TRUE(lines.last().startsWith(QStringLiteral("title_seconds="))) << r.out.toStdString();
    // 14 is the length of "title_seconds=", so the number starts right after it.
    const double seconds = lines.last().mid(14).toDouble();
    EXPECT_NEAR(seconds, 2.5, 0.3);
    // Folder and image are both named after the output folder, and both must hold the same disc.
    for (const QString& disc : {out + QStringLiteral("/Trip.dvdmedia"), out + QStringLiteral("/Trip.iso")}) {
        const dvdtest::DiscInfo info = dvdtest::readDisc(disc);
        EXPECT_TRUE(info.opened) << disc.toStdString();
        EXPECT_EQ(info.titles, 1) << disc.toStdString();
        // Compared with the length the harness printed, not with the planned 2.5 s, so the report
        // and the disc have to agree.
        EXPECT_NEAR(info.firstTitleSeconds, seconds, 0.2) << disc.toStdString();
        EXPECT_TRUE(info.hasMenu) << disc.toStdString();
        EXPECT_EQ(info.aspect, 3) << disc.toStdString();
    }
    EXPECT_EQ(dvdtest::readDisc(out + QStringLiteral("/Trip.iso")).volumeName, QStringLiteral("TRIP"));
}

TEST(ExportDvdHarnessTest, RefusesBadArguments)
{
    QTemporaryDir dir;
    // Exit code 2 stands for arguments that are refused, 1 for a run that starts with valid
    // options but can't use its photos or its folder.
    const struct {
        const char* what;
        QStringList args;
        int exitCode;
        const char* message;
    } cases[] = {
        {"no output", {dvdPhoto(dir, "a.jpg", Qt::red)}, 2, "--out"},
        {"unknown menu", {"--out", dir.path(), "--menu", "99", dvdPhoto(dir, "b.jpg", Qt::red)}, 2, "no menu 99"},
        {"no readable photo", {"--out", dir.path(), dir.filePath("none.jpg")}, 1, ""},
        {"a missing output folder",
         {"--out", dir.filePath("missing"), dvdPhoto(dir, "c.jpg", Qt::red)},
         1,
         "does not exist"},
    };
    for (const auto& c : cases) {
        const HarnessRun r = runDvdHarness(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what << ": " << r.err.toStdString();
        // The length is printed only on success, so a script can take that line as the sign of a
        // finished disc.
        EXPECT_FALSE(r.out.contains(QStringLiteral("title_seconds"))) << c.what;
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << c.what << ": " << r.err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing"))) << "the harness makes no output folder";
}

#endif
