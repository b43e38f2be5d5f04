/*
 * Writes records to keyed archives and reads them back, and feeds hand-made archives to the reader
 * to see what it refuses. A record encodes its fields by key in encodeWithCoder; the reader finds
 * the class by the name stored under $class and builds the record through a static decodeWithCoder
 * or a constructor taking the unarchiver. The fixture registers those names before the first test,
 * because a name that is not registered fails to decode. An archive is a property list with the
 * value under root, so tests can build or inspect one with PropertyList alone.
 */
#include "foundation/KeyedArchiver.h"
#include "foundation/KeyedUnarchiver.h"
#include "foundation/PropertyList.h"

#include <QFile>
#include <QPointF>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A record holding one field of every kind; its members start at non-zero values so a test
// can tell "decoded as 0" from "left at the initialiser's value".
class Sample : public Archivable {
public:
    int count = 7;
    qint64 big = 7;
    double ratio = 7.5;
    bool flag = true;
    QString name = "default";
    QByteArray bytes = "default";
    QColor colour = Qt::red;
    QImage picture;
    // Empty by default, so a chain of children ends at the first Sample that was given none.
    std::shared_ptr<Sample> child;
    QVariantList list{1};
    QVariantMap dict{{"k", 1}};

    QString archiveClassName() const override { return "TestSample"; }
    void encodeWithCoder(KeyedArchiver& c) override
    {
        // The 32-bit count and the 64-bit big both go through encodeInt. The width matters on
        // reading, where decodeInt refuses a value that does not fit 32 bits.
        c.encodeInt("count", count);
        c.encodeInt("big", big);
        c.encodeDouble("ratio", ratio);
        c.encodeBool("flag", flag);
        c.encodeString("name", name);
        c.encodeData("bytes", bytes);
        c.encodeColor("colour", colour);
        c.encodeImage("picture", picture);
        c.encodeObject("child", child);
        c.encodeArray("list", list);
        c.encodeDictionary("dict", dict);
    }
    static std::shared_ptr<Sample> decodeWithCoder(KeyedUnarchiver& c)
    {
        // Each field takes whatever the coder returns, including the zero or empty value of a
        // missing key. Nothing is checked here: a field of the wrong kind makes the whole
        // unarchiving fail, so the half-filled record never reaches the caller.
        auto s = std::make_shared<Sample>();
        s->count = c.decodeInt("count");
        s->big = c.decodeInt64("big");
        s->ratio = c.decodeDouble("ratio");
        s->flag = c.decodeBool("flag");
        s->name = c.decodeString("name");
        s->bytes = c.decodeData("bytes");
        s->colour = c.decodeColor("colour");
        s->picture = c.decodeImage("picture");
        s->child = c.decodeObject<Sample>("child");
        s->list = c.decodeArray("list");
        s->dict = c.decodeDictionary("dict");
        return s;
    }
};

// A record read through its decoding constructor.
class Other : public Archivable {
public:
    QString label;
    std::vector<std::shared_ptr<Sample>> samples;
    Other() = default;
    // Values are looked up by key, so the order of decoding need not match the order of encoding.
    explicit Other(KeyedUnarchiver& c) : label(c.decodeString("label")), samples(c.decodeObjects<Sample>("samples")) {}
    QString archiveClassName() const override { return "TestOther"; }
    void encodeWithCoder(KeyedArchiver& c) override
    {
        c.encodeString("label", label);
        c.encodeObjects("samples", samples);
    }
};

// A record that refers to itself, to show that encoding a cycle fails instead of recursing.
class Loop : public Archivable {
public:
    std::shared_ptr<Loop> next;
    QString archiveClassName() const override { return "TestLoop"; }
    // This class is only encoded, never read back, so it has no decoder and is not registered.
    void encodeWithCoder(KeyedArchiver& c) override { c.encodeObject("next", next); }
};

class KeyedArchiverTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The name must equal what archiveClassName returns, since that is the name stored with
        // the record and looked up on reading.
        KeyedClassRegistry::registerClass<Sample>("TestSample");
        KeyedClassRegistry::registerClass<Other>("TestOther");
    }

    static QImage checkerImage()
    {
        QImage img(3, 2, QImage::Format_ARGB32);
        // Every pixel gets a different colour and the alpha runs from 128 to 130, so swapped rows
        // or columns or a lost alpha channel would show. Pixel (2, 1), for instance, is red 80,
        // green 100, blue 200, alpha 130.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                img.setPixel(x, y, qRgba(40 * x, 100 * y, 200, 128 + x));
        return img;
    }

    // An archive file around a hand-made root value.
    static QByteArray rawArchive(const QVariant& root)
    {
        // The header entries are needed: a dictionary holding only root is refused as not a keyed
        // archive.
        return PropertyList::write(QVariantMap{{"$archiver", "KeyedArchive"}, {"$version", qint64(1)}, {"root", root}});
    }

    static QVariantMap sampleDict(const QVariantMap& fields)
    {
        // The class name goes in last and replaces any $class among the given fields.
        QVariantMap m = fields;
        m.insert("$class", "TestSample");
        return m;
    }
};

} // namespace

TEST_F(KeyedArchiverTest, RoundTripsEveryValueType)
{
    auto s = std::make_shared<Sample>();
    s->count = -12;
    // One above the lowest 64-bit integer. A detour through a double would round it to the lowest
    // one, so this catches a loss of precision as well as a cut to 32 bits.
    s->big = std::numeric_limits<qint64>::min() + 1;
    s->ratio = 0.1;
    s->flag = false;
    s->name = QString::fromUtf8("Caf\xc3\xa9");
    // The explicit length keeps the leading zero byte, at which the array would otherwise end.
    s->bytes = QByteArray("\x00\x7f\xff", 3);
    s->colour = QColor::fromRgbF(0.25f, 0.5f, 0.75f, 0.5f);
    s->picture = checkerImage();
    s->child = std::make_shared<Sample>();
    s->child->name = "inner";
    // One element of each kind a list may mix. A record enters through archiveObjectValue and is
    // taken out again through archiveObjectFromValue, while a colour travels as an ordinary
    // variant.
    s->list = {qint64(1),
               2.5,
               true,
               QString("s"),
               QVariant::fromValue(QColor(Qt::blue)),
               archiveObjectValue(std::make_shared<Sample>()),
               QVariantList{QString("nested")}};
    // A plain dictionary that happens to hold "$class" must not read back as a record.
    s->dict = {{"$class", QString("TestSample")}, {"x", qint64(3)}};

    QString error;
    const QByteArray data = KeyedArchiver::archivedDataWithRootObject(s, &error);
    ASSERT_FALSE(data.isEmpty()) << error.toStdString();
    // This is the header of a binary property list, as opposed to the XML form.
    EXPECT_TRUE(data.startsWith("bplist00"));

    auto back = KeyedUnarchiver::unarchiveRootObject<Sample>(data, &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(back->count, -12);
    EXPECT_EQ(back->big, s->big);
    EXPECT_DOUBLE_EQ(back->ratio, 0.1);
    EXPECT_FALSE(back->flag);
    EXPECT_EQ(back->name, s->name);
    EXPECT_EQ(back->bytes, s->bytes);
    // Compared as 8-bit channels, so a tiny difference in the floating-point components does not
    // matter.
    EXPECT_EQ(back->colour.rgba(), s->colour.rgba());
    // Loading chooses its own pixel format, and images in different formats do not compare equal,
    // so both sides are brought to ARGB32 first.
    EXPECT_EQ(back->picture.convertToFormat(QImage::Format_ARGB32), s->picture);
    ASSERT_TRUE(back->child);
    EXPECT_EQ(back->child->name, "inner");

    ASSERT_EQ(back->list.size(), 7);
    EXPECT_EQ(back->list[0].toLongLong(), 1);
    EXPECT_DOUBLE_EQ(back->list[1].toDouble(), 2.5);
    EXPECT_TRUE(back->list[2].toBool());
    EXPECT_EQ(back->list[3].toString(), "s");
    EXPECT_EQ(back->list[4].value<QColor>(), QColor(Qt::blue));
    EXPECT_TRUE(archiveObjectFromValue<Sample>(back->list[5]));
    EXPECT_EQ(back->list[6].toList().value(0).toString(), "nested");

    EXPECT_EQ(back->dict.value("$class").toString(), "TestSample");
    EXPECT_EQ(back->dict.value("x").toLongLong(), 3);
}

TEST_F(KeyedArchiverTest, RoundTripsListsOfRecordsAndDictionaryRoots)
{
    auto o = std::make_shared<Other>();
    o->label = "two";
    o->samples = {std::make_shared<Sample>(), std::make_shared<Sample>()};
    // Only the second sample is changed, so the check below also shows that the order is kept.
    o->samples[1]->count = 2;
    auto back = KeyedUnarchiver::unarchiveRootObject<Other>(KeyedArchiver::archivedDataWithRootObject(o));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->label, "two");
    ASSERT_EQ(back->samples.size(), 2u);
    EXPECT_EQ(back->samples[1]->count, 2);

    // A dictionary root, as a template's information dictionary is dragged.
    const QVariantMap info{{"QuartzName", "A.qtz"}, {"QuartzType", "QuartzType_Motion"}, {"Duration", 4.0}};
    // Here the root is a plain dictionary rather than a record, so no registered class is
    // involved.
    EXPECT_EQ(KeyedUnarchiver::unarchiveObjectWithData(KeyedArchiver::archivedData(info)).toMap(), info);
}

// A record written again under a key it already wrote keeps the last value; a picture changed
// in place between two archives is stored as it is at each.
class Rewriter : public Archivable {
public:
    QImage picture;
    QString archiveClassName() const override { return "TestRewriter"; }
    void encodeWithCoder(KeyedArchiver& c) override
    {
        // The two values for count are written with name between them, which shows that the
        // replacement leaves other entries alone.
        c.encodeInt("count", 1);
        c.encodeString("name", "first");
        c.encodeInt("count", 2);
        c.encodeImage("picture", picture);
    }
};

TEST_F(KeyedArchiverTest, LaterValuesReplaceEarlierOnesAndPicturesAreStoredAsTheyAre)
{
    auto r = std::make_shared<Rewriter>();
    r->picture = QImage(4, 4, QImage::Format_ARGB32);
    r->picture.fill(Qt::red);
    // Rewriter is not registered and cannot be decoded as a record, so the archive is opened as a
    // bare property list.
    const QVariantMap first =
        PropertyList::read(KeyedArchiver::archivedDataWithRootObject(r)).toMap().value("root").toMap();
    EXPECT_EQ(first.value("count").toLongLong(), 2);
    EXPECT_EQ(first.value("name").toString(), "first");
    EXPECT_EQ(first.size(), 4); // count, name, picture and the class name

    // The same image object is repainted. An encoding remembered from the first archive would come
    // back red.
    r->picture.fill(Qt::blue);
    QImage picture;
    // A picture is stored as a dictionary whose data entry holds an encoded image, and
    // loadFromData detects the format from the bytes.
    picture.loadFromData(PropertyList::read(KeyedArchiver::archivedDataWithRootObject(r))
                             .toMap()
                             .value("root")
                             .toMap()
                             .value("picture")
                             .toMap()
                             .value("data")
                             .toByteArray());
    EXPECT_EQ(picture.pixelColor(1, 1), QColor(Qt::blue));
}

TEST_F(KeyedArchiverTest, MissingKeysReadAsZeroFalseAndNothing)
{
    // The record holds nothing but its class name. An absent key is no error, unlike a key holding
    // a value of the wrong kind.
    auto back = KeyedUnarchiver::unarchiveRootObject<Sample>(rawArchive(sampleDict({})));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->count, 0);
    EXPECT_EQ(back->big, 0);
    EXPECT_EQ(back->ratio, 0.0);
    EXPECT_FALSE(back->flag);
    EXPECT_TRUE(back->name.isNull());
    EXPECT_TRUE(back->bytes.isEmpty());
    EXPECT_FALSE(back->colour.isValid());
    EXPECT_TRUE(back->picture.isNull());
    EXPECT_FALSE(back->child);
    EXPECT_TRUE(back->list.isEmpty());
    EXPECT_TRUE(back->dict.isEmpty());
}

TEST_F(KeyedArchiverTest, NullValuesAreNotStored)
{
    auto s = std::make_shared<Sample>();
    // The name has to come back null and not merely empty, which is why isNull is checked below.
    s->name = QString();
    s->colour = QColor();
    s->picture = QImage();
    auto back = KeyedUnarchiver::unarchiveRootObject<Sample>(KeyedArchiver::archivedDataWithRootObject(s));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->name.isNull());
    EXPECT_FALSE(back->colour.isValid());
    EXPECT_TRUE(back->picture.isNull());
    EXPECT_FALSE(back->child);
}

TEST_F(KeyedArchiverTest, IntegersAndRealsConvertWithinRange)
{
    // A real read as an integer is cut towards zero, so 3.9 gives 3 and not 4. An integer widens
    // to a real, and a flag is true for the non-zero value 2.
    auto back = KeyedUnarchiver::unarchiveRootObject<Sample>(
        rawArchive(sampleDict({{"count", 3.9}, {"ratio", qint64(4)}, {"flag", qint64(2)}})));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->count, 3);
    EXPECT_EQ(back->ratio, 4.0);
    EXPECT_TRUE(back->flag);
}

TEST_F(KeyedArchiverTest, CorruptArchivesFailCleanly)
{
    const QByteArray good = KeyedArchiver::archivedDataWithRootObject(std::make_shared<Sample>());
    QVariant deep = sampleDict({});
    // Each pass wraps the record so far as the child of a new one. The result is 201 records
    // inside each other, deeper than the reader accepts.
    for (int i = 0; i < 200; ++i)
        deep = sampleDict({{"child", deep}});

    struct Case {
        const char* name;
        QByteArray data;
        // A piece of text the error must contain, often the key or class name at fault, so that a
        // case cannot pass by failing for some other reason.
        const char* errorPart;
    };
    // The first four cases spoil the archive as a whole; the others are proper archives around a
    // bad root. For the integer limits, 1 << 40 is 1099511627776 against a 32-bit maximum of
    // 2147483647, and 1e300 is far beyond the 64-bit maximum of about 9.2e18.
    const std::vector<Case> cases{
        {"garbage", QByteArray("\x01\x02garbage\xff", 11), "keyed archive"},
        {"half the file", good.left(good.size() / 2), "keyed archive"},
        {"root is a list", PropertyList::write(QVariantList{1}), "not a keyed archive"},
        {"dictionary without archiver", PropertyList::write(QVariantMap{{"root", 1}}), "not a keyed archive"},
        {"unknown class", rawArchive(QVariantMap{{"$class", "NoSuchClass"}}), "NoSuchClass"},
        {"class name not a string", rawArchive(QVariantMap{{"$class", qint64(5)}}), "class name"},
        {"string where an int belongs", rawArchive(sampleDict({{"count", "seven"}})), "count"},
        {"int too large for 32 bits", rawArchive(sampleDict({{"count", qint64(1) << 40}})), "count"},
        {"real out of integer range", rawArchive(sampleDict({{"big", 1e300}})), "big"},
        {"list where a string belongs", rawArchive(sampleDict({{"name", QVariantList{}}})), "name"},
        {"string where a record belongs", rawArchive(sampleDict({{"child", "x"}})), "child"},
        {"plain dictionary where a record belongs", rawArchive(sampleDict({{"child", QVariantMap{}}})), "child"},
        {"record of another class", rawArchive(sampleDict({{"child", QVariantMap{{"$class", "TestOther"}}}})), "child"},
        {"record where a dictionary belongs", rawArchive(sampleDict({{"dict", sampleDict({})}})), "dict"},
        {"colour with text components",
         rawArchive(sampleDict({{"colour", QVariantMap{{"$class", "Color"}, {"r", "x"}}}})), "colour"},
        {"picture that is not PNG",
         rawArchive(sampleDict({{"picture", QVariantMap{{"$class", "Image"}, {"data", QByteArray("nope")}}}})),
         "picture"},
        {"list of records holding a number",
         rawArchive(QVariantMap{{"$class", "TestOther"}, {"samples", QVariantList{qint64(1)}}}), "samples"},
        {"deep nesting", rawArchive(deep), "deep"},
    };
    for (const Case& c : cases) {
        // Declared inside the loop, so a message left by an earlier case cannot satisfy the check.
        QString error;
        EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithData(c.data, &error).isValid()) << c.name;
        EXPECT_TRUE(error.contains(QLatin1String(c.errorPart))) << c.name << ": " << error.toStdString();
    }
}

TEST_F(KeyedArchiverTest, EveryTruncationOfAnArchiveFails)
{
    auto s = std::make_shared<Sample>();
    s->picture = checkerImage();
    s->child = std::make_shared<Sample>();
    const QByteArray good = KeyedArchiver::archivedDataWithRootObject(s);
    // Covers each prefix from the empty one to the archive less its last byte; the complete
    // archive is left out, as it would decode. A binary property list ends in a trailer that
    // locates its contents, so a missing tail leaves it unreadable.
    for (qsizetype n = 0; n < good.size(); ++n)
        EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithData(good.left(n)).isValid()) << n;
}

TEST_F(KeyedArchiverTest, RootOfTheWrongClassIsRefused)
{
    QString error;
    const QByteArray data = KeyedArchiver::archivedDataWithRootObject(std::make_shared<Sample>());
    // The archive is intact and its class is registered, so the refusal comes from comparing the
    // root's class with the requested one.
    EXPECT_FALSE(KeyedUnarchiver::unarchiveRootObject<Other>(data, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(KeyedArchiverTest, EncodingACycleOrAnUnsupportedValueFails)
{
    auto loop = std::make_shared<Loop>();
    loop->next = loop;
    QString error;
    EXPECT_TRUE(KeyedArchiver::archivedDataWithRootObject(loop, &error).isEmpty());
    EXPECT_TRUE(error.contains("deep"));
    // Breaks the ring, since an object that holds a shared pointer to itself is never freed.
    loop->next.reset();

    error.clear();
    // A QPointF has no form in an archive, and one such entry leaves the whole result empty rather
    // than being skipped.
    EXPECT_TRUE(KeyedArchiver::archivedData(QVariantMap{{"p", QPointF(1, 1)}}, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());

    // Unsigned values above the archive's 64-bit signed integers fail instead of wrapping.
    for (const QVariant& huge : {QVariant::fromValue(qulonglong(1) << 63), QVariant::fromValue(ulong(-1))}) {
        // 1 << 63 is 9223372036854775808, one more than the largest signed 64-bit integer, and
        // would wrap to a negative number. The error is cleared on each pass so that the exact
        // comparison sees this pass's message.
        error.clear();
        EXPECT_TRUE(KeyedArchiver::archivedData(QVariantMap{{"n", huge}}, &error).isEmpty()) << huge.typeName();
        EXPECT_EQ(error, QStringLiteral("integer too large for an archive")) << huge.typeName();
    }

    KeyedArchiver coder;
    // $class is reserved for the record's class name, so a field may not use it as a key. The
    // failure is kept in the coder and read through failed(). A dictionary value may still contain
    // that key, as the round trip above shows.
    coder.encodeInt("$class", 1);
    EXPECT_TRUE(coder.failed());
}

TEST_F(KeyedArchiverTest, ArchiveRootObjectReplacesTheFileByRename)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ProjectData");
    const QString link = dir.filePath("linked");
    auto s = std::make_shared<Sample>();
    s->name = "first";
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(s, path));
    // The hard link keeps the first file reachable after path has been replaced. Writing into the
    // existing file would change what both names show, so "first" under link proves that a new
    // file took its place.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);

    s->name = "second";
    QString error;
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(s, path, &error)) << error.toStdString();
    EXPECT_EQ(KeyedUnarchiver::unarchiveRootObjectWithFile<Sample>(path)->name, "second");
    EXPECT_EQ(KeyedUnarchiver::unarchiveRootObjectWithFile<Sample>(link)->name, "first");

    // The parent folders do not exist, and archiving fails rather than creating them.
    EXPECT_FALSE(KeyedArchiver::archiveRootObject(s, dir.filePath("missing/folder/file"), &error));
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithFile(dir.filePath("absent"), &error).isValid());
    EXPECT_FALSE(error.isEmpty());
}
