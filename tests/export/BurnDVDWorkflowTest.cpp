/*
 * Exercises BurnDVDWorkflow from planning to clean-up: how works are weighed, in which order they
 * run, where the results land and what a cancel, a failed step or a failed burn leaves behind.
 * burn() lays out the works and the work folder, and start() runs them, so options, factories and
 * hooks are set up front. Apart from one real title encode, the runs use fake steps that note
 * their names in a FakeJournal, which can also call a hook or fail at a chosen step. FullPlan and
 * BurnPlan gather what one run needs, and AlertRecorder collects the panels so that they can be
 * counted.
 */
#include "DVDTestSupport.h"
#include "ExportFixtures.h"

#include "appkit/AlertPanel.h"
#include "export/BurnDVDWorkflow.h"
#include "export/DVDMenuRender.h"
#include "export/DVDTitleData.h"
#include "export/ExportFiles.h"
#include "export/MediaData.h"
#include "halvern/DVDBurn.h"
#include "halvern/Halvern.h"
#include "halvern/HalvernResource.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <thread>

namespace {

// A title whose encoded file is given (linked) or that has to be encoded (no file).
std::shared_ptr<DVDTitleData> titleWithFile(const QString& file)
{
    auto title = std::make_shared<DVDTitleData>();
    title->setName(QStringLiteral("title"));
    title->setOutputTitleFile(file);
    return title;
}

// Only the size matters to the plans, so resize() sets the length without any data being written.
// An empty string comes back if the file cannot be made.
QString sparseFile(const QTemporaryDir& dir, const QString& name, qint64 mebibytes)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || !file.resize(mebibytes * 1024 * 1024))
        return {};
    return file.fileName();
}

// Takes the first shared menu that has aspectType 0 and music. Null means there is none, and
// project() then builds a DVD without a menu.
std::shared_ptr<DVDMenu> menuWithMusic()
{
    for (const auto& menu : HalvernResource::share().menus()) {
        if (menu->aspectType() == 0 && menu->music())
            return menu;
    }
    return nullptr;
}

std::shared_ptr<Halvern> project(std::shared_ptr<HalvernTitle> title, std::shared_ptr<DVDMenu> menu = nullptr)
{
    auto dvd = std::make_shared<Halvern>();
    dvd->setDvdBitrate(8000);
    dvd->setCurrentMenu(std::move(menu));
    dvd->setTitles({std::move(title)});
    // Called last, when both the menu and the titles are set.
    dvd->updateDVDMenu();
    return dvd;
}

// Adds up the works alone. The size of a linked title is not in the sum, since such a title has no
// work of its own.
double weightSum(const BurnDVDWorkflow& workflow)
{
    double sum = 0;
    for (const auto& item : workflow.works())
        sum += item->weight();
    return sum;
}

struct FinishDelegate : BurnDVDWorkflowDelegate {
    // A count and not a flag, so that a second notification for one run would show. It is atomic
    // because start() may run on another thread than the test that polls it.
    std::atomic<int> finished{0};
    void burnWorkflowFinished(BurnDVDWorkflow*) override { ++finished; }
};

} // namespace

TEST(BurnDVDWorkflow, MusicRepeatCoversTheMenu)
{
    // The count is the quotient rounded up: 30 s over 7 s is about 4.29, so 5 repeats. Music or a
    // menu of half a second or less gives 0, while 0.6 s is long enough and gives 50.
    const struct {
        double music, menu;
        int repeats;
    } cases[] = {{10, 30, 3},  {7, 30, 5},   {40, 30, 1},  {30, 30, 1},
                 {0.5, 30, 0}, {0.4, 30, 0}, {10, 0.5, 0}, {0.6, 30, 50}};
    for (const auto& c : cases)
        EXPECT_EQ(BurnDVDWorkflow::musicRepeatCount(c.music, c.menu), c.repeats)
            << c.music << " s under " << c.menu << " s";
}

// start() is not called here: the weights, the total and the link to the title all exist once
// burn() has planned the run.
TEST(BurnDVDWorkflow, LinkedTitleWeighsItsSizeButNeedsNoWork)
{
    exportfixtures::ScratchScope scratch;
    QTemporaryDir dir;
    const QString big = sparseFile(dir, QStringLiteral("big.dvd"), 100);
    const QString small = sparseFile(dir, QStringLiteral("small.dvd"), 20);
    ASSERT_FALSE(big.isEmpty());
    ASSERT_FALSE(small.isEmpty());
    DVDBurn burner;
    burner.setDevice(burner.addFileDevice(dir.filePath(QStringLiteral("disc.img")), 1 << 30));
    // The burner lives on the stack, so the shared pointer gets a deleter that does nothing. Each
    // workflow ends with its round of the loop, before the burner does.
    auto sharedBurner = std::shared_ptr<DVDBurn>(&burner, [](DVDBurn*) {});

    // The file system weighs 3 % of the title's MiB, so 100 gives 3 and 20 gives 0.6; an image
    // adds 3 more for the 100 MiB title. The burn weighs as much as all that comes before it, 100
    // + 3 + 3 = 106, which takes the total to 212.
    const struct {
        const char* what;
        QString title;
        bool iso;
        bool burn;
        std::vector<double> weights;
        double total;
    } cases[] = {
        {"100 MiB folder", big, false, false, {3, 0, 0}, 103},
        {"20 MiB folder", small, false, false, {0.6, 0, 0}, 20.6},
        {"100 MiB image", big, true, false, {3, 0, 3, 0}, 106},
        {"100 MiB burn", big, false, true, {3, 0, 3, 106, 0}, 212},
    };
    for (const auto& c : cases) {
        BurnDVDWorkflow workflow;
        // One destination is given per case; an empty path or a null burner means that this kind
        // of result is not wanted.
        workflow.burn(project(titleWithFile(c.title)), QStringLiteral("Name"), scratch.path() + QStringLiteral("/work"),
                      c.iso || c.burn ? QString() : dir.filePath(QStringLiteral("out.dvdmedia")),
                      c.iso ? dir.filePath(QStringLiteral("out.iso")) : QString(), c.burn ? sharedBurner : nullptr);
        ASSERT_EQ(workflow.works().size(), c.weights.size()) << c.what;
        for (size_t i = 0; i < c.weights.size(); ++i)
            EXPECT_NEAR(workflow.works()[i]->weight(), c.weights[i], 1e-9) << c.what << " item " << i;
        EXPECT_NEAR(workflow.totalProgress(), c.total, 1e-9) << c.what;
        // The linked title counts as progress made before the start, in MiB, so it is part of the
        // total without being a work.
        EXPECT_NEAR(workflow.zeroProgress(), QFileInfo(c.title).size() / 1048576.0, 1e-9) << c.what;
        // The closing work refuses a cancel, whatever the destination is.
        EXPECT_FALSE(workflow.works().back()->canCancel()) << c.what;
        // The work folder gets a symbolic link to the title, so planning copies none of its data.
        const QFileInfo link(workflow.workFolder() + QStringLiteral("/title0.dvd"));
        EXPECT_TRUE(link.isSymLink()) << c.what;
        EXPECT_EQ(link.symLinkTarget(), c.title) << c.what;
        EXPECT_TRUE(workflow.workFolder().startsWith(scratch.path())) << c.what;
    }
}

TEST(BurnDVDWorkflow, MenuWithMusicPlansMusicMenuVideoAndMenu)
{
    exportfixtures::ScratchScope scratch;
    QTemporaryDir dir;
    const QString big = sparseFile(dir, QStringLiteral("big.dvd"), 100);
    auto menu = menuWithMusic();
    ASSERT_TRUE(menu);
    BurnDVDWorkflow workflow;
    workflow.burn(project(titleWithFile(big), menu), QStringLiteral("Name"), scratch.path() + QStringLiteral("/work"),
                  dir.filePath(QStringLiteral("out.dvdmedia")), {}, nullptr);
    // The file system's weight takes in the menu parts too: the total without it is 106.3166 -
    // 3.0966 = 103.22, and 3 % of 103.22 is 3.0966.
    EXPECT_NEAR(workflow.totalProgress(), 106.3166, 1e-9);
    EXPECT_NEAR(workflow.zeroProgress(), 100, 1e-9);
    EXPECT_NEAR(weightSum(workflow), 6.2206, 1e-9);
    // music encode, music hand-over, menu video, menu, clean-up, file system, intermediates, results
    ASSERT_EQ(workflow.works().size(), 8u);
    const double expected[] = {0.1, 0, 3, 0.024, 0, 3.0966, 0, 0};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_NEAR(workflow.works()[i]->weight(), expected[i], 1e-9) << "item " << i;
}

TEST(BurnDVDWorkflow, ProgressIsWeightedOverTheWorkDone)
{
    exportfixtures::ScratchScope scratch;
    QTemporaryDir dir;
    // Progress leaves out the linked title and divides by the rest of the total, but by no less
    // than 1. For 100 MiB the rest is 3, so half the file system is 1.5 / 3 = 0.5. For 20 MiB the
    // rest is 0.6, so the run passes 0.3 / 1 and ends at 0.6.
    const struct {
        qint64 mebibytes;
        double during; // while the file system (fake progress 0.5) runs
        double end;
    } cases[] = {{100, 0.5, 1.0}, {20, 0.3, 0.6}};
    for (const auto& c : cases) {
        const QString title = sparseFile(dir, QStringLiteral("t%1.dvd").arg(c.mebibytes), c.mebibytes);
        auto journal = std::make_shared<dvdtest::FakeJournal>();
        BurnDVDWorkflow workflow;
        // Set before burn(), because works() is already filled when burn() returns.
        workflow.setWorkFactory(dvdtest::fakeFactory(journal));
        // Stays at -1 if the hook is not reached, which matches no expected value.
        double during = -1;
        journal->hookStep = QStringLiteral("fs");
        // Called from within the fs step. The captured locals are still alive then, as start()
        // returns only when the run is over.
        journal->hook = [&] { during = workflow.progress(); };
        workflow.burn(project(titleWithFile(title)), QStringLiteral("Name"), scratch.path() + QStringLiteral("/work"),
                      dir.filePath(QStringLiteral("out%1.dvdmedia").arg(c.mebibytes)), {}, nullptr);
        EXPECT_DOUBLE_EQ(workflow.progress(), 0.0);
        workflow.start();
        EXPECT_NEAR(during, c.during, 1e-9) << c.mebibytes;
        EXPECT_NEAR(workflow.progress(), c.end, 1e-9) << c.mebibytes;
        EXPECT_TRUE(workflow.succeeded());
        EXPECT_TRUE(
            QFileInfo::exists(dir.filePath(QStringLiteral("out%1.dvdmedia/VIDEO_TS/VIDEO_TS.IFO").arg(c.mebibytes))));
        EXPECT_FALSE(QFileInfo::exists(workflow.workFolder()));
    }
}

namespace {

// A plan with every kind of step: a title to encode, a menu with music, a disc image.
struct FullPlan {
    // The folders are declared before the workflow, so they are destroyed after it.
    exportfixtures::ScratchScope scratch;
    QTemporaryDir dir;
    std::shared_ptr<dvdtest::FakeJournal> journal = std::make_shared<dvdtest::FakeJournal>();
    BurnDVDWorkflow workflow;
    FinishDelegate delegate;
    QString iso;

    // Leaves the planning to plan(), so that a test can first set options on the workflow and a
    // hook or a failure on the journal.
    FullPlan()
    {
        iso = dir.filePath(QStringLiteral("out.iso"));
        workflow.setDelegate(&delegate);
        workflow.setWorkFactory(dvdtest::fakeFactory(journal));
    }
    // An empty folder asks for the image alone. The title has no file, which is what puts the
    // title step into the plan.
    void plan(const QString& folder = {})
    {
        workflow.burn(project(titleWithFile({}), menuWithMusic()), QStringLiteral("Name"),
                      scratch.path() + QStringLiteral("/work"), folder, iso, nullptr);
    }
    // Lists what is still under the work path; an empty list after a run means that the clean-up
    // was complete.
    QStringList workLeft() const { return dvdtest::treeOf(scratch.path() + QStringLiteral("/work")); }
};

// The journal's names in running order, used both as the expected sequence and as the places to
// cancel or fail. Clean-up and the move of the results write no entry in the journal.
const QStringList kAllSteps = {QStringLiteral("title"), QStringLiteral("music"), QStringLiteral("menuvideo"),
                               QStringLiteral("menu"),  QStringLiteral("fs"),    QStringLiteral("image")};

} // namespace

TEST(BurnDVDWorkflow, RunsEveryStepInOrderAndMovesTheImage)
{
    FullPlan p;
    // An older image at the destination is replaced by the new one once the user confirmed it.
    QFile old(p.iso);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    AlertRecorder alerts;
    p.workflow.setReplaceExisting(true);
    p.plan();
    p.workflow.start();
    EXPECT_EQ(p.journal->steps(), kAllSteps);
    // The fake image has 4096 bytes, so the size tells the new file from the old one of 3 bytes.
    EXPECT_EQ(QFileInfo(p.iso).size(), 4096);
    EXPECT_TRUE(p.workflow.succeeded());
    EXPECT_EQ(p.delegate.finished.load(), 1);
    // A plan that burns no disc ends without a panel.
    EXPECT_EQ(alerts.count(), 0u);
    EXPECT_TRUE(p.workLeft().isEmpty()) << p.workLeft().join(' ').toStdString();
}

TEST(BurnDVDWorkflow, AnExistingDVDIsKeptUntilTheNewOneIsWhollyInPlace)
{
    // What the user had at the paths: an older DVD folder and image.
    const auto writeOld = [](const QString& folder, const QString& iso) {
        QDir().mkpath(folder + QStringLiteral("/VIDEO_TS"));
        QFile ifo(folder + QStringLiteral("/VIDEO_TS/VIDEO_TS.IFO"));
        QFile image(iso);
        // A failure to open or write either file gives false. Both files are closed when the
        // lambda ends, before the run looks at them.
        return ifo.open(QIODevice::WriteOnly) && ifo.write("old folder") > 0 && image.open(QIODevice::WriteOnly)
               && image.write("old image") > 0;
    };
    const auto readAll = [](const QString& path) {
        QFile f(path);
        // A missing file gives an empty array, which differs from the old contents and so counts
        // as not kept.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // A null failing lets every move work, and a null folderAt means that the run has to fail.
    // Without a confirmed replace the new results take names with _1 beside the old ones. In the
    // last case only the image's move fails, yet the old folder must be there too: either both
    // results are replaced or neither is.
    const struct {
        const char* what;
        bool replace;
        const char* failing; // the result whose move fails as on a full disk
        const char* folderAt;
        const char* isoAt;
        bool oldKept;
    } cases[] = {
        {"no replace confirmed", false, nullptr, "out_1.dvdmedia", "out_1.iso", true},
        {"a confirmed replace", true, nullptr, "out.dvdmedia", "out.iso", false},
        {"a confirmed replace whose folder cannot be written", true, "out.dvdmedia", nullptr, nullptr, true},
        {"a confirmed replace whose image cannot be written", true, "out.iso", nullptr, nullptr, true},
    };
    for (const auto& c : cases) {
        FullPlan p;
        const QString folder = p.dir.filePath(QStringLiteral("out.dvdmedia"));
        ASSERT_TRUE(writeOld(folder, p.iso)) << c.what;
        AlertRecorder alerts;
        p.workflow.setReplaceExisting(c.replace);
        // Empty when no move is to fail, so that no destination matches it.
        const QString failing = c.failing ? p.dir.filePath(QLatin1String(c.failing)) : QString();
        // Fails for one destination and hands the others to the real move. The error text has to
        // turn up again in the alert that is checked below.
        p.workflow.setResultMover([failing](const QString& from, const QString& to, QString* error) {
            if (to == failing) {
                *error = QStringLiteral("%1 could not be written: Input/output error").arg(to);
                return false;
            }
            return ExportFiles::moveItemWithoutReplacing(from, to, error);
        });
        p.plan(folder);
        p.workflow.start();

        EXPECT_EQ(p.workflow.succeeded(), c.failing == nullptr) << c.what;
        // Comparing two booleans checks both directions: the old contents must be there when kept
        // and gone when replaced.
        EXPECT_EQ(readAll(folder + QStringLiteral("/VIDEO_TS/VIDEO_TS.IFO")) == "old folder", c.oldKept) << c.what;
        EXPECT_EQ(readAll(p.iso) == "old image", c.oldKept) << c.what;
        if (c.folderAt) {
            EXPECT_EQ(p.workflow.resultFolderPath(), p.dir.filePath(QLatin1String(c.folderAt))) << c.what;
            EXPECT_EQ(p.workflow.resultIsoPath(), p.dir.filePath(QLatin1String(c.isoAt))) << c.what;
            EXPECT_EQ(QFileInfo(p.workflow.resultIsoPath()).size(), 4096) << c.what;
            EXPECT_TRUE(QFileInfo(p.workflow.resultFolderPath() + QStringLiteral("/VIDEO_TS")).isDir()) << c.what;
        } else {
            // ASSERT and not EXPECT, because last() needs a recorded alert.
            ASSERT_EQ(alerts.count(), 1u) << c.what;
            EXPECT_TRUE(alerts.last().message.contains(QStringLiteral("Input/output error")))
                << c.what << ": " << alerts.last().message.toStdString();
        }
        // Only the results are left: no copy, backup or part of either.
        QStringList expected{QStringLiteral("out.dvdmedia"), QStringLiteral("out.iso")};
        // New names appear only if the run succeeded beside the old files; after a confirmed
        // replace the two old names are all there is.
        if (c.folderAt && !c.replace)
            expected << QLatin1String(c.folderAt) << QLatin1String(c.isoAt);
        expected.sort();
        // Hidden entries are listed as well, so a leftover under a name with a leading dot would
        // fail the test.
        EXPECT_EQ(QDir(p.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), expected)
            << c.what;
        EXPECT_TRUE(p.workLeft().isEmpty()) << c.what;
    }
}

TEST(BurnDVDWorkflow, CancelAtEachStepLeavesNothing)
{
    // A fresh plan for each step keeps the journal, the cancel and the files of one round out of
    // the next.
    for (const QString& step : kAllSteps) {
        FullPlan p;
        QFile old(p.iso);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        AlertRecorder alerts;
        p.journal->hookStep = step;
        // The cancel comes from inside the running step, so that step must be the last entry in
        // the journal.
        p.journal->hook = [&] { p.workflow.cancel(); };
        p.plan();
        p.workflow.start();
        const QStringList steps = p.journal->steps();
        EXPECT_EQ(steps.last(), step) << "nothing runs after a cancel at " << step.toStdString();
        EXPECT_TRUE(p.workflow.isCanceled());
        EXPECT_FALSE(p.workflow.succeeded()) << step.toStdString();
        // 3 is the length of the old file; the fake image would show 4096.
        EXPECT_EQ(QFileInfo(p.iso).size(), 3)
            << "the destination is untouched after a cancel at " << step.toStdString();
        EXPECT_TRUE(p.workLeft().isEmpty()) << step.toStdString() << ": " << p.workLeft().join(' ').toStdString();
        // The delegate hears of the end exactly once, after a cancel as after a success.
        EXPECT_EQ(p.delegate.finished.load(), 1) << step.toStdString();
        EXPECT_EQ(alerts.count(), 0u) << "a cancel is not a failure";
    }
}

TEST(BurnDVDWorkflow, FailedStepIsReportedAndNothingIsMoved)
{
    for (const QString& step : kAllSteps) {
        FullPlan p;
        AlertRecorder alerts;
        p.journal->failStep = step;
        p.plan();
        p.workflow.start();
        // The failing step is noted in the journal too, so it is the last entry and not the one
        // before it.
        EXPECT_EQ(p.journal->steps().last(), step) << "the plan stops at the failed " << step.toStdString();
        EXPECT_TRUE(p.workflow.isFailed());
        EXPECT_FALSE(p.workflow.succeeded());
        // No older image was put there, so a file at this path could only come from the failed
        // run.
        EXPECT_FALSE(QFileInfo::exists(p.iso)) << step.toStdString();
        EXPECT_TRUE(p.workLeft().isEmpty()) << step.toStdString();
        EXPECT_EQ(p.delegate.finished.load(), 1);
        ASSERT_EQ(alerts.count(), 1u) << step.toStdString();
        EXPECT_EQ(alerts.last().title, QStringLiteral("DVD Export Failed"));
        EXPECT_TRUE(alerts.last().message.contains(QStringLiteral("fake failure")))
            << alerts.last().message.toStdString();
    }
}

TEST(BurnDVDWorkflow, CancelBeforeStartRunsOnlyTheCleanUp)
{
    FullPlan p;
    p.plan();
    const QString work = p.workflow.workFolder();
    EXPECT_TRUE(QFileInfo(work).isDir());
    // burn() has already made the work folder, so start() is still needed after an early cancel:
    // it runs no step, removes the folder and notifies the delegate.
    p.workflow.cancel();
    p.workflow.start();
    EXPECT_TRUE(p.journal->steps().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_FALSE(QFileInfo::exists(p.iso));
    EXPECT_EQ(p.delegate.finished.load(), 1);
}

namespace {

// A plan whose steps are fakes and whose burner is the file-backed drive.
struct BurnPlan {
    exportfixtures::ScratchScope scratch;
    QTemporaryDir dir;
    std::shared_ptr<dvdtest::FakeJournal> journal = std::make_shared<dvdtest::FakeJournal>();
    std::shared_ptr<DVDBurn> burner = std::make_shared<DVDBurn>();
    QString disc;

    // The capacity is in bytes and decides whether the fake image of 4096 bytes fits on the disc.
    explicit BurnPlan(int64_t capacity)
    {
        disc = dir.filePath(QStringLiteral("disc.img"));
        burner->setDevice(burner->addFileDevice(disc, capacity));
    }
    // Burns a small linked title and returns the workflow after its run. start() has a thread of
    // its own while the calling thread sits in waitFor. join() comes before the return, so the
    // caller can read the workflow's state without a race.
    std::unique_ptr<BurnDVDWorkflow> run()
    {
        auto workflow = std::make_unique<BurnDVDWorkflow>();
        workflow->setWorkFactory(dvdtest::fakeFactory(journal));
        workflow->setPolling({20});
        QFile title(dir.filePath(QStringLiteral("title.dvd")));
        if (title.open(QIODevice::WriteOnly))
            title.write(QByteArray(2048, 't'));
        title.close();
        // Both result paths are empty: the disc is the only result wanted, and the image is just a
        // step on the way to it.
        workflow->burn(project(titleWithFile(title.fileName())), QStringLiteral("Name"),
                       scratch.path() + QStringLiteral("/work"), {}, {}, burner);
        // A plain pointer for the thread. Ownership stays in this function and passes to the
        // caller only after join().
        BurnDVDWorkflow* running = workflow.get();
        std::atomic<bool> done{false};
        std::thread thread([&] {
            running->start();
            done = true;
        });
        testsupport::waitFor([&] { return done.load(); }, 30000);
        thread.join();
        return workflow;
    }
};

} // namespace

TEST(BurnDVDWorkflow, BurnsTheImageToTheFileBackedDrive)
{
    BurnPlan p(64 << 20);
    AlertRecorder alerts;
    auto workflow = p.run();
    EXPECT_TRUE(workflow->burnSuccess());
    EXPECT_TRUE(workflow->succeeded());
    // Unlike a plan that only writes files, a burn reports its success on a panel.
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().title, QStringLiteral("DVD Burn Success"));
    QFile disc(p.disc);
    ASSERT_TRUE(disc.open(QIODevice::ReadOnly));
    EXPECT_TRUE(disc.read(4096) == QByteArray(4096, 'x')) << "the disc holds the image";
    EXPECT_TRUE(dvdtest::treeOf(p.scratch.path() + QStringLiteral("/work")).isEmpty());
}

TEST(BurnDVDWorkflow, DiscOfExactlyTheImageSizeIsNotEnough)
{
    // As large as the fake image. The disc needs more room than the image takes, not just as much,
    // so this run ends with the alert about space.
    BurnPlan p(4096);
    AlertRecorder alerts;
    auto workflow = p.run();
    EXPECT_FALSE(workflow->burnSuccess());
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().title, QStringLiteral("DVD Disc space is not enough."));
    EXPECT_EQ(alerts.last().message, QStringLiteral("you can remove some video and try again."));
    // QFileInfo gives size 0 for a missing file as well, so this holds whether or not the drive
    // has created its file.
    EXPECT_FALSE(QFileInfo(p.disc).size() > 0);
}

TEST(BurnDVDWorkflow, FailedBurnOffersARetryOnTheSheet)
{
    BurnPlan p(64 << 20);
    // An image that cannot be burned: every burn fails.
    p.journal->emptyStep = QStringLiteral("image");
    AlertRecorder alerts;
    // The answers are used in order: Retry on the first sheet starts a second burn, which fails as
    // well, and Cancel on the next sheet ends the run. That makes two records.
    alerts.scriptButton(QStringLiteral("Retry"));
    alerts.scriptButton(QStringLiteral("Cancel"));
    auto workflow = p.run();
    EXPECT_FALSE(workflow->burnSuccess());
    EXPECT_FALSE(workflow->succeeded());
    const auto records = alerts.records();
    ASSERT_EQ(records.size(), 2u) << "one sheet per failed burn, no panel after the cancel";
    for (const AlertRecord& sheet : records) {
        EXPECT_TRUE(sheet.asSheet);
        EXPECT_EQ(sheet.title, QStringLiteral("Burn Failed"));
        EXPECT_EQ(sheet.buttons, (QStringList{QStringLiteral("Retry"), QStringLiteral("Cancel")}));
        // The size is asserted first because the next line indexes the list.
        ASSERT_EQ(sheet.enabled.size(), 2);
        EXPECT_TRUE(sheet.enabled[0]) << "the blank disc with room allows a retry";
        EXPECT_TRUE(sheet.message.startsWith(QStringLiteral("It maybe caused by the DVD Disc")));
    }
    EXPECT_TRUE(dvdtest::treeOf(p.scratch.path() + QStringLiteral("/work")).isEmpty());
}

TEST(BurnDVDWorkflow, CancelDuringARealTitleEncodeStopsAndCleansUp)
{
    exportfixtures::ScratchScope scratch;
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("clip.dvd"));
    ASSERT_TRUE(dvdtest::makeDvdVideo(clip, 3.0));
    // A title without an encoded file is encoded again in the DVD format.
    auto title = std::make_shared<DVDTitleData>();
    title->addMedia(MediaData::mediaDataWithPath(clip));
    // No fake factory is set on this workflow, so the first work really encodes the clip.
    auto workflow = std::make_shared<BurnDVDWorkflow>();
    FinishDelegate delegate;
    workflow->setDelegate(&delegate);
    const QString folder = dir.filePath(QStringLiteral("out.dvdmedia"));
    workflow->burn(project(title), QStringLiteral("Name"), scratch.path() + QStringLiteral("/work"), folder, {},
                   nullptr);
    ASSERT_EQ(workflow->works().size(), 4u) << "title encode, file system, intermediates, results";
    // A title to encode weighs 1 here and the file system 3 % of that, 0.03.
    EXPECT_NEAR(workflow->totalProgress(), 1.03, 1e-9);
    // The lambda holds its own shared pointer, so the workflow lives at least as long as the
    // thread needs it.
    std::thread thread([workflow] { workflow->start(); });
    // Waits until the first work is current and has made progress, so that the cancel meets a
    // running encode and not one yet to begin.
    const bool encoding = testsupport::waitFor(
        [&] { return workflow->work() == workflow->works().front() && workflow->progress() > 0; }, 20000);
    workflow->cancel();
    const bool finished = testsupport::waitFor([&] { return delegate.finished.load() == 1; }, 20000);
    thread.join();
    // The outcomes are checked only after join(). Leaving the test earlier, with the thread not
    // joined, would end the process through std::terminate.
    EXPECT_TRUE(encoding);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(workflow->succeeded());
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(dvdtest::treeOf(scratch.path() + QStringLiteral("/work")).isEmpty());
}

TEST(BurnDVDWorkflow, AMenuEncodedBesideTheRenderIsTakenOverOrElseEncodedAgain)
{
    // A menu video made beside the render spares the plan its own music and menuvideo steps and
    // leaves four. If the encode beside fails, the plan runs all six itself and still succeeds.
    const struct {
        const char* what;
        QString aheadFails;
        QStringList steps;
    } cases[] = {
        {"taken over", {}, {"title", "menu", "fs", "image"}},
        {"failed beside", QStringLiteral("menuvideo"), kAllSteps},
    };
    for (const auto& c : cases) {
        FullPlan p;
        AlertRecorder alerts;
        // A journal of its own keeps the steps done beside apart from those of the plan.
        auto aheadJournal = std::make_shared<dvdtest::FakeJournal>();
        aheadJournal->failStep = c.aheadFails;
        auto ahead = DVDMenuRender::forTitle(*project(titleWithFile({}), menuWithMusic()), QStringLiteral("title"), 20);
        ASSERT_TRUE(ahead);
        ahead->setWorkFactory(dvdtest::fakeFactory(aheadJournal));
        ahead->start(p.scratch.path() + QStringLiteral("/work"));
        p.workflow.setMenusRenderedAhead(ahead);
        p.plan();
        p.workflow.start();
        // The same two entries in both cases, as a step that fails is noted too.
        EXPECT_EQ(aheadJournal->steps(), (QStringList{"music", "menuvideo"})) << c.what;
        EXPECT_EQ(p.journal->steps(), c.steps) << c.what;
        EXPECT_TRUE(p.workflow.succeeded()) << c.what;
        EXPECT_EQ(QFileInfo(p.iso).size(), 4096) << c.what;
        EXPECT_EQ(alerts.count(), 0u) << c.what << ": the menu beside the render fails quietly";
        EXPECT_TRUE(p.workLeft().isEmpty()) << c.what << ": " << p.workLeft().join(' ').toStdString();
    }
}

TEST(BurnDVDWorkflow, ACancelWhileTheMenuIsStillEncodedBesideEndsBoth)
{
    FullPlan p;
    AlertRecorder alerts;
    auto aheadJournal = std::make_shared<dvdtest::FakeJournal>();
    aheadJournal->hookStep = QStringLiteral("menuvideo");
    // Holds the menu encode back until the plan has begun its title. For that, ahead->start() has
    // to return while its works still run; otherwise the workflow's start() below would not be
    // reached and this loop would not end.
    aheadJournal->hook = [&] {
        // The authoring has begun and waits for this menu.
        while (!p.journal->steps().contains(QStringLiteral("title")))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        p.workflow.cancel();
    };
    auto ahead = DVDMenuRender::forTitle(*project(titleWithFile({}), menuWithMusic()), QStringLiteral("title"), 20);
    ASSERT_TRUE(ahead);
    ahead->setWorkFactory(dvdtest::fakeFactory(aheadJournal));
    p.workflow.setMenusRenderedAhead(ahead);
    p.plan();
    // Started after plan() here and before it in the test above, so both orders are covered.
    ahead->start(p.scratch.path() + QStringLiteral("/work"));
    p.workflow.start();
    // The cancel has to end the wait for the menu as well: no menu, fs or image step follows the
    // title.
    EXPECT_EQ(p.journal->steps(), QStringList{"title"});
    EXPECT_TRUE(p.workflow.isCanceled());
    EXPECT_FALSE(p.workflow.succeeded());
    // After the cancel there is no menu video to hand out, so taking it reports false.
    EXPECT_FALSE(ahead->takeMenuVideo(0, p.dir.filePath(QStringLiteral("menu.dvd"))));
    EXPECT_FALSE(QFileInfo::exists(p.iso));
    EXPECT_EQ(alerts.count(), 0u);
    EXPECT_TRUE(p.workLeft().isEmpty()) << p.workLeft().join(' ').toStdString();
}
