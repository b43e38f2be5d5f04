// Start-up: the globals, the automatic-crop default, the temporary and data folders, and one
// running program per user.
#include "ExportWindowsTestSupport.h"

#include "app/AppStartup.h"
#include "app/PreferenceWndController.h"
#include "app/SingleInstance.h"
#include "foundation/UserDefaults.h"
#include "model/FileManagerExtention.h"
#include "model/Globals.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using exportwindows::CapturedLog;

namespace {

// Creates missing parent folders and replaces what the file held. The assertion leaves only this
// helper, so after a failed open the calling test records the failure and still goes on.
void writeFile(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A home of its own: the system temporary folder, the Movies folder (through the XDG user
// folders file) and the settings all point into one fresh folder while it lives.
class StartupHome {
public:
    // The old values are taken here, before the body redirects anything, and the destructor puts
    // them back.
    StartupHome() : m_oldTemp(g_TempPath()), m_oldData(g_StrBundleIDPath()), m_oldConfig(qgetenv("XDG_CONFIG_HOME"))
    {
        QDir(root()).mkpath(QStringLiteral("tmp"));
        QDir(root()).mkpath(QStringLiteral("config"));
        FileManagerExtention::setTemporaryBase(path(QStringLiteral("tmp")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("config"))));
    }
    ~StartupHome()
    {
        FileManagerExtention::setTemporaryBase(QString());
        // qgetenv gives an empty array for an unset variable, so a variable that was set but empty
        // also ends up unset.
        if (m_oldConfig.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_oldConfig);
        setG_TempPath(m_oldTemp);
        setG_StrBundleIDPath(m_oldData);
    }
    QString root() const { return m_dir.path(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    void setMoviesFolder(const QString& folder)
    {
        // The line has the form XDG_VIDEOS_DIR="/some/folder", which QStandardPaths reads from the
        // configuration folder the constructor has set. A test must call this before the code that
        // looks up the Movies folder.
        writeFile(path(QStringLiteral("config/user-dirs.dirs")),
                  QByteArray("XDG_VIDEOS_DIR=\"") + QFile::encodeName(folder) + "\"\n");
    }

private:
    QTemporaryDir m_dir;
    UserDefaultsTestScope m_defaults;
    QString m_oldTemp, m_oldData;
    QByteArray m_oldConfig;
};

TEST(AppStartup, ALaunchAfterACrashStartsWithAnEmptyTemporaryFolderAndKeepsTheDataFolder)
{
    StartupHome home;
    home.setMoviesFolder(home.path(QStringLiteral("Movies")));
    // What a crashed run left: its temporary folder (its lock is held by nobody), and a project
    // in the data folder.
    QString error;
    // Asked for under the redirected base, so the leftovers below lie where the launch will look
    // for them.
    const QString perUser = FileManagerExtention::perUserTemporaryFolder(&error);
    ASSERT_FALSE(perUser.isEmpty()) << error.toStdString();
    const QString stale = perUser + QStringLiteral("/process-1-crashed");
    writeFile(stale + QStringLiteral("/import/photo.jpg"));
    writeFile(stale + QStringLiteral(".lock"));
    // The Movies folder does not exist yet; writeFile makes it along with the project's folders.
    const QString data = home.path(QStringLiteral("Movies/") + bundleIdentifier());
    writeFile(data + QStringLiteral("/ProjectInfo/2024-01-01 10:00:00/ProjectData"), "keep");
    // These three are moved off their start values so that the checks after run() show a reset:
    // the rate goes from 0.5 to 1 and the size from 640 x 480 to 1280 x 720.
    g_IsPlaying = true;
    g_TimeLineRate = 0.5f;
    setG_exportSize(makeSize(640, 480));

    ASSERT_TRUE(AppStartup::run(&error)) << error.toStdString();

    EXPECT_FALSE(g_IsPlaying.load());
    EXPECT_FALSE(g_isConverting.load());
    EXPECT_FLOAT_EQ(g_TimeLineRate.load(), 1.0f);
    EXPECT_EQ(g_exportSize(), makeSize(1280, 720));
    EXPECT_TRUE(g_AutoCrop.load()); // nothing stored
    EXPECT_TRUE(g_TempPath().startsWith(perUser + QStringLiteral("/process-"))) << g_TempPath().toStdString();
    // Hidden entries are asked for too, as a leftover dot file would otherwise go unnoticed.
    EXPECT_TRUE(QDir(g_TempPath()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_FALSE(QFileInfo::exists(stale));
    // Compared in resolved form, since the system's temporary folder may itself lie behind a link.
    EXPECT_EQ(g_StrBundleIDPath(), QFileInfo(data).canonicalFilePath());
    for (const char* sub : {"RecordAudio", "RecordVideo", "ProjectInfo"})
        EXPECT_TRUE(QFileInfo(data + QLatin1Char('/') + QLatin1String(sub)).isDir()) << sub;
    QFile project(data + QStringLiteral("/ProjectInfo/2024-01-01 10:00:00/ProjectData"));
    ASSERT_TRUE(project.open(QIODevice::ReadOnly));
    // The content is compared, not just the file's presence, so a project replaced by an empty one
    // would fail.
    EXPECT_EQ(project.readAll(), QByteArray("keep"));
}

TEST(AppStartup, AStoredChoiceIsReadBack)
{
    StartupHome home;
    // False comes first because true is also the result with nothing stored; only false shows that
    // the stored value was read.
    PreferenceWndController::setPreferenceValue(false, kAutoCropPhotoKey);
    AppStartup::readAutoCrop();
    EXPECT_FALSE(g_AutoCrop.load());
    PreferenceWndController::setPreferenceValue(true, kAutoCropPhotoKey);
    AppStartup::readAutoCrop();
    EXPECT_TRUE(g_AutoCrop.load());
}

TEST(AppStartup, AMoviesFolderThatIsALinkGivesADataFolderUnderItsTarget)
{
    StartupHome home;
    QDir(home.root()).mkpath(QStringLiteral("disk/Videos"));
    // The first argument is the target and the second the link, so Movies points to disk/Videos.
    ASSERT_TRUE(QFile::link(home.path(QStringLiteral("disk/Videos")), home.path(QStringLiteral("Movies"))));
    home.setMoviesFolder(home.path(QStringLiteral("Movies")));
    AppStartup::prepareDataFolder();
    const QString expected = QFileInfo(home.path(QStringLiteral("disk/Videos"))).canonicalFilePath() + QLatin1Char('/')
                             + bundleIdentifier();
    EXPECT_EQ(g_StrBundleIDPath(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
}

TEST(AppStartup, ASubfolderThatCannotBeMadeIsLoggedAndTheOthersStillAre)
{
    StartupHome home;
    const QString data = home.path(QStringLiteral("data"));
    QDir().mkpath(data);
    writeFile(data + QStringLiteral("/RecordVideo")); // a file in the way is left alone
    setG_StrBundleIDPath(data);
    // Mode 0500 lets the folder be listed and entered but nothing be created in it, so RecordAudio
    // and ProjectInfo cannot be made. It has to follow writeFile, which needs to write there.
    ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0500), 0);
    CapturedLog log;
    // The mode is given back straight after the call, before a check can end the test, because the
    // temporary folder could not be emptied without it.
    const QStringList paths = AppStartup::makeDataSubfolders();
    ::chmod(QFile::encodeName(data).constData(), 0700);
    // The list holds all three paths, including those that could not be made.
    EXPECT_EQ(paths, (QStringList{data + "/RecordAudio", data + "/RecordVideo", data + "/ProjectInfo"}));
    if (::geteuid() != 0) { // root writes anyway
        EXPECT_TRUE(log.contains(
            QStringLiteral("\nError In: AppStartup::makeDataSubfolders\nCreate Record Audio Directory\n")));
        EXPECT_TRUE(log.contains(QStringLiteral("Create Project Info Directory")));
    }
    // The name is already taken by the file, so no failed creation is reported for it.
    EXPECT_FALSE(log.contains(QStringLiteral("Create Record Video Directory")));
    EXPECT_TRUE(QFileInfo(data + QStringLiteral("/RecordVideo")).isFile());
}

TEST(SingleInstance, ASecondStartRaisesTheFirstInsteadOfRunning)
{
    QTemporaryDir runtime;
    // Both objects live in this process and compete because they share the name and the folder.
    // The fresh folder keeps them apart from a program really running.
    SingleInstance first(QStringLiteral("studio-test"), runtime.path());
    ASSERT_TRUE(first.tryToBecomePrimary());
    int raised = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++raised; });

    SingleInstance second(QStringLiteral("studio-test"), runtime.path());
    QString message;
    EXPECT_FALSE(second.tryToBecomePrimary(&message));
    EXPECT_FALSE(second.isPrimary());
    EXPECT_TRUE(message.contains(QStringLiteral("already running"))) << message.toStdString();
    // The request reaches the first instance through the event loop, so the count has to be waited
    // for.
    EXPECT_TRUE(testsupport::waitFor([&] { return raised == 1; }, 3000));

    // Anything but the one request is ignored.
    QLocalSocket stranger;
    stranger.connectToServer(first.socketPath());
    ASSERT_TRUE(stranger.waitForConnected(1000));
    stranger.write("rm -rf /\n");
    stranger.waitForBytesWritten(1000);
    // The condition is never true, so this waits the full 200 ms, giving the first instance time
    // to read the line before the count is checked again.
    testsupport::waitFor([] { return false; }, 200);
    EXPECT_EQ(raised, 1);
}

TEST(SingleInstance, ALockLeftByADeadProcessIsTakenOver)
{
    QTemporaryDir runtime;
    // Never tries to become primary; it only tells the two paths.
    SingleInstance probe(QStringLiteral("studio-test"), runtime.path());
    // A lock naming a process that no longer runs, and its socket file.
    const pid_t child = ::fork();
    // _exit skips the exit handlers and buffered output that the child copied from the test
    // program.
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    // The child must be waited for: until then it remains as a zombie and its number still names a
    // process.
    int status = 0;
    ::waitpid(child, &status, 0);
    // Process number, program name and host name, one to a line. The host must be this machine, as
    // a process number says nothing about another one.
    writeFile(probe.lockPath(),
              QByteArray::number(child) + "\nslideshow-studio\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    // An ordinary file in the socket's place. The connection at the end shows that the restarted
    // instance listens there all the same.
    writeFile(probe.socketPath());

    SingleInstance restart(QStringLiteral("studio-test"), runtime.path());
    EXPECT_TRUE(restart.tryToBecomePrimary());
    QLocalSocket client;
    client.connectToServer(restart.socketPath());
    EXPECT_TRUE(client.waitForConnected(1000));
}

} // namespace
