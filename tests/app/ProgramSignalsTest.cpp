// The program on SIGINT and SIGTERM: it ends its event loop, removes its temporary folder and
// exits with the signal's status.
#include "ProgramEnvironment.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// This process's folders under the temporary folder tmp.
QStringList processFolders(const QString& tmp)
{
    QStringList names;
    QDirIterator it(tmp, QStringList{"process-*"}, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << it.next();
    return names;
}

} // namespace

TEST(ProgramSignalsTest, AnInterruptOrTerminationRemovesTheTemporaryFolder)
{
    for (const int signal : {SIGINT, SIGTERM}) {
        QTemporaryDir tmp, home;
        QProcess program;
        program.setProcessEnvironment(programEnvironment(tmp.path(), home.path()));
        program.start(QStringLiteral(STUDIO_PROGRAM), {});
        ASSERT_TRUE(program.waitForStarted()) << signal;
        ASSERT_TRUE(testsupport::waitFor([&] { return !processFolders(tmp.path()).isEmpty(); }, 30000)) << signal;
        ::kill(static_cast<pid_t>(program.processId()), signal);
        ASSERT_TRUE(program.waitForFinished(30000)) << signal;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "signal " << signal << " was not handled";
        EXPECT_EQ(program.exitCode(), 128 + signal);
        EXPECT_TRUE(processFolders(tmp.path()).isEmpty()) << processFolders(tmp.path()).join(' ').toStdString();
    }
}
