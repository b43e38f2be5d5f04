/*
 * Exercises the recording objects that let dialogs, desktop requests and file panels run with
 * nobody at the screen, plus preferences, the clock and resource lookup. A recorder or script
 * object is created first; the code under test then goes through its usual static calls, which
 * take prepared answers and leave records behind. The tests compare both the returned answer and
 * the record. Since those static calls reach shared state, the recorder, scope or override has to
 * be alive while they run.
 */
#include "appkit/AlertPanel.h"
#include "foundation/Bundle.h"
#include "foundation/MainThread.h"
#include "foundation/MonotonicClock.h"
#include "appkit/OpenPanel.h"
#include "foundation/UserDefaults.h"
#include "foundation/Workspace.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>

TEST(AlertPanel, RecordsTheTextAndAnswersTheScript)
{
    AlertRecorder recorder;
    // Nothing has been scripted yet, so the recorder answers with the default button.
    EXPECT_EQ(AlertPanel::run(QStringLiteral("Convert failed"), QString(), QStringLiteral("OK")), AlertDefaultReturn);
    // The script names a button by its title; Cancel is the second title passed to run, which
    // makes the answer AlertAlternateReturn.
    recorder.scriptButton(QStringLiteral("Cancel"));
    EXPECT_EQ(AlertPanel::run(QStringLiteral("Quit?"), QStringLiteral("Sure"), QStringLiteral("Quit"),
                              QStringLiteral("Cancel")),
              AlertAlternateReturn);

    Alert alert;
    alert.setMessageText(QStringLiteral("Burn Failed"));
    alert.setInformativeText(QStringLiteral("Insert a blank disc."));
    const int retry = alert.addButton(QStringLiteral("Retry"));
    alert.addButton(QStringLiteral("Cancel"));
    // The index from addButton picks the button to disable. Retry was added first, so the recorded
    // enabled list must read false, true.
    alert.setButtonEnabled(retry, false);
    recorder.scriptAnswer(AlertSecondButtonReturn);
    int answered = 0;
    // A sheet reports through its callback and not through a return value, so the test waits until
    // answered leaves its starting 0.
    alert.beginSheetModal(nullptr, [&](int code) { answered = code; });
    ASSERT_TRUE(testsupport::waitFor([&] { return answered != 0; }));
    EXPECT_EQ(answered, AlertSecondButtonReturn);

    const auto records = recorder.records();
    // Two panels and one sheet were run, and the records keep the order in which they were shown.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].title, QStringLiteral("Convert failed"));
    EXPECT_EQ(records[0].buttons, QStringList{"OK"});
    EXPECT_EQ(records[1].answer, AlertAlternateReturn);
    EXPECT_TRUE(records[2].asSheet);
    EXPECT_EQ(records[2].enabled, (QList<bool>{false, true}));

    // From a worker the alert hops to the main thread and the worker waits for the answer.
    std::atomic<int> fromWorker{99};
    detachNewThread([&] { fromWorker = AlertPanel::run(QStringLiteral("DVD Burn Success"), QString()); });
    // 99 is only a marker for no answer yet. The main thread has to stay in this wait, because the
    // worker's alert needs it.
    ASSERT_TRUE(testsupport::waitFor([&] { return fromWorker != 99; }));
    EXPECT_EQ(fromWorker.load(), AlertDefaultReturn);
    EXPECT_EQ(recorder.last().title, QStringLiteral("DVD Burn Success"));
    // The worker's closure refers to locals of this test, so the thread must be finished before
    // they go away.
    waitForDetachedThreads(2000);
}

TEST(Workspace, RecordsRequestsAndRefusesOddSchemes)
{
    QTemporaryDir dir;
    const QString movie = dir.filePath(QStringLiteral("out.mov"));
    // The file has to exist, because openFile is expected to refuse a missing path further down.
    QFile(movie).open(QIODevice::WriteOnly);
    WorkspaceRecorder recorder;
    EXPECT_TRUE(Workspace::revealFile(movie));
    EXPECT_TRUE(Workspace::openFile(movie));
    EXPECT_TRUE(Workspace::openUrl(QUrl(QStringLiteral("https://example.org/help"))));
    EXPECT_FALSE(Workspace::openUrl(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_FALSE(Workspace::openFile(dir.filePath(QStringLiteral("missing.mov"))));
    // Five calls were made but the two refused ones leave no request, so index 2 is the web
    // address.
    ASSERT_EQ(recorder.requests().size(), 3u);
    EXPECT_EQ(recorder.requests()[0].kind, WorkspaceRequest::Kind::RevealFile);
    EXPECT_EQ(recorder.requests()[0].path, movie);
    EXPECT_EQ(recorder.requests()[2].url.host(), QStringLiteral("example.org"));
}

TEST(FilePanels, ScriptAnswersAndRecordsOptions)
{
    FilePanelScript script;
    script.scriptPaths({QStringLiteral("/a.jpg"), QStringLiteral("/b.jpg")});
    FilePanelOptions o;
    o.prompt = QStringLiteral("Select");
    o.allowsMultipleSelection = true;
    EXPECT_EQ(OpenPanel::run(o), (QStringList{"/a.jpg", "/b.jpg"}));
    // An empty optional means cancelled, which differs from an empty list of paths.
    EXPECT_FALSE(OpenPanel::run(o).has_value()); // script ran out: cancelled
    script.scriptPaths({QStringLiteral("/x.mov")});
    EXPECT_EQ(SavePanel::run(o), QStringLiteral("/x.mov"));
    // The cancelled run counts as a request too: two open panels and one save panel.
    ASSERT_EQ(script.requests().size(), 3u);
    EXPECT_EQ(script.requests()[0].options.prompt, QStringLiteral("Select"));
    EXPECT_TRUE(script.requests()[2].save);
}

TEST(UserDefaults, TestScopeIsolatesAndRegisteredDefaultsAnswer)
{
    UserDefaultsTestScope scope;
    auto& d = UserDefaults::standardUserDefaults();
    EXPECT_FALSE(d.boolForKey(QStringLiteral("AutoCropPhotoKey")));
    d.registerDefaults({{QStringLiteral("AutoCropPhotoKey"), true}});
    EXPECT_TRUE(d.boolForKey(QStringLiteral("AutoCropPhotoKey")));
    // A stored value wins over a registered one, even when the stored value is false and the
    // registered one is true.
    d.setBool(false, QStringLiteral("AutoCropPhotoKey"));
    d.setInteger(42, QStringLiteral("Count"));
    EXPECT_TRUE(d.synchronize());
    EXPECT_FALSE(d.boolForKey(QStringLiteral("AutoCropPhotoKey")));
    EXPECT_EQ(d.integerForKey(QStringLiteral("Count")), 42);
    // The file is looked for only after synchronize, the step that has to put the values on disk.
    EXPECT_TRUE(QFile::exists(scope.path()));
}

TEST(MonotonicClock, OverrideDrivesTheClock)
{
    const double before = MonotonicClock::seconds();
    {
        MonotonicClockOverride clock(10.0);
        EXPECT_DOUBLE_EQ(MonotonicClock::seconds(), 10.0);
        clock.advance(0.13);
        // 10.0 s plus 0.13 s is 10.13 s, or 10130000000 ns; the integer comparison allows no
        // rounding error.
        EXPECT_EQ(MonotonicClock::nanoseconds(), 10130000000ull);
    }
    // The override ended with the inner block, so this reading is compared with the one taken
    // before it.
    EXPECT_GE(MonotonicClock::seconds(), before);
}

TEST(Bundle, FindsResourcesAndRefusesEscapes)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("layouts"));
    QFile(dir.filePath(QStringLiteral("layouts/Main.ui"))).open(QIODevice::WriteOnly);
    QImage(4, 4, QImage::Format_RGB32).save(dir.filePath(QStringLiteral("Play.png")));
    Bundle::addResourceSearchPath(dir.path());

    EXPECT_EQ(Bundle::pathForResource(QStringLiteral("Main"), QStringLiteral("ui"), QStringLiteral("layouts")),
              dir.filePath(QStringLiteral("layouts/Main.ui")));
    // A name that already carries its extension must not become Main.ui.ui.
    EXPECT_EQ(Bundle::pathForResource(QStringLiteral("Main.ui"), QStringLiteral("ui"), QStringLiteral("layouts")),
              dir.filePath(QStringLiteral("layouts/Main.ui")));
    // From layouts this path leads back to the existing Main.ui, so the empty result shows that
    // the parent step is refused, not that the file is absent.
    EXPECT_TRUE(
        Bundle::pathForResource(QStringLiteral("../layouts/Main"), QStringLiteral("ui"), QStringLiteral("layouts"))
            .isEmpty());
    EXPECT_TRUE(Bundle::pathForResource(QStringLiteral("/etc/passwd")).isEmpty());
    EXPECT_EQ(Bundle::imageNamed(QStringLiteral("Play.png")).size(), QSize(4, 4));
    EXPECT_TRUE(Bundle::imageNamed(QStringLiteral("NoSuchPicture.png")).isNull());
    EXPECT_TRUE(Bundle::bundleIdentifier().contains(QLatin1Char('.')));

    // The search path was added through a static call and would otherwise outlast the temporary
    // directory.
    Bundle::removeResourceSearchPath(dir.path());
    Bundle::clearImageCache();
}
