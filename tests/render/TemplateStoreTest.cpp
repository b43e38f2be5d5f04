/*
 * Builds small template trees in temporary folders, loads them through a RenderController and
 * checks which items, thumbnails and renderers come back and what gets logged. Fixture does the
 * writing. The TemplateStore test class fills a Fixture first and only then creates the store,
 * with a log capture already running, because the tests ask both for the loaded items and for the
 * messages of loading. The tests then query the store with maps of kind, name and size made by
 * info(). The last test stands apart with a tree of its own that holds hostile property lists.
 */
#include "LogCapture.h"

#include "foundation/PropertyList.h"
#include "render/RenderController.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The smallest picture the tests need: one solid layer and a Time input. Each template written
// with a composition gets these same bytes, so templates differ only in name, kind and place.
const QByteArray kComposition = R"({"format": "composer/1", "inputs": {"Time": {"type": "number"}},
    "layers": [{"type": "solid", "color": "#336699"}]})";
// Has no layers, only an extra Count input and an "Indexs" output. It serves as the second
// composition of a slideshow, which the property list names under QuartzIndex.
const QByteArray kIndexComposition = R"({"format": "composer/1",
    "inputs": {"Time": {"type": "number"}, "Count": {"type": "number"}},
    "outputs": {"Indexs": {"type": "visibleIndexes", "period": 1, "from": 0, "to": 1}}})";

// Makes the lookup map that the store's query and factory methods take.
QVariantMap info(const QString& type, const QString& name, double w = 0, double h = 0)
{
    QVariantMap m{{QStringLiteral("QuartzType"), type}, {QStringLiteral("QuartzName"), name}};
    // The two sizes go in together as soon as one is non-zero. So 0 x 480 carries an explicit
    // width of 0, while 0 x 0 leaves both keys out, and the size test relies on having both cases.
    if (w || h) {
        m.insert(QStringLiteral("RenderingWidth"), w);
        m.insert(QStringLiteral("RenderingHeight"), h);
    }
    return m;
}

// A template tree: property lists, compositions and thumbnails at chosen places.
class Fixture {
public:
    // EXPECT and not ASSERT, since the ASSERT macros contain a return statement that a constructor
    // cannot hold.
    Fixture() { EXPECT_TRUE(m_dir.isValid() && m_alt.isValid()); }
    QString root() const { return m_dir.path(); }
    QString alt() const { return m_alt.path(); }

    // The folder is relative to root(). The property list always names a thumbnail, even when
    // withThumbnail is false, which is how a template with a missing picture is made. Likewise
    // withComposition set to false leaves a property list whose composition file does not exist.
    void addTemplate(const QString& folder, const QString& name, const QString& type, bool withComposition = true,
                     bool withThumbnail = true, QVariantMap extra = {})
    {
        const QString dir = QDir(root()).filePath(folder);
        QDir().mkpath(dir);
        // Cuts at the first dot, so "First.qtz" gives First.plist and First.png beside the
        // composition.
        const QString base = name.section(QLatin1Char('.'), 0, 0);
        QVariantMap plist{{QStringLiteral("QuartzName"), name},
                          {QStringLiteral("QuartzType"), type},
                          {QStringLiteral("ThumbnailName"), base + QStringLiteral(".png")},
                          {QStringLiteral("BestDuration"), 2.5}};
        // Merged last, so an extra key replaces a default: a BestDuration of -3.0 takes the place
        // of 2.5.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            plist.insert(it.key(), it.value());
        // A failed ASSERT returns from this helper only. The test is marked as failed but goes on,
        // with the composition and thumbnail unwritten.
        ASSERT_TRUE(PropertyList::writeFile(plist, QDir(dir).filePath(base + QStringLiteral(".plist")),
                                            PropertyList::Format::Xml));
        if (withComposition)
            write(QDir(dir).filePath(name), kComposition);
        if (withThumbnail)
            thumbnail(dir, base + QStringLiteral(".png"));
    }
    // Creates the parent folder first, so callers may name a file in a folder that does not exist
    // yet. An existing file is overwritten.
    static void write(const QString& path, const QByteArray& data)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    // Static and given a full folder path, so that it can also put a picture into the second
    // resource folder. The format follows from the suffix of the name.
    static void thumbnail(const QString& dir, const QString& name)
    {
        QDir().mkpath(dir);
        QImage img(8, 6, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        ASSERT_TRUE(img.save(QDir(dir).filePath(name)));
    }

private:
    // Both folders are deleted with the Fixture, so it has to live as long as a store may still
    // read from them.
    QTemporaryDir m_dir, m_alt;
};

// Gives each test a fresh tree and a fresh store, so no test sees what another one did.
class TemplateStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Folder b is written before folder a. The order expected later, First, Deep, Second,
        // therefore differs from the order of creation.
        const QString m = QStringLiteral("Template/Motions/");
        f.addTemplate(m + QStringLiteral("b"), QStringLiteral("Second.qtz"), QStringLiteral("QuartzType_Motion"), true,
                      false);
        // Its thumbnail lies in the second resource folder, at the same relative place.
        Fixture::thumbnail(QDir(f.alt()).filePath(m + QStringLiteral("b")), QStringLiteral("Second.png"));
        f.addTemplate(m + QStringLiteral("a"), QStringLiteral("First.qtz"), QStringLiteral("QuartzType_Motion"));
        // Two levels below the template folder a, and its property list names a Deep.png that
        // exists in neither resource folder.
        f.addTemplate(m + QStringLiteral("a/deeper/nest"), QStringLiteral("Deep.qtz"),
                      QStringLiteral("QuartzType_Motion"), true, false);
        // XML cut off in the middle of a key, so it cannot be parsed.
        Fixture::write(f.root() + QStringLiteral("/Template/Motions/c/Broken.plist"), "<plist><dict><key>Quartz");
        // Well-formed, unlike Broken.plist, but without a QuartzName: the two files take different
        // ways to being skipped.
        ASSERT_TRUE(PropertyList::writeFile(QVariantMap{{QStringLiteral("ThumbnailName"), QStringLiteral("x.png")}},
                                            f.root() + QStringLiteral("/Template/Motions/c/NoName.plist"),
                                            PropertyList::Format::Xml));
        f.addTemplate(QStringLiteral("Template/Subtitles/s"), QStringLiteral("Sub.qtz"),
                      QStringLiteral("QuartzType_Subtitle"));
        // A transition whose real name is Custom.qtz. It sits in the first folder so that the
        // exact match and the last item are different items.
        f.addTemplate(QStringLiteral("Template/Transitions/1"), QStringLiteral("Custom.qtz"),
                      QStringLiteral("QuartzType_Transition"));
        f.addTemplate(QStringLiteral("Template/Transitions/2"), QStringLiteral("Zed.qtz"),
                      QStringLiteral("QuartzType_Transition"));
        // Has a property list and a thumbnail but no composition. It still counts as an item, yet
        // no renderer can be made from it.
        f.addTemplate(QStringLiteral("Template/Transitions/3"), QStringLiteral("Lost.qtz"),
                      QStringLiteral("QuartzType_Transition"), false);
        // The only template with a QuartzIndex entry; the file it names is written just below.
        // NoIndex.qtz is its counterpart without one.
        f.addTemplate(QStringLiteral("Template/Slideshows/x"), QStringLiteral("Show.qtz"),
                      QStringLiteral("QuartzType_Slideshow"), true, true,
                      {{QStringLiteral("QuartzIndex"), QStringLiteral("Show Index.qtz")}});
        Fixture::write(f.root() + QStringLiteral("/Template/Slideshows/x/Show Index.qtz"), kIndexComposition);
        f.addTemplate(QStringLiteral("Template/Slideshows/y"), QStringLiteral("NoIndex.qtz"),
                      QStringLiteral("QuartzType_Slideshow"));
        f.addTemplate(QStringLiteral("Template/Texts/t"), QStringLiteral("Words.qtz"),
                      QStringLiteral("QuartzType_Text"));
        QDir().mkpath(QDir(f.alt()).filePath(QStringLiteral("Template/Motions")));

        // Must exist before the store, since loading happens in the constructor. The lines are
        // copied out because the capture ends with this function.
        LogCapture log;
        store = std::make_unique<RenderController>(QStringList{f.root(), f.alt()});
        logLines = log.lines();
    }

    // Searches only the messages from the store's construction, not those from later calls in a
    // test. The text may stand anywhere in a line, so a bare file name is enough.
    bool logged(const QString& text) const
    {
        for (const QString& l : logLines)
            if (l.contains(text))
                return true;
        return false;
    }

    // Declared before the store, so it is destroyed after it and the folders outlast their reader.
    Fixture f;
    std::unique_ptr<RenderController> store;
    QStringList logLines;
};

TEST_F(TemplateStore, LoadsSortedAndNestedTemplatesWithTheTopFoldersKind)
{
    const auto motions = store->quartzItemsOfQuartzType(1);
    // ASSERT, because the next lines index the list up to 2. The two bad property lists in folder
    // c add nothing to the count.
    ASSERT_EQ(motions.size(), 3u);
    EXPECT_EQ(motions[0]->strQuartzName(), QStringLiteral("First.qtz"));
    EXPECT_EQ(motions[1]->strQuartzName(), QStringLiteral("Deep.qtz"));
    EXPECT_EQ(motions[2]->strQuartzName(), QStringLiteral("Second.qtz"));
    for (const auto& m : motions)
        EXPECT_EQ(m->enumQuartzType(), 1);
    EXPECT_DOUBLE_EQ(motions[0]->dBestDuration(), 2.5);
    // Three transitions: Custom, Zed and also Lost, whose composition is missing.
    EXPECT_EQ(store->countOfQuartzsForType(3), 3);
    EXPECT_EQ(store->countOfQuartzsForType(4), 1);
    EXPECT_EQ(store->countOfQuartzsForType(9), 0);
    EXPECT_EQ(store->quartzControllerOfType(2), store->oSubtitleQuartzController());
    // The kinds run from 0 to 4, so 5 and -1 are the nearest values outside on either side.
    EXPECT_EQ(store->quartzControllerOfType(5), nullptr);
    EXPECT_EQ(store->quartzControllerOfType(-1), nullptr);
}

TEST_F(TemplateStore, UnreadableOrNamelessPropertyListsAreSkippedAndLogged)
{
    EXPECT_TRUE(logged(QStringLiteral("Broken.plist")));
    EXPECT_TRUE(logged(QStringLiteral("NoName.plist")));
    for (const auto& m : store->quartzItemsOfQuartzType(1))
        EXPECT_FALSE(m->strQuartzName().isEmpty());
}

TEST_F(TemplateStore, ThumbnailsFromEitherFolderAndAMissingOneIsLogged)
{
    // First.png lies in the first resource folder and Second.png only in the second, so both have
    // to be searched.
    EXPECT_FALSE(store->thumbnailWithInformation(info(QStringLiteral("QuartzType_Motion"), QStringLiteral("First.qtz")))
                     .isNull());
    EXPECT_FALSE(
        store->thumbnailWithInformation(info(QStringLiteral("QuartzType_Motion"), QStringLiteral("Second.qtz")))
            .isNull());
    EXPECT_TRUE(store->thumbnailWithInformation(info(QStringLiteral("QuartzType_Motion"), QStringLiteral("Deep.qtz")))
                    .isNull());
    // logLines ends with the construction, so this also shows that the missing picture is reported
    // on loading and not on the request above.
    EXPECT_TRUE(logged(QStringLiteral("Deep.png")));
    // The template without a thumbnail still renders.
    EXPECT_TRUE(
        store->renderWithInformation(info(QStringLiteral("QuartzType_Motion"), QStringLiteral("Deep.qtz"), 64, 48)));
}

TEST_F(TemplateStore, InformationByIndexAndByName)
{
    // Two overloads are at work: by index the answer is a map, empty when nothing fits, and by
    // name it is an optional.
    const QVariantMap first = store->informationOfQuartzType(1, 0);
    EXPECT_EQ(first.value(QStringLiteral("QuartzName")).toString(), QStringLiteral("First.qtz"));
    EXPECT_EQ(first.value(QStringLiteral("ThumbnailName")).toString(), QStringLiteral("First.png"));
    EXPECT_TRUE(store->informationOfQuartzType(1, 3).isEmpty()); // index equal to the count
    EXPECT_TRUE(store->informationOfQuartzType(1, -1).isEmpty());
    EXPECT_TRUE(store->informationOfQuartzType(7, 0).isEmpty());

    EXPECT_TRUE(store->informationOfQuartzType(1, QStringLiteral("Second.qtz")).has_value());
    // Names are matched with regard to case.
    EXPECT_FALSE(store->informationOfQuartzType(1, QStringLiteral("second.qtz")).has_value());
    // No "Custom.qtz" rule here: no motion is really named so.
    EXPECT_FALSE(store->informationOfQuartzType(1, QStringLiteral("Custom.qtz")).has_value());
}

TEST_F(TemplateStore, CustomNamesTheLastMotionOrSubtitleOnly)
{
    // "Last" means last in load order. Of First, Deep and Second that is Second; the subtitles
    // have only one item, so it is the last one too.
    const QuartzItem* motion = store->quartzItemWithInformation(
        info(QStringLiteral("QuartzType_Motion"), QStringLiteral("Custom.qtz")));
    ASSERT_TRUE(motion);
    EXPECT_EQ(motion->strQuartzName(), QStringLiteral("Second.qtz"));
    const QuartzItem* sub = store->quartzItemWithInformation(
        info(QStringLiteral("QuartzType_Subtitle"), QStringLiteral("Custom.qtz")));
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->strQuartzName(), QStringLiteral("Sub.qtz"));
    // In other folders it is an ordinary exact name.
    const QuartzItem* transition = store->quartzItemWithInformation(
        info(QStringLiteral("QuartzType_Transition"), QStringLiteral("Custom.qtz")));
    ASSERT_TRUE(transition);
    // Custom.qtz comes from folder 1 and is at the front, while the last transition is Lost.qtz.
    // Taking the last item here would fail.
    EXPECT_EQ(transition, store->oTransitionQuartzController()->mtAryQuartzItems().front().get());
    EXPECT_FALSE(
        store->quartzItemWithInformation(info(QStringLiteral("QuartzType_Slideshow"), QStringLiteral("Custom.qtz"))));
    EXPECT_FALSE(
        store->quartzItemWithInformation(info(QStringLiteral("QuartzType_Text"), QStringLiteral("Custom.qtz"))));
    // A motion renderer made for the custom motion resolves to the last motion.
    QSizeF size;
    // Returns the item and reports the requested size through the second argument.
    EXPECT_EQ(store->motionItemWithInformation(
                  info(QStringLiteral("QuartzType_Motion"), QStringLiteral("Custom.qtz"), 320, 240), &size),
              motion);
    EXPECT_EQ(size, QSizeF(320, 240));

    // An empty folder has no last item.
    QTemporaryDir empty;
    // Controllers made directly for kinds 1 and 2, the two where Custom.qtz stands for the last
    // item. With no items the answer must be null instead of a read past an empty list.
    QuartzController emptyMotions(empty.path(), 1);
    EXPECT_EQ(emptyMotions.getQuartzItemByName(QStringLiteral("Custom.qtz")), nullptr);
    QuartzController missingFolder(empty.filePath(QStringLiteral("none")), 2);
    EXPECT_EQ(missingFolder.getQuartzItemByName(QStringLiteral("Custom.qtz")), nullptr);
}

TEST_F(TemplateStore, FactoriesCheckKindNameCompositionAndSize)
{
    const QString slideshow = QStringLiteral("QuartzType_Slideshow"),
                  transition = QStringLiteral("QuartzType_Transition");
    const QString text = QStringLiteral("QuartzType_Text"), subtitle = QStringLiteral("QuartzType_Subtitle");

    // Fractions are cut, not rounded: 100.7 gives 100, where rounding would give 101.
    auto plain = store->renderWithInformation(
        info(QStringLiteral("QuartzType_Motion"), QStringLiteral("First.qtz"), 100.7, 75.2));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->size(), QSize(100, 75));
    EXPECT_TRUE(store->slideshowRendererWithInformation(info(slideshow, QStringLiteral("Show.qtz"), 320, 240)));
    // Works on the same slideshow item as the line above but needs the composition named under
    // QuartzIndex. NoIndex.qtz, tried at the end, fails for lack of it.
    EXPECT_TRUE(store->indexsRenderWithInformation(info(slideshow, QStringLiteral("Show.qtz"), 320, 240)));
    EXPECT_TRUE(store->transitionRenderWithInformation(info(transition, QStringLiteral("Zed.qtz"), 320, 240)));
    EXPECT_TRUE(store->textRenderWithInformation(info(text, QStringLiteral("Words.qtz"), 320, 240)));

    // Kind mismatches.
    EXPECT_FALSE(store->slideshowRendererWithInformation(info(transition, QStringLiteral("Zed.qtz"), 320, 240)));
    EXPECT_FALSE(store->transitionRenderWithInformation(info(slideshow, QStringLiteral("Show.qtz"), 320, 240)));
    EXPECT_FALSE(store->textRenderWithInformation(info(subtitle, QStringLiteral("Sub.qtz"), 320, 240)));
    // quartzItemWithInformation would find Sub.qtz for this name and kind, but the motion lookup
    // accepts motions only.
    EXPECT_FALSE(store->motionItemWithInformation(info(subtitle, QStringLiteral("Custom.qtz"), 320, 240)));
    EXPECT_FALSE(store->indexsRenderWithInformation(info(transition, QStringLiteral("Zed.qtz"), 320, 240)));
    // Unknown kinds and names.
    EXPECT_FALSE(
        store->renderWithInformation(info(QStringLiteral("QuartzType_Indexs"), QStringLiteral("Show.qtz"), 320, 240)));
    EXPECT_FALSE(store->renderWithInformation(info(transition, QStringLiteral("Nobody.qtz"), 320, 240)));
    // No composition: the file did not load, or there is no index composition.
    EXPECT_TRUE(store->quartzItemWithInformation(info(transition, QStringLiteral("Lost.qtz"))));
    EXPECT_FALSE(store->transitionRenderWithInformation(info(transition, QStringLiteral("Lost.qtz"), 320, 240)));
    EXPECT_FALSE(store->indexsRenderWithInformation(info(slideshow, QStringLiteral("NoIndex.qtz"), 320, 240)));
}

TEST_F(TemplateStore, ASizeOfZeroGivesNoRendererAndIsLogged)
{
    struct Size {
        double w, h;
    };
    // Both zero sides, a width of 0.5 that is cut to 0, a negative width and one far too large.
    // Zed.qtz itself renders at 320 x 240, so the size alone is the reason for refusal.
    for (Size s : {Size{0, 480}, Size{640, 0}, Size{0.5, 480}, Size{-5, 480}, Size{1e9, 480}}) {
        // A new capture in each round, so that every bad size has to produce its own message.
        LogCapture log;
        EXPECT_FALSE(store->transitionRenderWithInformation(
            info(QStringLiteral("QuartzType_Transition"), QStringLiteral("Zed.qtz"), s.w, s.h)))
            << s.w << " x " << s.h;
        // Must match the spelling of the logged message exactly.
        EXPECT_TRUE(log.contains(QStringLiteral("Invilidate Size")));
    }
    // No size given at all reads as 0 x 0.
    EXPECT_FALSE(store->renderWithInformation(info(QStringLiteral("QuartzType_Text"), QStringLiteral("Words.qtz"))));
}

// Property lists come from outside: a special file or a link loop named ".plist" is skipped
// with a log line instead of hanging the store or filling memory, and numbers that make no
// sense are ignored or cut rather than handed to the timeline and the renderers.
TEST(TemplateStoreInput, SpecialFilesAreSkippedAndBadNumbersIgnored)
{
    Fixture f;
    const QString motions = QStringLiteral("Template/Motions/");
    f.addTemplate(motions + QStringLiteral("a"), QStringLiteral("Good.qtz"), QStringLiteral("QuartzType_Motion"));
    f.addTemplate(motions + QStringLiteral("b"), QStringLiteral("Negative.qtz"), QStringLiteral("QuartzType_Motion"),
                  true, true, {{QStringLiteral("BestDuration"), -3.0}});
    f.addTemplate(motions + QStringLiteral("c"), QStringLiteral("Words.qtz"), QStringLiteral("QuartzType_Motion"), true,
                  true, {{QStringLiteral("BestDuration"), QStringLiteral("long")}});
    // Bad values inside nested maps: a huge number, a negative zoom, and a text where MaskInfo
    // should be a map.
    f.addTemplate(motions + QStringLiteral("d"), QStringLiteral("Far.qtz"), QStringLiteral("QuartzType_Motion"), true,
                  true,
                  {{QStringLiteral("DefaultArguments"),
                    QVariantMap{{QStringLiteral("FromInfo"),
                                 QVariantMap{{QStringLiteral("X"), 1e200}, {QStringLiteral("Zoom"), -4.0}}},
                                {QStringLiteral("MaskInfo"), QStringLiteral("wide")}}}});
    // Not-a-number survives only in the binary form.
    const QString nanDir = QDir(f.root()).filePath(motions + QStringLiteral("e"));
    // Written by hand because addTemplate only writes the XML form.
    QDir().mkpath(nanDir);
    ASSERT_TRUE(PropertyList::writeFile(QVariantMap{{QStringLiteral("QuartzName"), QStringLiteral("NaN.qtz")},
                                                    {QStringLiteral("QuartzType"), QStringLiteral("QuartzType_Motion")},
                                                    {QStringLiteral("BestDuration"), std::nan("")}},
                                        QDir(nanDir).filePath(QStringLiteral("NaN.plist")),
                                        PropertyList::Format::Binary));
    Fixture::write(QDir(nanDir).filePath(QStringLiteral("NaN.qtz")), kComposition);

    const QString special = QDir(f.root()).filePath(motions + QStringLiteral("z"));
    QDir().mkpath(special);
    // Reading from this link never reaches an end, so loading it as a file would fill memory.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), QDir(special).filePath(QStringLiteral("Zero.plist"))));
    // Opening a pipe for reading normally blocks until a writer appears, and here none does.
    ASSERT_EQ(::mkfifo(QFile::encodeName(QDir(special).filePath(QStringLiteral("Fifo.plist"))).constData(), 0600), 0);
    // The target is relative to the link's own folder, so the link points at itself and cannot be
    // resolved.
    ASSERT_EQ(
        ::symlink("Loop.plist", QFile::encodeName(QDir(special).filePath(QStringLiteral("Loop.plist"))).constData()),
        0);

    LogCapture log;
    const RenderController store(QStringList{f.root()});
    for (const char* name : {"Zero.plist", "Fifo.plist", "Loop.plist"})
        EXPECT_TRUE(log.contains(QString::fromLatin1(name))) << name;

    // Keyed by name, so the checks do not depend on load order. The pointers own nothing, so the
    // store must outlive the map.
    std::map<QString, const QuartzItem*> byName;
    for (const auto& item : store.quartzItemsOfQuartzType(1))
        byName[item->strQuartzName()] = item.get();
    // Good, Negative, Words, NaN and Far, with none of the three special files. It has to be an
    // ASSERT: operator[] adds a null pointer for a missing name, and the lines below dereference
    // what they get.
    ASSERT_EQ(byName.size(), 5u);
    EXPECT_DOUBLE_EQ(byName["Good.qtz"]->dBestDuration(), 2.5);
    for (const char* bad : {"Negative.qtz", "Words.qtz", "NaN.qtz"}) {
        EXPECT_EQ(byName[bad]->dBestDuration(), 0.0) << bad;
        // The key must be gone from the information map as well, or callers reading the map would
        // still meet the bad number.
        EXPECT_FALSE(byName[bad]->dicInformation().contains(QStringLiteral("BestDuration"))) << bad;
    }
    EXPECT_TRUE(log.contains(QStringLiteral("BestDuration")));
    const QVariantMap arguments = byName["Far.qtz"]->dicInformation().value(QStringLiteral("DefaultArguments")).toMap();
    const QVariantMap from = arguments.value(QStringLiteral("FromInfo")).toMap();
    // A missing key reads as 0, so X may be cut or dropped. Zoom has to be present with a positive
    // value, since 0 would fail.
    EXPECT_LE(from.value(QStringLiteral("X")).toDouble(), 8.0);
    EXPECT_GT(from.value(QStringLiteral("Zoom")).toDouble(), 0.0);
    EXPECT_FALSE(arguments.contains(QStringLiteral("MaskInfo")));
}

} // namespace
