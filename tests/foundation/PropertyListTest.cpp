/*
 * Checks property lists from several sides: values written and read back in the binary and XML
 * forms, hand-built input that must be refused or read exactly, files on disk including links and
 * special files, and binary output compared with what libplist reads from it. everyType supplies
 * the shared sample tree, and binaryPlist assembles binary lists byte by byte, so that a test can
 * state self references or deep nesting. A failed read shows as an invalid QVariant and a failed
 * write as empty bytes; an optional QString receives the reason.
 */
#include "foundation/PropertyList.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPointF>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Integers are given as qint64 because the round trip also checks the type ids that come back. The
// reals 3.25 and 3.5 are exact in binary, so they can be compared with plain equality.
QVariantMap everyType()
{
    // The UTF-8 literal is split after \x9f because the next letter, e, is itself a hex digit and
    // would join the escape. The data value states its length of 3, since a zero byte at its start
    // would otherwise end it.
    return QVariantMap{
        {"bool", true},
        {"false", false},
        {"int", qint64(42)},
        {"negative", qint64(-123456789012)},
        {"max", std::numeric_limits<qint64>::max()},
        {"real", 3.25},
        {"string", QString::fromUtf8("Gr\xc3\xbc\xc3\x9f"
                                     "e \xe2\x9c\x93")},
        {"empty", QString("")},
        {"markup & <keys>", QString("a < b && c > \"d\"")},
        {"data", QByteArray("\x00\x01\xff", 3)},
        {"date", QDateTime(QDate(2020, 2, 29), QTime(12, 30, 15), QTimeZone::utc())},
        {"list", QVariantList{qint64(1), QString("two"), QVariantList{3.5}}},
        {"dict", QVariantMap{{"nested", QVariantMap{{"deep", qint64(7)}}}}},
    };
}

// A binary property list built by hand: each object is its marker (and inline bytes) followed
// by its references; offsets and references take two bytes.
struct RawObject {
    // A head that holds a zero byte needs an explicit length, as in QByteArray("\x10\x00", 2);
    // built from a plain literal it would stop at the zero.
    QByteArray head;
    // Indexes into the object list handed to binaryPlist. They are written unchecked, so a test
    // can point an object at itself or past the end of the table.
    std::vector<int> refs;
};

// Lays out the 8-byte header, the objects, the offset table and the 32-byte trailer, in that
// order. For one object {"\xA1", {0}} the object starts at offset 8 and takes 3 bytes, the table
// starts at 11 and takes 2, and the whole list is 45 bytes.
QByteArray binaryPlist(const std::vector<RawObject>& objects, int top = 0)
{
    // High byte first: 300 becomes 01 2C. Only 16 bits are kept, so object indexes, the object
    // count and all offsets have to stay below 65536.
    auto be16 = [](int v) { return QByteArray(1, char((v >> 8) & 0xff)) + char(v & 0xff); };
    QByteArray out("bplist00");
    std::vector<int> offsets;
    for (const RawObject& o : objects) {
        offsets.push_back(int(out.size()));
        out += o.head;
        for (int r : o.refs)
            out += be16(r);
    }
    const int table = int(out.size());
    for (int off : offsets)
        out += be16(off);
    QByteArray trailer(32, '\0');
    // Bytes 6 and 7 give the width of an offset and of a reference, and must agree with what be16
    // writes. The three numbers that follow are 8 bytes each, high byte first, so setting their
    // last two bytes at 14, 22 and 30 is enough.
    trailer[6] = 2;
    trailer[7] = 2;
    trailer.replace(14, 2, be16(int(objects.size())));
    trailer.replace(22, 2, be16(top));
    trailer.replace(30, 2, be16(table));
    return out + trailer;
}

} // namespace

TEST(PropertyListTest, RoundTripsEveryValueTypeInBothForms)
{
    const QVariantMap root = everyType();
    for (auto format : {PropertyList::Format::Binary, PropertyList::Format::Xml}) {
        QString error;
        const QByteArray bytes = PropertyList::write(root, format, &error);
        ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
        EXPECT_EQ(bytes.startsWith("bplist00"), format == PropertyList::Format::Binary);
        // The reader is not told which form it gets and has to recognise it from the bytes.
        const QVariant back = PropertyList::read(bytes, &error);
        ASSERT_TRUE(back.isValid()) << error.toStdString();
        const QVariantMap map = back.toMap();
        for (auto it = root.cbegin(); it != root.cend(); ++it)
            EXPECT_EQ(map.value(it.key()), it.value()) << it.key().toStdString();
        // QVariant equality lets numbers of different types match, so the types are checked
        // separately.
        EXPECT_EQ(map.value("int").typeId(), QMetaType::LongLong);
        EXPECT_EQ(map.value("real").typeId(), QMetaType::Double);
        EXPECT_EQ(map.value("bool").typeId(), QMetaType::Bool);
    }
}

TEST(PropertyListTest, ReadsAHandWrittenXmlList)
{
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>QuartzName</key><string>Fade &amp; Slide.qtz</string>
  <key>NormalDuration</key><real>4.5</real>
  <key>Count</key><integer>-3</integer>
  <key>Enabled</key><true/>
  <key>Empty</key><array/>
</dict>
</plist>)";
    QString error;
    const QVariantMap map = PropertyList::read(xml, &error).toMap();
    // Checked before the values, because toMap turns a failed read into an empty map that looks
    // like an empty dictionary.
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(map.value("QuartzName").toString(), "Fade & Slide.qtz");
    EXPECT_DOUBLE_EQ(map.value("NormalDuration").toDouble(), 4.5);
    EXPECT_EQ(map.value("Count").toLongLong(), -3);
    EXPECT_TRUE(map.value("Enabled").toBool());
    // An absent key would give an invalid type here, so this tells an empty array from a lost one.
    EXPECT_EQ(map.value("Empty").typeId(), QMetaType::QVariantList);
}

TEST(PropertyListTest, BadInputFailsWithAMessage)
{
    const QByteArray valid = PropertyList::write(everyType());
    // The cases go from no bytes at all to well-framed lists with bad references. A binary trailer
    // is located from the end of the data, so a single missing byte shifts every field in it. The
    // two hand-built lists each hold one object: reference 0 leads back to itself and reference 5
    // has no entry.
    std::vector<std::pair<const char*, QByteArray>> cases{
        {"empty", QByteArray()},
        {"garbage", QByteArray("this is not a property list at all")},
        {"binary magic only", QByteArray("bplist00")},
        {"half a binary list", valid.left(valid.size() / 2)},
        {"binary without trailer", valid.left(valid.size() - 1)},
        {"self-referencing array", binaryPlist({{"\xA1", {0}}})},
        {"reference past the table", binaryPlist({{"\xA1", {5}}})},
        {"unterminated xml", QByteArray("<?xml version=\"1.0\"?><plist><dict><key>a</key>")},
    };
    for (const auto& [name, bytes] : cases) {
        QString error;
        EXPECT_FALSE(PropertyList::read(bytes, &error).isValid()) << name;
        EXPECT_FALSE(error.isEmpty()) << name;
    }
}

TEST(PropertyListTest, EveryTruncationOfABinaryListIsRefusedWithoutCrashing)
{
    const QByteArray valid = PropertyList::write(everyType());
    // Covers each proper prefix, from zero bytes to one byte short of the whole; the full length
    // is left out because it is valid.
    for (qsizetype n = 0; n < valid.size(); ++n)
        EXPECT_FALSE(PropertyList::read(valid.left(n)).isValid()) << n;
}

TEST(PropertyListTest, RefusesNestingAndExpansionBombs)
{
    // 300 arrays each holding the next: deeper than the reader accepts.
    std::vector<RawObject> chain;
    // Array i refers to object i + 1, and the last one, 299, to the integer added after the loop.
    // All references are therefore valid and depth is the one ground for refusal, which the
    // message has to confirm.
    for (int i = 0; i < 300; ++i)
        chain.push_back({"\xA1", {i + 1}});
    chain.push_back({QByteArray("\x10\x00", 2), {}});
    QString error;
    EXPECT_FALSE(PropertyList::read(binaryPlist(chain), &error).isValid());
    EXPECT_TRUE(error.contains("deep")) << error.toStdString();

    // 40 levels of two references to the same child: small file, 2^40 values when expanded.
    std::vector<RawObject> bomb;
    // The 41 objects take only 324 bytes in all, so neither the file size nor the object count
    // gives the expansion away; the reader has to limit what it produces.
    for (int i = 0; i < 40; ++i)
        bomb.push_back({"\xA2", {i + 1, i + 1}});
    bomb.push_back({QByteArray("\x10\x00", 2), {}});
    // Cleared because the string still holds the previous failure, which would satisfy the check
    // below.
    error.clear();
    EXPECT_FALSE(PropertyList::read(binaryPlist(bomb), &error).isValid());
    EXPECT_FALSE(error.isEmpty());

    QByteArray xml = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < 5000; ++i)
        xml += "<array>";
    EXPECT_FALSE(PropertyList::read(xml).isValid());
}

TEST(PropertyListTest, SharedObjectsWithinLimitsAreRead)
{
    // An array naming the same string twice (binary lists share equal objects).
    const QByteArray bytes = binaryPlist({{"\xA2", {1, 1}}, {"\x52hi", {}}});
    // Both references lead to object 1, so one stored string has to yield two list entries.
    // Repetition alone must not be taken for a cycle.
    const QVariant v = PropertyList::read(bytes);
    EXPECT_EQ(v.toList(), (QVariantList{QString("hi"), QString("hi")}));
}

TEST(PropertyListTest, WritingAnUnsupportedValueFails)
{
    QString error;
    // One unsupported value inside the dictionary makes the whole write fail; no partial list is
    // returned.
    EXPECT_TRUE(
        PropertyList::write(QVariantMap{{"point", QPointF(1, 2)}}, PropertyList::Format::Binary, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(PropertyListTest, WriteFileReplacesByRenameAndLeavesHardLinksAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("list.plist");
    const QString link = dir.filePath("link.plist");
    ASSERT_TRUE(PropertyList::writeFile(QVariantMap{{"v", qint64(1)}}, path));
    // Both names now share one inode, so rewriting the file in place would change what the link
    // shows as well.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);

    ASSERT_TRUE(PropertyList::writeFile(QVariantMap{{"v", qint64(2)}}, path));
    EXPECT_EQ(PropertyList::readFile(path).toMap().value("v").toLongLong(), 2);
    EXPECT_EQ(PropertyList::readFile(link).toMap().value("v").toLongLong(), 1);
    struct stat a {
    }, b{};
    ::stat(QFile::encodeName(path).constData(), &a);
    ::stat(QFile::encodeName(link).constData(), &b);
    // The rename gave path a new inode, while the link kept the old one with its value 1.
    EXPECT_NE(a.st_ino, b.st_ino);
}

TEST(PropertyListTest, ReadFileNamesTheFileInItsError)
{
    QString error;
    EXPECT_FALSE(PropertyList::readFile("/nonexistent/x.plist", &error).isValid());
    EXPECT_TRUE(error.contains("/nonexistent/x.plist"));
}

// A file's reported size says nothing of a device or a pipe: only regular files are read, and
// never past the limit, so none of these can hang or fill memory.
TEST(PropertyListTest, ReadFileRefusesSpecialFilesLoopsAndOversizedFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString zero = dir.filePath("zero.plist"), fifo = dir.filePath("fifo.plist");
    const QString loop = dir.filePath("loop.plist"), folder = dir.filePath("folder.plist");
    const QString huge = dir.filePath("huge.plist");
    // The device reports no size yet never runs out of bytes, so reading to the end would not
    // finish.
    ASSERT_TRUE(QFile::link("/dev/zero", zero));
    // Opening a pipe for reading normally blocks until a writer appears, and none ever does here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The link names itself, so resolving it can never reach a file.
    ASSERT_EQ(::symlink("loop.plist", QFile::encodeName(loop).constData()), 0);
    ASSERT_TRUE(QDir().mkdir(folder));
    {
        QFile f(huge); // sparse: larger than the limit without using the disk
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<plist><dict/></plist>");
        // One byte over the limit is the closest size beyond it.
        ASSERT_TRUE(f.resize(PropertyList::maxInputSize() + 1));
    }
    for (const QString& path : {zero, fifo, loop, folder, huge}) {
        QString error;
        EXPECT_FALSE(PropertyList::readFile(path, &error).isValid()) << qPrintable(path);
        EXPECT_TRUE(error.contains(path)) << qPrintable(error);
    }
    QString error;
    // Repeated for this one file because the loop only requires the path in the message, not a
    // particular reason.
    PropertyList::readFile(zero, &error);
    EXPECT_TRUE(error.contains("not a regular file")) << qPrintable(error);

    // A link to a regular file is still read.
    const QString real = dir.filePath("real.plist"), link = dir.filePath("link.plist");
    ASSERT_TRUE(PropertyList::writeFile(QVariantMap{{"v", qint64(3)}}, real));
    ASSERT_TRUE(QFile::link(real, link));
    EXPECT_EQ(PropertyList::readFile(link).toMap().value("v").toLongLong(), 3);
}

// The binary lists give each literal's length explicitly, since a zero byte inside would otherwise
// cut it short. In the first list, object 0 is a dictionary of one pair whose key is object 1 and
// whose value is object 2.
TEST(PropertyListTest, StringsAndKeysHoldingNulCharactersAreRead)
{
    // A dictionary {"k\0": "a\0b"} and a UTF-16 string holding U+0000: read, not refused by an abort.
    const QByteArray ascii = binaryPlist({{"\xD1", {1, 2}},
                                          {QByteArray("\x52k\0", 4), {}},
                                          {QByteArray("\x53"
                                                      "a\0b",
                                                      5),
                                           {}}});
    const QVariantMap map = PropertyList::read(ascii).toMap();
    // The expected strings are joined from QChar(0), because a QString made from a plain literal
    // would end at the zero.
    EXPECT_EQ(map.value(QString("k") + QChar(0)).toString(), QString("a") + QChar(0) + "b");

    const QByteArray utf16 = binaryPlist({{QByteArray("\x62\x00\x41\x00\x00", 5), {}}});
    EXPECT_EQ(PropertyList::read(utf16).toString(), QString("A") + QChar(0));
}

namespace {

// The tree read back by libplist's own binary reader, printed as XML by libplist.
std::string libraryXmlOfBinary(const QByteArray& binary)
{
    // The caller owns both the node and the XML buffer, so the text is copied before each is
    // released with its own libplist function. An unreadable list gives a fixed text that no XML
    // output can equal, which makes the comparison fail with a visible cause.
    plist_t node = nullptr;
    plist_from_bin(binary.constData(), uint32_t(binary.size()), &node);
    if (!node)
        return "(unreadable)";
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(node, &xml, &length);
    std::string text(xml ? xml : "", length);
    plist_to_xml_free(xml);
    plist_free(node);
    return text;
}

} // namespace

// The binary writer is our own; the library reads what it writes as the same tree, across the
// widths of counts, references and offsets.
TEST(PropertyListTest, BinaryOutputReadsTheSameInAnIndependentReader)
{
    // The 70000 entries push the array count past 65535, the most two bytes can hold. Every third
    // entry is an integer, from 0 up to 68389023, so several integer widths occur; the others
    // repeat 40 strings, which gives the sharing of equal strings something to do.
    QVariantList many;
    for (int i = 0; i < 70000; ++i)
        many.append(i % 3 == 0 ? QVariant(qint64(i) * 977) : QVariant(QStringLiteral("$class%1").arg(i % 40)));
    // Twenty pairs exceed the 14 that fit into a marker byte, so the count has to be written
    // separately. The values are 300 to 319 characters long, which takes a two-byte length.
    QVariantMap wide;
    for (int i = 0; i < 20; ++i)
        wide.insert(QStringLiteral("key%1").arg(i), QString(300 + i, QChar(u'x')));
    const std::vector<std::pair<const char*, QVariant>> cases = {
        {"every type", everyType()},
        {"long strings and data", QVariantMap{{"text", QString(20, QChar(0x263A))}, {"data", QByteArray(70000, 'd')}}},
        {"a dictionary of 20 long values", wide},
        {"70000 objects", QVariantMap{{"$objects", many}}},
        {"a bare string", QString("top")},
    };
    for (const auto& [name, tree] : cases) {
        QString error;
        const QByteArray binary = PropertyList::write(tree, PropertyList::Format::Binary, &error);
        ASSERT_FALSE(binary.isEmpty()) << name << ": " << error.toStdString();
        const QByteArray xml = PropertyList::write(tree, PropertyList::Format::Xml, &error);
        // The texts are compared exactly, so the XML writer's layout has to match libplist's as
        // well as its values.
        EXPECT_EQ(libraryXmlOfBinary(binary), xml.toStdString()) << name;
        EXPECT_EQ(PropertyList::read(binary, &error), PropertyList::read(xml, &error)) << name;
    }
}

TEST(PropertyListTest, BinaryOutputStoresEqualStringsOnce)
{
    QVariantList objects;
    for (int i = 0; i < 1000; ++i)
        objects.append(QVariantMap{{"AudioName", QString("song.mp3")}, {"$class", QString("MusicItem")}});
    // Each dictionary costs at most 13 bytes: one marker, eight for its references, two for its
    // offset and two for the array's reference to it. That makes 13000 for all of them, which
    // leaves under 1000 for the strings, header and trailer.
    const QByteArray binary = PropertyList::write(QVariantMap{{"$objects", objects}});
    // 1000 dictionaries of four two-byte references and a two-byte offset each; the four
    // strings once (stored each time, they would add 24 bytes per dictionary).
    EXPECT_LT(binary.size(), 1000 * 14);
}
