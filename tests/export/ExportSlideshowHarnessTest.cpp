// The command-line harness: a folder of photos with music becomes a playable movie of the
// expected length; unreadable photos are skipped; nothing readable is an error.
#include "ExportFixtures.h"
#include "HarnessRunner.h"

#include "model/FileManagerExtention.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#ifdef EXPORT_SLIDESHOW_PROGRAM

namespace {

// The leading :: reaches the three-argument function; unqualified, the name would find this one,
// which hides it inside the namespace.
HarnessRun runHarness(const QStringList& args)
{
    return ::runHarness(QStringLiteral(EXPORT_SLIDESHOW_PROGRAM), args, 120000);
}

// Fixes the geometry, so callers vary just the name and colour and put the result straight into
// the argument list.
QString photo(const QTemporaryDir& dir, const QString& name, QColor color)
{
    return harnessPhoto(dir, name, color, QSize(600, 400), QRect(100, 100, 200, 150));
}

// Everything under the folder, relative, hidden names too.
QStringList tree(const QString& root)
{
    QStringList names;
    // QDir::System adds entries such as sockets and broken links, so those count as leftovers too.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << it.next().mid(root.size() + 1);
    names.sort();
    return names;
}

// A long export started with its temporary files under tmp, stopped once it encodes.
struct RunningExport {
    QProcess process;
    QString out;

    // Returns true once the encode is under way, false if the program did not start or showed no
    // encoder file within 60 seconds. Two photos of 20 seconds each give 40 seconds of 1280x720
    // video, which leaves time to stop it midway.
    bool start(const QTemporaryDir& photos, const QTemporaryDir& tmp)
    {
        out = photos.filePath("stopped.mov");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Set in the child's environment alone, so tmp collects the child's files and this process
        // keeps its own folder.
        env.insert("TMPDIR", tmp.path());
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(EXPORT_SLIDESHOW_PROGRAM),
                      {"--out", out, "--size", "1280x720", "--seconds-per-photo", "20", photo(photos, "a.jpg", Qt::red),
                       photo(photos, "b.jpg", Qt::blue)});
        if (!process.waitForStarted())
            return false;
        // The slash after the folder name means an entry inside it is needed; the empty folder is
        // not yet taken as a running encode.
        return testsupport::waitFor(
            [&] {
                const QStringList names = tree(tmp.path());
                return std::any_of(names.begin(), names.end(),
                                   [](const QString& n) { return n.contains("/vc-video-converter-temp/"); });
            },
            60000);
    }
};

// The leading slash requires the folder to sit at least one level below the listed root.
bool isProcessScratch(const QString& name)
{
    return name.contains("/process-");
}

} // namespace

TEST(ExportSlideshowHarnessTest, AnInterruptOrTerminationCancelsAndLeavesNoFiles)
{
    // Each signal gets new folders and a new process, so leftovers of one run cannot blur the
    // next.
    for (const int signal : {SIGINT, SIGTERM}) {
        QTemporaryDir photos, tmp;
        RunningExport run;
        ASSERT_TRUE(run.start(photos, tmp)) << "signal " << signal << ": the encode did not start";
        ::kill(static_cast<pid_t>(run.process.processId()), signal);
        ASSERT_TRUE(run.process.waitForFinished(30000)) << signal;
        // An unhandled signal would end the process as CrashExit; NormalExit shows it caught the
        // signal and returned by itself.
        EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit) << "signal " << signal << " was not handled";
        // The shell convention: 130 for SIGINT (2) and 143 for SIGTERM (15).
        EXPECT_EQ(run.process.exitCode(), 128 + signal);
        EXPECT_TRUE(QString::fromLocal8Bit(run.process.readAllStandardError()).contains("stopped by signal"));
        // The listing includes hidden names, so a partial movie under a dotted name would fail
        // here as well as stopped.mov itself.
        EXPECT_EQ(tree(photos.path()), (QStringList{"a.jpg", "b.jpg"})) << signal;
        // At most the empty per-user folder with its lock is left.
        QStringList left = tree(tmp.path());
        // Drops top-level entries and the lock; a name like "user/process-12/x" has slashes, stays
        // in the list and fails the test.
        left.removeIf([](const QString& n) { return n.count('/') == 0 || n.endsWith("/.sweep.lock"); });
        EXPECT_TRUE(left.isEmpty()) << "signal " << signal << " left " << left.join(' ').toStdString();
    }
}

TEST(ExportSlideshowHarnessTest, AKilledRunLeavesNothingVisibleAndItsScratchGoesAtTheNextStart)
{
    QTemporaryDir photos, tmp;
    RunningExport run;
    ASSERT_TRUE(run.start(photos, tmp));
    // On Unix this is SIGKILL, which cannot be caught, so no cleanup code of the child gets to
    // run.
    run.process.kill();
    ASSERT_TRUE(run.process.waitForFinished(30000));
    EXPECT_EQ(tree(photos.path()), (QStringList{"a.jpg", "b.jpg"}));
    const QStringList before = tree(tmp.path());
    // Makes sure the killed run did leave scratch; otherwise the empty list at the end would prove
    // nothing.
    ASSERT_TRUE(std::any_of(before.begin(), before.end(), isProcessScratch)) << before.join(' ').toStdString();

    // The next process to make its scratch folder there removes the dead one's.
    FileManagerExtention::setTemporaryBase(tmp.path());
    const QString mine = FileManagerExtention::processTemporaryFolder();
    QStringList after = tree(tmp.path()).filter("/process-");
    // Reset ahead of the assertions, because a failing ASSERT leaves the function and later tests
    // would inherit a base in a deleted folder.
    FileManagerExtention::setTemporaryBase(QString());
    ASSERT_FALSE(mine.isEmpty());
    const QString own = mine.mid(tmp.path().size() + 1);
    // Takes out this process's own folder and its contents; what remains belongs to the killed
    // run.
    after.removeIf([&](const QString& n) { return n.startsWith(own); });
    EXPECT_TRUE(after.isEmpty()) << after.join(' ').toStdString();
}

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

    // Three of the four pictures can be read; at 1 second each and 30 fps they give the 90 frames
    // expected below.
    const HarnessRun r = runHarness({"--out", out, "--music", music, "--size", "320x180", "--fps", "30", "--kbps",
                                     "1000", "--seconds-per-photo", "1", photo(dir, "a.jpg", Qt::red), broken,
                                     photo(dir, "b.jpg", Qt::green), photo(dir, "c.jpg", Qt::blue)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("skipping " + broken)) << r.err.toStdString();
    const QStringList lines = r.out.trimmed().split('\n');
    // The summary has to be the last line of standard output, and the anchors allow nothing else
    // on it.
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
    // This stretch starts at 1.4 s, after the first pass of the music has ended, so it would be
    // silent without the repeat.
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
    // Each case must fail with a message naming its cause and must leave no output file behind.
    for (const Case& c : cases) {
        const HarnessRun r = runHarness(c.args);
        EXPECT_NE(r.exitCode, 0) << c.what;
        EXPECT_TRUE(r.err.contains(c.message)) << c.what << ": " << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(out)) << c.what;
    }
}

#endif
