/*
 * Runs the disc authoring steps with real tools and reads the finished discs back. The steps meet
 * in a work folder: DVDMenuMake writes menu0.dvd there, DVDFSMake builds dvd.dvdmedia from the
 * titles and menus, and DVDImageMake writes dvd.iso from that. Each step is given its input, then
 * run with start, which returns once the work has ended, and then asked whether it succeeded.
 * Further tests cover the generated XML, volume names, failures, cancelling and the tool runner.
 */
#include "HalvernTestSupport.h"
#include "halvern/DVDFSMake.h"
#include "halvern/DVDImageMake.h"
#include "halvern/DVDMenuMake.h"
#include "halvern/HalvernResource.h"
#include "halvern/HalvernTool.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

using halverntest::ColourTitle;
using halverntest::readDisc;

namespace {

// Used both to make the titles and to check the length read from the discs, so the two cannot
// drift apart.
constexpr double kTitleSeconds = 2.5;

// The encoded videos sit in a static folder shared by the whole suite, since making them is slow.
// Each test gets its own temp_ for work folders and results.
class DVDAuthoring : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        media_ = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(media_->isValid());
    }
    // Removes the shared folder when the suite ends instead of leaving it to static destruction at
    // exit.
    static void TearDownTestSuite() { media_.reset(); }

    // The test media, each made with ffmpeg the first time a test asks for it.
    enum class Media { Title, WideTitle, PalTitle, SilentMenuVideo, MenuVideoWithMusic };
    static QString media(Media kind)
    {
        struct Recipe {
            const char* name;
            double seconds;
            bool pal, wide, silent;
        };
        static const Recipe recipes[] = {
            {"title.dvd", kTitleSeconds, false, false, false},
            {"title-wide.dvd", kTitleSeconds, false, true, false},
            {"title-pal.dvd", kTitleSeconds, true, true, false},
            // Menu videos as the workflow hands them over: encoded, with or without music.
            {"menu-video.dvd", 1.0, false, true, true},
            {"menu-video-music.dvd", 1.0, false, true, false},
        };
        // The enum value is the index into recipes, so both lists have to stay in the same order.
        const Recipe& r = recipes[static_cast<int>(kind)];
        const QString path = media_->filePath(QLatin1String(r.name));
        // The file itself is the cache: a later request finds it and skips the encoding.
        if (!QFileInfo::exists(path)) {
            // EXPECT is used because ASSERT cannot return from a function that yields a value. The
            // path is returned even after a failure, and the test goes on with the failure
            // recorded.
            EXPECT_TRUE(halverntest::makeDvdVideo(path, r.seconds, r.pal, r.wide, r.silent)) << r.name;
        }
        return path;
    }
    static QString titlePath(bool wide) { return media(wide ? Media::WideTitle : Media::Title); }

    // A work folder holding the title as "title0.dvd", as the workflow leaves it.
    QString makeWork(const QString& name, bool wide = false, const QString& title = {})
    {
        const QString work = temp_.filePath(name);
        EXPECT_TRUE(QDir().mkpath(work));
        // A link, not a copy: anything that wrote to title0.dvd would alter the shared video for
        // the tests that follow. A title given explicitly takes precedence over the wide flag.
        EXPECT_TRUE(QFile::link(title.isEmpty() ? titlePath(wide) : title, work + QStringLiteral("/title0.dvd")));
        return work;
    }

    // The aspect type is set first because the menu search compares against it. If no menu
    // matches, the project silently stays without one, so a test that needs a menu should check
    // menus() itself.
    std::shared_ptr<Halvern> makeProject(bool withMenu, bool wide = false)
    {
        auto dvd = std::make_shared<Halvern>();
        dvd->setAspectType(wide ? 1 : 0);
        dvd->setDvdBitrate(8000);
        dvd->setLoopVideo(true);
        if (withMenu)
            for (const auto& menu : HalvernResource::share().menus())
                if (menu->aspectType() == dvd->aspectType() && menu->name() == QLatin1String("Night Sky"))
                    dvd->setCurrentMenu(menu);
        dvd->setTitles({std::make_shared<ColourTitle>(QStringLiteral("Holiday"), Qt::red)});
        // Called after the titles and the menu are set; the tests here call it again whenever they
        // change either before using the project.
        dvd->updateDVDMenu();
        return dvd;
    }

    QTemporaryDir temp_;
    static std::unique_ptr<QTemporaryDir> media_;
};

std::unique_ptr<QTemporaryDir> DVDAuthoring::media_;

// Checks only for files that a disc has with or without a menu, so both kinds of test can use it.
void expectDvdFolder(const QString& folder)
{
    for (const char* name : {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_01_0.BUP", "VTS_01_1.VOB"}) {
        const QFileInfo file(folder + QStringLiteral("/VIDEO_TS/") + QLatin1String(name));
        EXPECT_TRUE(file.isFile() && file.size() > 0) << name;
    }
    const QDir audio(folder + QStringLiteral("/AUDIO_TS"));
    // Checked apart from emptiness, because a missing folder has no entries either.
    EXPECT_TRUE(audio.exists());
    EXPECT_TRUE(audio.isEmpty());
}

} // namespace

TEST_F(DVDAuthoring, FolderWithoutMenuStartsItsOneTitle)
{
    // The two aspect columns use different codes: 16:9 is 1 in the project but 3 on the disc,
    // while 4:3 is 0 in both.
    const struct {
        const char* name;
        QString title;
        int format;
        int aspectType;
        int discAspect;
    } cases[] = {
        {"ntsc-4-3", titlePath(false), 0, 0, 0},
        {"pal-16-9", media(Media::PalTitle), 1, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The wide flag can stay false for both cases, since the title is passed explicitly.
        const QString work = makeWork(QLatin1String(c.name), false, c.title);
        auto dvd = makeProject(false, c.aspectType == 1);
        dvd->setFormat(c.format);
        DVDFSMake fs;
        fs.dvd(dvd, work);
        fs.start();
        ASSERT_TRUE(fs.succeeded()) << fs.errorString().toStdString();
        EXPECT_DOUBLE_EQ(fs.progress(), 1.0);
        const QString folder = work + QStringLiteral("/dvd.dvdmedia");
        expectDvdFolder(folder);

        const auto disc = readDisc(folder);
        ASSERT_TRUE(disc.opened);
        EXPECT_EQ(disc.titles, 1);
        EXPECT_NEAR(disc.firstTitleSeconds, kTitleSeconds, 0.2);
        EXPECT_FALSE(disc.hasMenu);
        EXPECT_EQ(disc.aspect, c.discAspect);
    }
}

TEST(DVDAuthoringXml, TitlesChainLoopOrReturnToTheMenu)
{
    // Collects the text of the fpc, post and button elements in document order, each with its
    // element name in front, as in "post:exit;". Comparing the whole list therefore checks the
    // order and number of the commands as well as their text.
    const auto postsAndButtons = [](const Halvern& dvd) {
        QXmlStreamReader reader(DVDFSMake::dvdauthorXml(dvd));
        QStringList out;
        while (!reader.atEnd())
            if (reader.readNext() == QXmlStreamReader::StartElement
                && (reader.name() == QLatin1String("post") || reader.name() == QLatin1String("button")
                    || reader.name() == QLatin1String("fpc")))
                out << reader.name().toString() + u':' + reader.readElementText();
        return out;
    };
    const auto one = std::make_shared<ColourTitle>(QStringLiteral("1"), Qt::red);
    const auto two = std::make_shared<ColourTitle>(QStringLiteral("2"), Qt::red);
    Halvern dvd;
    dvd.setTitles({one, two});
    dvd.updateDVDMenu();
    // Without a menu or looping, the disc starts title 1, title 1 leads to title 2, and title 2
    // ends playback.
    EXPECT_EQ(postsAndButtons(dvd), (QStringList{QStringLiteral("fpc:jump title 1;"),
                                                 QStringLiteral("post:jump title 2;"), QStringLiteral("post:exit;")}));
    dvd.setLoopVideo(true);
    // Looping changes only where the last title goes: back to title 1 instead of exit.
    EXPECT_EQ(postsAndButtons(dvd).last(), QStringLiteral("post:jump title 1;"));

    dvd.setCurrentMenu(HalvernResource::share().menus().front());
    dvd.updateDVDMenu();
    // "jump cell 1" is the menu repeating itself, and the two "call menu" commands belong to the
    // titles. Looping is still switched on here, so this also shows that a menu takes precedence
    // over it: the last title returns to the menu, not to title 1.
    EXPECT_EQ(postsAndButtons(dvd),
              (QStringList{QStringLiteral("fpc:jump titleset 1 menu;"), QStringLiteral("button:jump title 1;"),
                           QStringLiteral("button:jump title 2;"), QStringLiteral("post:jump cell 1;"),
                           QStringLiteral("post:call menu;"), QStringLiteral("post:call menu;")}));
}

TEST_F(DVDAuthoring, MenuWithOrWithoutMusicLoopsAndItsButtonPlaysTitleOne)
{
    for (const QString& video : {media(Media::SilentMenuVideo), media(Media::MenuVideoWithMusic)}) {
        SCOPED_TRACE(video.toStdString());
        // The folder is named after the video, so the second run cannot pick up files left by the
        // first.
        const QString work = makeWork(QStringLiteral("menu-") + QFileInfo(video).fileName(), true);
        auto dvd = makeProject(true, true);
        // Stops here if the named menu was not found, since front() on an empty list is undefined.
        ASSERT_EQ(dvd->menus().size(), 1u);

        DVDMenuMake menuMake;
        // The menu has to be made before the disc folder, because DVDFSMake refuses a project
        // whose chosen menu is absent from the work folder.
        menuMake.makeMenu(dvd->menus().front(), work + QStringLiteral("/menu0.dvd"), video, work);
        menuMake.start();
        ASSERT_TRUE(menuMake.succeeded()) << menuMake.errorString().toStdString();

        DVDFSMake fs;
        fs.dvd(dvd, work);
        fs.start();
        ASSERT_TRUE(fs.succeeded()) << fs.errorString().toStdString();
        expectDvdFolder(work + QStringLiteral("/dvd.dvdmedia"));

        DVDImageMake image;
        // Takes the work folder, not the disc folder; dvd.dvdmedia has to be in it already.
        image.volume(QStringLiteral("Summer Holiday 2026"), work);
        image.start();
        ASSERT_TRUE(image.succeeded()) << image.errorString().toStdString();

        // The image is held to the same checks as the folder, so anything lost while writing it
        // would show.
        for (const QString& path : {work + QStringLiteral("/dvd.dvdmedia"), work + QStringLiteral("/dvd.iso")}) {
            SCOPED_TRACE(path.toStdString());
            const auto disc = readDisc(path);
            ASSERT_TRUE(disc.opened);
            EXPECT_EQ(disc.titles, 1);
            EXPECT_NEAR(disc.firstTitleSeconds, kTitleSeconds, 0.2);
            EXPECT_TRUE(disc.hasMenu);
            EXPECT_TRUE(disc.menuLoops);
            EXPECT_EQ(disc.menuButtons, 1);
            EXPECT_EQ(disc.aspect, 3);
            // A jump to title 1.
            ASSERT_EQ(disc.firstButtonCommand.size(), 8);
            // In the 8-byte command, the high half of the first byte gives the kind of instruction
            // and byte 5 holds the title number.
            EXPECT_EQ(static_cast<unsigned char>(disc.firstButtonCommand[0]) & 0xf0, 0x30);
            EXPECT_EQ(static_cast<unsigned char>(disc.firstButtonCommand[5]), 1);
        }
        EXPECT_EQ(readDisc(work + QStringLiteral("/dvd.iso")).volumeName, QStringLiteral("SUMMER_HOLIDAY_2026"));
    }
}

TEST(DVDImageVolumeName, IsCutToThirtyTwoCharactersOfTheAllowedSet)
{
    // Letters become upper case and lose their accents, and each run of other characters becomes
    // one underscore, with none kept at either end: "-V evil" gives "V_EVIL". If nothing is left,
    // the name is "DVD". The last case has 36 characters and is cut after 26 letters and 6 digits.
    const struct {
        const char* given;
        const char* expected;
    } cases[] = {
        {"My Trip", "MY_TRIP"},
        {"Café déjà vu", "CAFE_DEJA_VU"},
        {"a/b\\c;$(rm -rf ~)`x`", "A_B_C_RM_RF_X"},
        {"-V evil", "V_EVIL"},
        {"", "DVD"},
        {"???", "DVD"},
        {"abcdefghijklmnopqrstuvwxyz0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DVDImageMake::volumeName(QString::fromUtf8(c.given)), QLatin1String(c.expected)) << c.given;
}

TEST_F(DVDAuthoring, HostileNamesReachTheToolsOnlyEscaped)
{
    // The work folder and the title names are outside text: quotes, markup, shell syntax.
    const QString hostile = QStringLiteral("a&b <c> \"d\" 'e' $(touch pwned); `x`");
    const QString work = makeWork(hostile);
    auto dvd = makeProject(false);
    // If the name were written unescaped, it would close the current element and add a second vob
    // with a file of its own.
    dvd->setTitles({std::make_shared<ColourTitle>(QStringLiteral("</vob><vob file=\"/etc/passwd\"/>"), Qt::red)});
    dvd->updateDVDMenu();

    const QByteArray xml = DVDFSMake::dvdauthorXml(*dvd);
    // Parsing the result is a stronger check than searching its text: an injected element would
    // show up as an extra entry in files.
    QXmlStreamReader reader(xml);
    QStringList files;
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("vob"))
            files << reader.attributes().value(QStringLiteral("file")).toString();
    // The loop also ends at a parse error, so without this check a broken document could pass with
    // a short list.
    ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(files, QStringList{QStringLiteral("title0.dvd")});

    DVDFSMake fs;
    fs.dvd(dvd, work);
    fs.start();
    ASSERT_TRUE(fs.succeeded()) << fs.errorString().toStdString();
    DVDImageMake image;
    image.volume(hostile, work);
    image.start();
    ASSERT_TRUE(image.succeeded()) << image.errorString().toStdString();
    EXPECT_TRUE(readDisc(work + QStringLiteral("/dvd.iso")).opened);
    // A shell that ran the embedded command would create the file in its working directory, so
    // both the work folder and the test's own directory are checked.
    EXPECT_FALSE(QFile::exists(work + QStringLiteral("/pwned")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));

    // Button pictures and names in the subpicture description are escaped too.
    const QByteArray spu = DVDMenuMake::spumuxXml(QStringLiteral("x\"/><y a=\"b.png"), QStringLiteral("s&.png"),
                                                  {QRect(10, 10, 100, 50)}, false);
    QXmlStreamReader spuReader(spu);
    QString highlight;
    while (!spuReader.atEnd())
        if (spuReader.readNext() == QXmlStreamReader::StartElement && spuReader.name() == QLatin1String("spu"))
            highlight = spuReader.attributes().value(QStringLiteral("highlight")).toString();
    EXPECT_FALSE(spuReader.hasError());
    // The name comes back unchanged, so escaping neither drops nor alters characters.
    EXPECT_EQ(highlight, QStringLiteral("x\"/><y a=\"b.png"));
}

TEST_F(DVDAuthoring, FailuresAreReportedNotTakenForSuccess)
{
    const QString empty = temp_.filePath(QStringLiteral("empty"));
    ASSERT_TRUE(QDir().mkpath(empty));

    DVDFSMake noTitle;
    noTitle.dvd(makeProject(false), empty);
    noTitle.start();
    EXPECT_FALSE(noTitle.succeeded());
    // The message has to name the missing file, so that this failure can be told from one inside a
    // tool.
    EXPECT_TRUE(noTitle.errorString().contains(QStringLiteral("title0.dvd")));

    // A menu chosen but never made: no disc whose menu is missing.
    const QString work = makeWork(QStringLiteral("menu-missing"));
    DVDFSMake noMenu;
    noMenu.dvd(makeProject(true), work);
    noMenu.start();
    EXPECT_FALSE(noMenu.succeeded());
    // No disc folder may remain, as its presence would look like a finished result.
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("/dvd.dvdmedia")));

    // A menu video that is no MPEG stream.
    QFile junk(empty + QStringLiteral("/menu-temp-0.dvd"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    // Closing flushes the bytes to disk before another process reads them.
    junk.close();
    DVDMenuMake badMenu;
    badMenu.makeMenu(makeProject(true)->menus().front(), empty + QStringLiteral("/menu0.dvd"), junk.fileName(), empty);
    badMenu.start();
    EXPECT_FALSE(badMenu.succeeded());
    // A leftover file could be taken for a finished menu by the step that builds the disc.
    EXPECT_FALSE(QFileInfo::exists(empty + QStringLiteral("/menu0.dvd")));

    // This folder never received a dvd.dvdmedia, so there is nothing to make an image from.
    DVDImageMake noFolder;
    noFolder.volume(QStringLiteral("x"), empty);
    noFolder.start();
    EXPECT_FALSE(noFolder.succeeded());
    EXPECT_FALSE(QFileInfo::exists(empty + QStringLiteral("/dvd.iso")));
}

TEST_F(DVDAuthoring, CancelBeforeStartMakesStartDoNothing)
{
    const QString work = makeWork(QStringLiteral("cancelled"));
    DVDFSMake fs;
    fs.dvd(makeProject(false), work);
    // The request has to be remembered until start, which must not clear it. The title is in
    // place, so the cancel alone explains why no disc folder appears.
    fs.cancel();
    fs.start();
    EXPECT_FALSE(fs.succeeded());
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("/dvd.dvdmedia")));

    DVDMenuMake menu;
    // The project and the video are both usable, so here too only the cancel can prevent the
    // output.
    menu.makeMenu(makeProject(true)->menus().front(), work + QStringLiteral("/menu0.dvd"),
                  media(Media::SilentMenuVideo), work);
    menu.cancel();
    menu.start();
    EXPECT_FALSE(menu.succeeded());
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("/menu0.dvd")));

    DVDImageMake image;
    image.volume(QStringLiteral("x"), work);
    image.cancel();
    image.start();
    EXPECT_FALSE(image.succeeded());
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("/dvd.iso")));
}

TEST_F(DVDAuthoring, CancelWhileTheImageIsWrittenStopsTheToolAndLeavesNoImage)
{
    const QString work = makeWork(QStringLiteral("cancel-running"));
    DVDFSMake fs;
    fs.dvd(makeProject(false), work);
    fs.start();
    ASSERT_TRUE(fs.succeeded()) << fs.errorString().toStdString();
    // A large (sparse) file makes the image take seconds to write.
    QFile big(work + QStringLiteral("/dvd.dvdmedia/EXTRA.BIN"));
    // The size is 2147483648 bytes, one more than a 32-bit int can hold, hence the qint64 before
    // the shift.
    ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(qint64(2) << 30));
    big.close();

    DVDImageMake image;
    image.volume(QStringLiteral("x"), work);
    // start blocks the calling thread, so the cancel has to come from another one. The delay lets
    // the image tool get going first.
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        image.cancel();
    });
    QElapsedTimer clock;
    clock.start();
    image.start();
    // Joined before the checks, because the thread uses the local image by reference and a
    // joinable std::thread must not be destroyed.
    canceller.join();
    // With the cancel at about 150 ms, this leaves some 1350 ms for the tool to stop.
    EXPECT_LT(clock.elapsed(), 1500);
    EXPECT_FALSE(image.succeeded());
    // A cancelled step still counts as finished; only succeeded tells the two endings apart.
    EXPECT_TRUE(image.isFinished());
    EXPECT_EQ(image.errorString(), QStringLiteral("Canceled"));
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("/dvd.iso")));
}

TEST(HalvernTool, CancelKillsTheRunningToolPromptly)
{
    halvern::CancelFlag cancel;
    halvern::ToolRun run;
    run.program = QStringLiteral("sleep");
    // The tool would run for 30 seconds by itself, so a return within 1.5 seconds can only come
    // from the cancel.
    run.arguments = {QStringLiteral("30")};
    std::thread canceller([&] {
        // Gives the tool time to start, since the result is expected to be both started and
        // canceled.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel.set();
    });
    QElapsedTimer clock;
    clock.start();
    const auto result = halvern::runTool(run, cancel);
    canceller.join();
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.canceled);
    EXPECT_LT(clock.elapsed(), 1500);
}

TEST(HalvernTool, ExitStatusAndMissingProgramsAreReported)
{
    halvern::CancelFlag cancel;
    halvern::ToolRun fails;
    fails.program = QStringLiteral("false");
    // The flag is never set in this test, so neither outcome can be due to a cancel.
    const auto failed = halvern::runTool(fails, cancel);
    EXPECT_TRUE(failed.started);
    EXPECT_NE(failed.exitCode, 0);

    halvern::ToolRun missing;
    missing.program = QStringLiteral("/nonexistent/tool");
    const auto notStarted = halvern::runTool(missing, cancel);
    // A program that cannot be launched is reported through started, separately from one that ran
    // and returned a failing exit code.
    EXPECT_FALSE(notStarted.started);
    EXPECT_TRUE(halvern::describeFailure(QStringLiteral("tool"), notStarted).contains(QStringLiteral("started")));
}

// Under ThreadSanitizer: a thread that ran a tool still hands work to another under a mutex
// without a report (the sanitizer once lost sight of the runner's locks after the child started).
TEST(HalvernTool, RunnerThreadStillSynchronisesAfterARun)
{
    halvern::CancelFlag cancel;
    halvern::ToolRun run;
    run.program = QStringLiteral("true");
    ASSERT_EQ(halvern::runTool(run, cancel).exitCode, 0);

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<int> queue;
    bool quit = false;
    int sum = 0;
    std::thread worker([&] {
        std::unique_lock lock(mutex);
        for (;;) {
            // The wait releases the mutex while sleeping and holds it again when the predicate is
            // tested, so queue and quit are only touched under the lock.
            wake.wait(lock, [&] { return quit || !queue.empty(); });
            // Reached with an empty queue only once quit is set, so numbers still queued at that
            // point are added before the thread ends.
            if (queue.empty())
                return;
            sum += queue.front();
            queue.pop_front();
        }
    });
    for (int i = 1; i <= 100; ++i) {
        std::lock_guard lock(mutex);
        queue.push_back(i);
        wake.notify_one();
    }
    {
        std::lock_guard lock(mutex);
        // Set under the mutex so that the change cannot fall between the worker's test of the
        // predicate and its going to sleep, which would lose the wake-up.
        quit = true;
    }
    wake.notify_one();
    worker.join();
    // The sum of 1 to 100 is 100 * 101 / 2; a lost or repeated item would change it. Reading sum
    // without the lock is fine after the join.
    EXPECT_EQ(sum, 5050);
}
