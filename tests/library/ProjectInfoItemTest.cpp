// The project header: new values, the date identity, the archive keys and their order, the
// re-stamped modification date, and what a header read from a file with missing or hostile
// values holds.
#include "LibraryTestSupport.h"

#include "foundation/KeyedUnarchiver.h"
#include "foundation/PropertyList.h"
#include "library/ProjectInfoItem.h"

#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Text that does not match the format gives an invalid date, not an error.
QDateTime at(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), "yyyy-MM-dd HH:mm:ss");
}

// The header's field dictionary inside its archive.
QVariantMap archivedFields(const ProjectInfoItemPtr& header)
{
    // Encodes the header for real and parses the bytes back as a plain property list, so tests see
    // the stored keys without going through the decoder. Archiving also changes the header: its
    // modification date is stamped anew.
    const QVariantMap file = PropertyList::read(KeyedArchiver::archivedDataWithRootObject(header)).toMap();
    return file.value("root").toMap();
}

// Builds the archive by hand around the given fields, so a test can leave keys out or store values
// that a normal header would not hold. On failure it records the error and returns null, which is
// why callers assert the result before using it.
ProjectInfoItemPtr decode(const QVariantMap& fields)
{
    // The archive names its class as text, so the class has to be registered before reading.
    librarytest::registerTestClasses();
    QVariantMap root = fields;
    root.insert("$class", "ProjectInfoItem");
    const QVariantMap file{{"$archiver", "KeyedArchive"}, {"$version", qint64(1)}, {"root", root}};
    QString error;
    auto header = KeyedUnarchiver::unarchiveRootObject<ProjectInfoItem>(PropertyList::write(file), &error);
    EXPECT_TRUE(header) << error.toStdString();
    return header;
}

TEST(ProjectInfoItemTest, NewHeaderHasTheDocumentedValuesAndADateIdentity)
{
    // Fixes the clock for the rest of the test, so the dates can be compared exactly and the
    // second header below gets the same one.
    ProjectDateOverride clock([] { return at("2026-01-02 03:04:05"); });
    ProjectInfoItem header;
    EXPECT_EQ(header.strProjectCreationDate(), "2026-01-02 03:04:05");
    EXPECT_EQ(header.strProjectModificationDate(), header.strProjectCreationDate());
    EXPECT_EQ(header.strProjectName(), "New Project");
    EXPECT_EQ(header.iProjectLength(), 0);
    EXPECT_EQ(header.szProjectResolution(), makeSize(1280, 720));
    EXPECT_TRUE(header.imgPreviewImage().isNull());
    EXPECT_FALSE(header.bKeepStandardRatio());
    EXPECT_EQ(header.dSlideZoomValue(), 1.0);
    // Two headers made within one second share their identity.
    EXPECT_EQ(ProjectInfoItem().strProjectCreationDate(), header.strProjectCreationDate());
}

TEST(ProjectInfoItemTest, SystemClockDateHasTheFixedForm)
{
    // No override here, so this covers the real clock. The pattern checks the shape, and
    // isProjectDateName() then checks that the date exists.
    const QString date = ProjectInfoItem::currentDateString();
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$").match(date).hasMatch())
        << date.toStdString();
    EXPECT_TRUE(ProjectInfoItem::isProjectDateName(date));
}

TEST(ProjectInfoItemTest, OnlyRealDatesOfTheFixedFormNameProjects)
{
    // Form and calendar both count: 29 February passes in 2024, a leap year, and fails in 2023.
    // Project names become folder names, so path pieces such as ".." and "/" must fail even when
    // attached to a valid date.
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {
        {"2026-12-31 23:59:59", true},
        {"2024-02-29 00:00:00", true},
        {"2023-02-29 00:00:00", false},
        {"2026-13-01 00:00:00", false},
        {"2026-01-01 24:00:00", false},
        {"2026-01-01 00:00", false},
        {"", false},
        {"..", false},
        {"/", false},
        {"2026-01-01 00:00:00/..", false},
        {"../2026-01-01 00:00:00", false},
        {" 2026-01-01 00:00:00", false},
        {"2026-01-01T00:00:00", false},
        {"TemporarySaveDirectory", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProjectInfoItem::isProjectDateName(QString::fromUtf8(c.name)), c.valid) << c.name;
}

TEST(ProjectInfoItemTest, ArchiveWritesEveryKeyAndRestampsTheModificationDateInMemory)
{
    // The lambda limits the first clock to the construction. The header is created in January, and
    // the later override is in force when it is archived.
    auto header = [] {
        ProjectDateOverride clock([] { return at("2026-01-02 03:04:05"); });
        return std::make_shared<ProjectInfoItem>();
    }();
    header->setStrProjectName("Holiday");
    header->setIProjectLength(125);
    header->setSzProjectResolution(makeSize(1920, 1080));
    // Width and height differ, so swapping them would show up in the size check after reading
    // back.
    QImage preview(36, 5, QImage::Format_ARGB32);
    preview.fill(Qt::red);
    header->setImgPreviewImage(preview);
    header->setBKeepStandardRatio(true);
    header->setDSlideZoomValue(0.4);

    ProjectDateOverride later([] { return at("2026-05-06 07:08:09"); });
    // This call does the stamping, so the checks on the header itself must come after it. The
    // modification date moves to May both in memory and in the archive, while the creation date
    // stays, since it is the project's identity.
    const QVariantMap fields = archivedFields(header);
    EXPECT_EQ(header->strProjectModificationDate(), "2026-05-06 07:08:09");
    EXPECT_EQ(header->strProjectCreationDate(), "2026-01-02 03:04:05");
    EXPECT_EQ(fields.value("PI_ProjectModificationDate").toString(), "2026-05-06 07:08:09");
    EXPECT_EQ(fields.value("PI_ProjectCreationDate").toString(), "2026-01-02 03:04:05");
    EXPECT_EQ(fields.value("PI_ProjectName").toString(), "Holiday");
    EXPECT_EQ(fields.value("PI_ProjectLength").toLongLong(), 125);
    // The resolution is stored as two separate numbers, not as one size value.
    EXPECT_EQ(fields.value("PI_ProjectResolutionWidth").toDouble(), 1920);
    EXPECT_EQ(fields.value("PI_ProjectResolutionHeight").toDouble(), 1080);
    EXPECT_TRUE(fields.contains("PI_ProjectPreviewImage"));
    EXPECT_EQ(fields.value("PI_ProjectKeepStandardRatio").toBool(), true);
    EXPECT_EQ(fields.value("PI_ProjectSlideZoomValue").toDouble(), 0.4);

    librarytest::registerTestClasses();
    auto back = KeyedUnarchiver::unarchiveRootObject<ProjectInfoItem>(
        KeyedArchiver::archivedDataWithRootObject(header));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->strProjectName(), "Holiday");
    EXPECT_EQ(back->szProjectResolution(), makeSize(1920, 1080));
    EXPECT_EQ(back->imgPreviewImage().size(), QSize(36, 5));
    EXPECT_EQ(back->dSlideZoomValue(), 0.4);
}

TEST(ProjectInfoItemTest, HeaderWithoutPictureStoresNoPictureKey)
{
    // A null image leaves the key out altogether instead of storing an empty picture.
    EXPECT_FALSE(archivedFields(std::make_shared<ProjectInfoItem>()).contains("PI_ProjectPreviewImage"));
}

TEST(ProjectInfoItemTest, MissingKeysReadAsEmptyValuesNotNewHeaderValues)
{
    // Only the creation date is present. The zoom reads as 0.0, not the 1.0 of a new header, and
    // the resolution as 0 by 0, not 1280 by 720, so missing values can be told from defaults.
    const auto header = decode({{"PI_ProjectCreationDate", "2026-01-02 03:04:05"}});
    ASSERT_TRUE(header);
    EXPECT_EQ(header->dSlideZoomValue(), 0.0);
    // Null, not merely empty: the key was absent.
    EXPECT_TRUE(header->strProjectName().isNull());
    EXPECT_EQ(header->szProjectResolution(), makeSize(0, 0));
    EXPECT_FALSE(header->bKeepStandardRatio());
    EXPECT_TRUE(header->strProjectModificationDate().isEmpty());
}

TEST(ProjectInfoItemTest, HostileNumbersReadAsNothing)
{
    const double inf = std::numeric_limits<double>::infinity();
    // These values have the right type but make no sense. The length -5, infinite width, negative
    // height and NaN zoom each become 0 while the read still succeeds. The name is cut at its null
    // character, leaving "Trip".
    const auto header = decode({{"PI_ProjectLength", qint64(-5)},
                                {"PI_ProjectResolutionWidth", inf},
                                {"PI_ProjectResolutionHeight", -720.0},
                                {"PI_ProjectSlideZoomValue", std::nan("")},
                                {"PI_ProjectName", QString("Trip") + QChar(0) + "hidden"}});
    ASSERT_TRUE(header);
    EXPECT_EQ(header->strProjectName(), "Trip");
    EXPECT_EQ(header->iProjectLength(), 0);
    EXPECT_EQ(header->szProjectResolution(), makeSize(0, 0));
    EXPECT_EQ(header->dSlideZoomValue(), 0.0);
}

TEST(ProjectInfoItemTest, WrongTypesFailTheRead)
{
    librarytest::registerTestClasses();
    // The class is right, but the name is stored as an integer. Unlike a senseless number, a wrong
    // type is not replaced by an empty value: the whole read returns null and the error text is
    // filled in.
    const QVariantMap file{{"$archiver", "KeyedArchive"},
                           {"$version", qint64(1)},
                           {"root", QVariantMap{{"$class", "ProjectInfoItem"}, {"PI_ProjectName", qint64(3)}}}};
    QString error;
    EXPECT_FALSE(KeyedUnarchiver::unarchiveRootObject<ProjectInfoItem>(PropertyList::write(file), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
