// Imports on the photo track: file order at an advancing position, the new entries' defaults,
// files that are not media, imports racing deletes and a closing track, and entry moves.
#include "TimelineTestSupport.h"

#include "foundation/MainThread.h"
#include "foundation/MonotonicClock.h"
#include "model/Globals.h"
#include "model/items/PhotoLineItemImage.h"
#include "render/RenderController.h"
#include "support/fakes/FakeMainWnd.h"
#include "timeline/PhotoImportWork.h"
#include "timeline/PhotoLineViewController.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace timelinetest;

namespace {

// The photo an entry was imported from, by its copy's base name ("" when it has none).
QString nameOf(const std::shared_ptr<PhotoTemplateModel>& entry)
{
    const auto image = std::dynamic_pointer_cast<PhotoLineItemImage>(entry->photoLineItem());
    return image ? QFileInfo(image->strSourceImagePath()).completeBaseName() : QString();
}

class PhotoTrackImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        track.setDelegate(&mainWnd);
        track.view()->resize(1200, 100);
    }
    void TearDown() override
    {
        track.clearAllData();
        waitForImports();
    }

    bool waitForImports(int timeoutMs = 60000) { return timelinetest::waitForImports(track, timeoutMs); }

    QStringList photos(const QStringList& names)
    {
        QStringList paths;
        for (const QString& name : names)
            paths << writePhoto(folders.inputPath(name + QStringLiteral(".png")), 64, 48, Qt::darkCyan);
        return paths;
    }

    QStringList names() const
    {
        QStringList result;
        for (const auto& entry : track.model().aryTemplateItems())
            result << nameOf(entry);
        return result;
    }

    std::vector<bool> transitions() const
    {
        std::vector<bool> result;
        for (const auto& entry : track.model().aryTemplateItems())
            result.push_back(entry->isContainTransition_());
        return result;
    }

    FolderScope folders;
    StoreScope templates;
    fakes::FakeMainWnd mainWnd;
    PhotoLineViewController track;
};

TEST_F(PhotoTrackImportTest, FilesLandInOrderAtTheAdvancingPositionWithTransitionsBehindTheFirst)
{
    LogLines log;
    // An empty track: the first entry has no transition, the later ones have one.
    ASSERT_TRUE(track.loadTemplateFromPaths(photos({"X", "Y"}), -1));
    ASSERT_TRUE(waitForImports());
    EXPECT_EQ(names(), QStringList({"X", "Y"}));
    EXPECT_EQ(transitions(), std::vector<bool>({false, true}));

    mainWnd.log.clear();
    ASSERT_TRUE(track.loadTemplateFromPaths(photos({"A", "B", "C"}), 1));
    ASSERT_TRUE(waitForImports());
    EXPECT_EQ(names(), QStringList({"X", "A", "B", "C", "Y"}));
    EXPECT_EQ(transitions(), std::vector<bool>({false, true, true, true, true}));
    // The sheet opens for three steps, counts three done and closes; the layout follows.
    QStringList progress;
    for (const QString& call : mainWnd.log.calls())
        if (call.startsWith("startLoadPhoto") || call == "finishOneItemAdd" || call == "endLoadPhoto")
            progress << call;
    EXPECT_EQ(progress, QStringList({"startLoadPhoto(3)", "finishOneItemAdd", "finishOneItemAdd", "finishOneItemAdd",
                                     "endLoadPhoto"}));
    EXPECT_TRUE(log.contains("finish loadddd"));
    // Laid out and shown: the entries stand in order along the track, inside its view.
    const auto& entries = track.model().aryTemplateItems();
    for (std::size_t i = 1; i < entries.size(); ++i)
        EXPECT_GT(entries[i]->frame().origin.x, entries[i - 1]->frame().origin.x);
    for (const auto& entry : entries)
        EXPECT_NE(track.viewForTemplate(entry.get()), nullptr);

    // In front of the first entry: neither the new first nor the old one has a transition.
    ASSERT_TRUE(track.loadTemplateFromPaths(photos({"D"}), 0));
    ASSERT_TRUE(waitForImports());
    EXPECT_EQ(names().mid(0, 2), QStringList({"D", "X"}));
    EXPECT_EQ(transitions().at(0), false);
    EXPECT_EQ(transitions().at(1), false);
}

TEST_F(PhotoTrackImportTest, NewEntriesTakeTheirMotionAndTransitionFromTheClock)
{
    struct Case {
        int clock;
        const char* motion;
        const char* transition;
    };
    const Case cases[] = {
        {0, "ZoomIn.qtz", "Fold 1.qtz"},
        {3, "ZoomOut.qtz", "Evert2.qtz"},
        {6, "ZoomIn.qtz", "Mid Open.qtz"},
        {9, "ZoomOut.qtz", "Circle Close.qtz"},
    };
    for (const Case& c : cases) {
        // 1000 s is a multiple of 10 ns; the half keeps the conversion off a rounding edge.
        MonotonicClockOverride clock(1000 + (c.clock + 0.5) * 1e-9);
        for (int insertPort : {0, 2}) {
            auto entry = singleEntry(photoItem(3));
            track.applyNewEntryDefaults(*entry, insertPort);
            const auto item = entry->photoLineItem();
            EXPECT_EQ(item->oMotionItem()->strMotionName(), QString::fromLatin1(c.motion)) << c.clock;
            EXPECT_EQ(item->oTransitionItem()->strTransitionName(), QString::fromLatin1(c.transition)) << c.clock;
            EXPECT_EQ(entry->isContainTransition_(), insertPort != 0) << c.clock;
        }
    }
    // Every name the defaults pick is in the store.
    for (const QString& name : PhotoLineViewController::aryTransNames_())
        EXPECT_TRUE(templates.store().informationOfQuartzType(3, name).has_value()) << name.toStdString();
}

TEST_F(PhotoTrackImportTest, FilesThatAreNotMediaAreSkippedAndNotCountedDone)
{
    // The sheet's total counts every path; only the pictures are done.
    QFile text(folders.inputPath("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture\n");
    text.close();
    QStringList paths = photos({"P1"});
    paths.insert(0, text.fileName());
    paths << photos({"P2"});
    ASSERT_TRUE(track.loadTemplateFromPaths(paths, -1));
    ASSERT_TRUE(waitForImports());
    EXPECT_EQ(mainWnd.loadPhotoCount, 3);
    EXPECT_EQ(mainWnd.log.count("finishOneItemAdd"), 2);
    EXPECT_EQ(mainWnd.log.count("endLoadPhoto"), 1);
    EXPECT_EQ(names(), QStringList({"P1", "P2"}));
}

TEST_F(PhotoTrackImportTest, BrokenAndOddFilesNeverStopAnImport)
{
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(folders.inputPath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QString good = writePhoto(folders.inputPath("whole.jpg"), 320, 240, Qt::red);
    QFile whole(good);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray jpeg = whole.readAll();
    QDir(folders.inputPath({})).mkdir("folder.jpg");

    struct Case {
        QString path;
        bool logged; // skipped with a line of its own
    };
    const Case cases[] = {
        {write("garbage.jpg", QByteArray(4096, '\x5a')), true},
        {write("header-only.jpg", QByteArray::fromHex("ffd8ffe000104a464946")), true},
        {write("empty.jpg", {}), true},
        {folders.inputPath("folder.jpg"), true},
        {write("new\nline.png", jpeg), true},
        {folders.inputPath("missing.png"), true},
        {write("truncated.jpg", jpeg.left(jpeg.size() / 2)), false}, // a partial picture may be taken
    };
    QStringList paths;
    for (const Case& c : cases)
        paths << c.path;
    paths << photos({"last"});

    LogLines log;
    ASSERT_TRUE(track.loadTemplateFromPaths(paths, -1));
    ASSERT_TRUE(waitForImports());
    EXPECT_EQ(names().value(names().size() - 1), "last");
    EXPECT_LE(names().size(), 2);
    EXPECT_EQ(mainWnd.log.count("endLoadPhoto"), 1);
    for (const Case& c : cases) {
        if (!c.logged)
            continue;
        const QString leaf = QFileInfo(c.path).fileName();
        bool found = false;
        for (const QString& line : log.lines())
            found = found
                    || (line.startsWith("Import skipped")
                        && line.contains(QString::fromLatin1(leaf.toUtf8().toPercentEncoding("/ ._-()"))));
        EXPECT_TRUE(found) << leaf.toStdString();
    }
    // The control character never reaches the log.
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains("new\nline")) << line.toStdString();
}

TEST_F(PhotoTrackImportTest, EntriesDeletedDuringAnImportNeverMisplaceOrCrashIt)
{
    ASSERT_TRUE(track.loadTemplateFromPaths(photos({"X", "Y", "Z"}), -1));
    ASSERT_TRUE(waitForImports());
    QStringList files;
    for (int i = 0; i < 20; ++i)
        files << QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0'));
    ASSERT_TRUE(track.loadTemplateFromPaths(photos(files), 3));

    // Each time an entry lands, everything but the newest goes: the import's next position is
    // then past the end of the list.
    QDeadlineTimer deadline(60000);
    int deletions = 0;
    while (track.runningImports() > 0 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        auto entries = track.model().aryTemplateItems();
        if (entries.size() > 1) {
            entries.pop_back();
            track.removeTemplateItems(entries);
            ++deletions;
        }
    }
    ASSERT_TRUE(waitForImports());
    EXPECT_GT(deletions, 0);
    // What is left is the last file, placed at the end of what remained.
    ASSERT_FALSE(names().isEmpty());
    EXPECT_EQ(names().back(), "p19");
    EXPECT_EQ(mainWnd.log.count("finishOneItemAdd"), 23);
}

TEST_F(PhotoTrackImportTest, ClearingOrClosingTheTrackStopsItsImports)
{
    QStringList files;
    for (int i = 0; i < 20; ++i)
        files << QStringLiteral("c%1").arg(i);
    const QStringList paths = photos(files);

    // A cleared track takes none of the import's later entries, and the sheet still closes.
    ASSERT_TRUE(track.loadTemplateFromPaths(paths, -1));
    track.clearAllData();
    ASSERT_TRUE(waitForImports());
    EXPECT_TRUE(track.model().aryTemplateItems().empty());
    EXPECT_EQ(track.runningImports(), 0);
    EXPECT_EQ(mainWnd.log.count("endLoadPhoto"), 1);

    // A track that goes while its import reads: the thread ends and hands nothing to it.
    {
        fakes::FakeMainWnd other;
        auto closing = std::make_unique<PhotoLineViewController>();
        closing->setDelegate(&other);
        ASSERT_TRUE(closing->loadTemplateFromPaths(paths, -1));
        closing.reset();
        ASSERT_TRUE(waitForImports());
    }
}

TEST_F(PhotoTrackImportTest, TheWorkHandsOutEntriesInFileOrderAndReportsItsEnd)
{
    QStringList files;
    for (int i = 0; i < 12; ++i)
        files << QStringLiteral("w%1").arg(i, 2, 10, QLatin1Char('0'));
    QStringList paths = photos(files);
    paths.insert(5, folders.inputPath("missing.png"));

    QStringList handedOut;
    PhotoImportWork work(paths, 120, [&](PhotoImportWork&, std::shared_ptr<PhotoTemplateModel> entry) {
        handedOut << nameOf(entry);
        EXPECT_EQ(entry->frame().origin.y, 13); // centred in the 120 px track, out of sight
        EXPECT_EQ(entry->frame().origin.x, -1000);
    });
    work.start();
    EXPECT_EQ(handedOut, files);
    EXPECT_TRUE(work.isFinished());
    EXPECT_TRUE(work.succeeded());
    EXPECT_EQ(work.progress(), 1.0);
    EXPECT_EQ(work.entriesMade(), 12);
    EXPECT_TRUE(work.errorString().isEmpty());

    // Canceled before it starts: nothing is read or handed out, and it says why.
    int calls = 0;
    PhotoImportWork canceled(paths, 100, [&](PhotoImportWork&, std::shared_ptr<PhotoTemplateModel>) { ++calls; });
    canceled.cancel();
    canceled.start();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(canceled.isFinished());
    EXPECT_FALSE(canceled.succeeded());
    EXPECT_EQ(canceled.errorString(), "Canceled");
    EXPECT_TRUE(QDir(folders.tempPath()).entryList(QDir::Files).size() == 12) << "only the first work's copies";
}

TEST_F(PhotoTrackImportTest, ChosenEntriesMoveToTheInsertionIndex)
{
    struct Case {
        QList<int> chosen;
        int insertIndex;
        const char* order; // after the move
        bool accepted;
    };
    const Case cases[] = {
        {{0, 2}, 4, "BDAC", true}, {{0, 2}, 1, "ACBD", true}, {{0, 2}, 0, "ACBD", true},  {{1}, -1, "ACDB", true},
        {{3}, 0, "DABC", true},    {{1, 2}, 2, "ABCD", true}, {{2, 0}, 4, "ABCD", false}, {{0, 0}, 4, "ABCD", false},
        {{4}, 0, "ABCD", false},   {{-1}, 0, "ABCD", false},  {{}, 0, "ABCD", false},
    };
    for (const Case& c : cases) {
        track.clearAllData();
        PhotoLineModel::Entries entries;
        for (int i = 0; i < 4; ++i)
            entries.push_back(entryOfWidth(50));
        track.insertTemplateItems(entries, 0);
        track.templateItemCommandChoose(entries[0]);
        EXPECT_EQ(track.moveTemplateItems(c.chosen, c.insertIndex), c.accepted) << c.order;
        QString order;
        for (const auto& entry : track.model().aryTemplateItems())
            order += QChar('A' + int(std::find(entries.begin(), entries.end(), entry) - entries.begin()));
        EXPECT_EQ(order, QString::fromLatin1(c.order)) << c.chosen.size() << " at " << c.insertIndex;
        // A moved entry keeps its choice.
        EXPECT_EQ(track.model().aryChooseTemplateItems().size(), 1u);
    }
}

} // namespace
