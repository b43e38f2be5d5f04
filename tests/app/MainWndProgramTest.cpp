// The program itself, started as a person starts it: after a crash it begins with an empty
// temporary folder, makes its data folders and opens a fresh "New Project" in its main window;
// a termination signal saves what is edited before it ends.
#include "ProgramEnvironment.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QThread>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder of the only project with its header and timeline written, or nothing.
QString projectWithHeader(const QString& store)
{
    const QStringList names = QDir(store).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (names.size() != 1)
        return {};
    const QString folder = store + QLatin1Char('/') + names[0];
    if (!QFileInfo::exists(folder + QStringLiteral("/ProjectInfo"))
        || !QFileInfo::exists(folder + QStringLiteral("/ProjectData")))
        return {};
    return names[0];
}

ino_t inode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

TEST(MainWndProgram, ALaunchAfterACrashStartsEmptyAndATerminationSavesTheProject)
{
    QTemporaryDir tmp, home;
    // What a crashed run left in its per-user temporary folder.
    const QString perUser = tmp.filePath(QStringLiteral("org.slideshowstudio.SlideshowStudio-%1").arg(::getuid()));
    const QString stale = perUser + QStringLiteral("/process-1-crashed");
    ASSERT_TRUE(QDir().mkpath(stale + QStringLiteral("/import")));
    ASSERT_TRUE(QDir().mkpath(perUser));
    QFile::setPermissions(perUser, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    {
        QFile photo(stale + QStringLiteral("/import/photo.jpg"));
        ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
        photo.write("left behind");
    }
    const QString movies = home.filePath(QStringLiteral("Movies"));
    QDir().mkpath(home.filePath(QStringLiteral("config")));
    {
        QFile dirs(home.filePath(QStringLiteral("config/user-dirs.dirs")));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write(QByteArray("XDG_VIDEOS_DIR=\"") + QFile::encodeName(movies) + "\"\n");
    }

    QProcess program;
    program.setProcessEnvironment(programEnvironment(tmp.path(), home.path()));
    program.start(QStringLiteral(STUDIO_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted());

    const QString data = movies + QStringLiteral("/org.slideshowstudio.SlideshowStudio");
    const QString store = data + QStringLiteral("/ProjectInfo");
    ASSERT_TRUE(testsupport::waitFor([&] { return !projectWithHeader(store).isEmpty(); }, 30000))
        << program.readAllStandardError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(stale));
    for (const char* folder : {"RecordAudio", "RecordVideo", "ProjectInfo"})
        EXPECT_TRUE(QFileInfo(data + QLatin1Char('/') + QLatin1String(folder)).isDir()) << folder;
    EXPECT_EQ(program.state(), QProcess::Running);
    // An opened project counts as edited a moment later (it takes its output size again), so a
    // termination now must write it before the program ends.
    const QString projectData = store + QLatin1Char('/') + projectWithHeader(store) + QStringLiteral("/ProjectData");
    const ino_t written = inode(projectData);
    ASSERT_NE(written, ino_t(0));
    QThread::msleep(800);

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 128 + SIGTERM);
    // One project, saved anew; nothing of this run left in the temporary folder.
    EXPECT_EQ(QDir(store).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    EXPECT_NE(inode(projectData), written);
    EXPECT_NE(inode(projectData), ino_t(0));
    QDirIterator left(perUser, QStringList{"process-*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_FALSE(left.hasNext()) << left.next().toStdString();
}

} // namespace
