// The photo track's part of a saved project: round trips, a missing key, and tampered archives.
#include "TimelineTestSupport.h"

#include "foundation/KeyedArchiver.h"
#include "foundation/KeyedUnarchiver.h"
#include "model/items/PhotoLineItemVideo.h"
#include "model/items/SlideLineItem.h"
#include "support/fakes/FakeMainWnd.h"
#include "timeline/PhotoLineViewController.h"

#include <gtest/gtest.h>

#include <limits>

using namespace timelinetest;

namespace {

// A record written with exactly the given keys under a chosen class name.
class ForeignRecord : public Archivable {
public:
    // Both arguments are taken by value and moved into the members, so callers can pass
    // temporaries such as the nested lists below without a further copy.
    ForeignRecord(QString className, QVariantMap fields)
        : m_className(std::move(className)), m_fields(std::move(fields))
    {
    }
    // The archive stores this name in place of the C++ type's own, which lets the reader decode
    // the record as a PhotoTemplateView or PhotoItemView with contents those classes would not
    // write themselves.
    QString archiveClassName() const override { return m_className; }
    // Writes the fields as they are, without checking types or required keys, so a test can leave
    // a key out or give it a value the real class never holds.
    void encodeWithCoder(KeyedArchiver& coder) override
    {
        for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
            coder.encodeValue(it.key(), it.value());
    }

private:
    QString m_className;
    QVariantMap m_fields;
};

// Wraps a record as a value that can stand in a list or be a field of another record; nesting the
// calls builds an entry that holds tiles.
QVariant foreign(const QString& className, const QVariantMap& fields)
{
    return archiveObjectValue(std::make_shared<ForeignRecord>(className, fields));
}

// Archived and read back, as the project store does with the timeline dictionary.
QVariantMap throughArchive(const QVariantMap& dictionary, QString* error = nullptr)
{
    // Has to come before the archiving: saveFailed() is asked after the round trip and must speak
    // of this save.
    PhotoLineItem::prepareToSave();
    const QByteArray data = KeyedArchiver::archivedData(dictionary, error);
    // A failed read gives an invalid value, which toMap turns into an empty map. Callers therefore
    // test isEmpty() first and then print the error, which both steps share.
    return KeyedUnarchiver::unarchiveObjectWithData(data, error).toMap();
}

class PhotoTrackArchiveTest : public ::testing::Test {
protected:
    void SetUp() override { track.setDelegate(&mainWnd); }
    // Empties the track while the window fake, its delegate, is still alive. The member order
    // below gives the same protection: track is declared last and so is destroyed first.
    void TearDown() override { track.clearAllData(); }

    QString photo(const QString& name, const QColor& color = Qt::darkGreen)
    {
        return writePhoto(folders.inputPath(name), 160, 120, color);
    }

    FolderScope folders;
    fakes::FakeMainWnd mainWnd;
    PhotoLineViewController track;
};

} // namespace

TEST_F(PhotoTrackArchiveTest, RoundTripKeepsEntriesKindsAndTheLonePhotoTwice)
{
    FakeClips clips(4);
    auto single = singleEntry(photoItem(4, 1, photo("a.png")));
    auto clipEntry = singleEntry(clipItem(writeClipFile(folders.inputPath("clip.mov"))));
    clipEntry->aryPhotoItems()[0]->setVideoLength(4);
    auto segment = segmentEntry({photoItem(3, 0, photo("b.png")), photoItem(3, 0, photo("c.png"))}, 3, 1.5, 1.5, 2);
    // A segment with a single photo lists that photo twice in its slideshow, though it shows one
    // tile. This entry checks that the pair survives the archive.
    auto lone = segmentEntry({photoItem(3, 0, photo("d.png"))}, 3);
    track.insertTemplateItems({single, clipEntry, segment, lone}, -1);
    // Both lengths are taken before saving, so the reader's layout is compared with the real one
    // and not with constants that would have to follow each change of tile sizes.
    const float length = track.getPhotoLineTimeLength();
    const float pixels = track.getPhotoLinePixelLength();
    // Chosen just before the save, so that the check for no choice after reading has something to
    // catch.
    single->chooseTheItem();

    QVariantMap saved;
    track.saveAllDateIntoDic(saved);
    QString error;
    const QVariantMap back = throughArchive(saved, &error);
    ASSERT_FALSE(back.isEmpty()) << error.toStdString();
    EXPECT_FALSE(PhotoLineItem::saveFailed());

    // Reading into a second controller makes sure the entries come from the archive and not from
    // what the first one still holds.
    PhotoLineViewController reader;
    reader.setDelegate(&mainWnd);
    reader.readAllDateFromDic(back);
    const auto& entries = reader.model().aryTemplateItems();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_TRUE(entries[0]->isSinglePhotoTemplate_());
    EXPECT_TRUE(entries[0]->isContainTransition_());
    EXPECT_TRUE(entries[1]->isSinglePhotoTemplate_());
    EXPECT_TRUE(entries[1]->aryPhotoItems()[0]->isVideoItem());
    EXPECT_FLOAT_EQ(entries[1]->aryPhotoItems()[0]->videoLength(), 4);
    EXPECT_FALSE(entries[2]->isSinglePhotoTemplate_());
    EXPECT_EQ(entries[2]->aryPhotoItems().size(), 2u);
    EXPECT_TRUE(entries[3]->slideOnlyOnePhoto_());
    const auto lonePhotos = entries[3]->slideLineItem()->mtAryPhotoLineItems();
    ASSERT_EQ(lonePhotos.size(), 2u);
    // Pointer equality is meant: both places in the list and the tile must share one photo object.
    // Two decoded copies would look alike, but a change to one would not reach the other.
    EXPECT_EQ(lonePhotos[0], lonePhotos[1]);
    EXPECT_EQ(lonePhotos[0], entries[3]->aryPhotoItems()[0]->photoLineItem());
    // Links upwards are set again on reading: the entry's delegate is the new controller and the
    // tile's delegate is its entry. Neither may point back into the track that was saved.
    for (const auto& entry : entries) {
        EXPECT_FALSE(entry->isChoose_()) << "nothing is chosen after reading";
        EXPECT_EQ(entry->delegate(), &reader);
        for (const auto& tile : entry->aryPhotoItems()) {
            EXPECT_EQ(tile->delegate(), entry.get());
            EXPECT_FALSE(tile->isChoose_());
            EXPECT_FALSE(tile->thumbnailImage_().isNull()) << "its media came along into the project";
        }
    }
    EXPECT_FLOAT_EQ(reader.getPhotoLineTimeLength(), length);
    EXPECT_FLOAT_EQ(reader.getPhotoLinePixelLength(), pixels);
    EXPECT_FALSE(reader.getPhotoTemplateForTime(length - 0.01f).isNull());
}

TEST_F(PhotoTrackArchiveTest, MissingKeyGivesAnEmptyTrack)
{
    // The entry put in first shows that a dictionary without the track's key clears what was there
    // and does not leave the old track standing.
    track.insertTemplateItems({singleEntry(photoItem(3))}, -1);
    track.readAllDateFromDic(QVariantMap{{"Something", 1}});
    EXPECT_TRUE(track.model().aryTemplateItems().empty());
    EXPECT_EQ(track.getPhotoLinePixelLength(), 0.0f);
    EXPECT_TRUE(mainWnd.log.calls().contains("changeTheProject"));
}

TEST_F(PhotoTrackArchiveTest, TamperedArchivesGiveEmptyOrPartialTracksWithALogLine)
{
    // A complete tile and, below, a complete single entry. Cases combine them with broken parts,
    // so what remains can be traced to the one thing that is wrong.
    const QVariant goodTile = foreign(
        "PhotoItemView",
        {{"PhotoLineItemData", archiveObjectValue(photoItem(3, 0, photo("g.png")))}, {"ShowImageCount", 1}});
    const QVariant goodEntry = foreign("PhotoTemplateView",
                                       {{"AllPhotosData", QVariantList{goodTile}}, {"IsSinglePhotoTemplate", true}});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // entries is the number of entries left after the read, and log is a fragment that must occur
    // in the lines logged meanwhile.
    struct Case {
        const char* name;
        QVariant value;
        std::size_t entries;
        const char* log;
    };
    // Damage is contained at the smallest level that still makes sense. Of three list elements two
    // are no entries, so 1 is left; an entry whose only tile has no photo goes as a whole, leaving
    // 0; a single entry with two tiles stays with one; bad numbers are replaced and the entry
    // stays.
    const Case cases[] = {
        {"not a list", QStringLiteral("entries"), 0, "is not a list"},
        {"strangers among the entries", QVariantList{QStringLiteral("x"), 7, goodEntry}, 1, "left out"},
        {"a tile without its photo",
         QVariantList{foreign("PhotoTemplateView", {{"AllPhotosData", QVariantList{foreign("PhotoItemView", {})}}})}, 0,
         "without its photo"},
        {"a single entry of two tiles",
         QVariantList{foreign("PhotoTemplateView",
                              {{"AllPhotosData", QVariantList{goodTile, goodTile}}, {"IsSinglePhotoTemplate", true}})},
         1, "holds one tile"},
        {"absurd numbers",
         QVariantList{foreign(
             "PhotoTemplateView",
             {{"AllPhotosData",
               QVariantList{foreign("PhotoItemView", {{"PhotoLineItemData", archiveObjectValue(photoItem(nan, nan))},
                                                      {"ShowImageCount", -40},
                                                      {"VideoLength", nan},
                                                      {"IsVideoItem", true}})}},
              {"IsSinglePhotoTemplate", true}})},
         1, "clip flag"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new collector for each case, so a line logged by an earlier case cannot satisfy this
        // one.
        LogLines log;
        QString error;
        const QVariantMap back = throughArchive({{"AllPhotoTemplateItems", c.value}}, &error);
        ASSERT_FALSE(back.isEmpty()) << error.toStdString();
        // The same track reads one archive after the other. Each read replaces the entries of the
        // last, otherwise the counts below would add up.
        track.readAllDateFromDic(back);
        ASSERT_EQ(track.model().aryTemplateItems().size(), c.entries);
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.log))) << log.lines().join('\n').toStdString();
        for (const auto& entry : track.model().aryTemplateItems()) {
            EXPECT_EQ(entry->aryPhotoItems().size(), 1u);
            const auto& tile = entry->aryPhotoItems()[0];
            // These limits matter for the last case: -40 cells may not stay negative, a NaN length
            // becomes 0, and the clip flag is dropped because the tile's item is a photo.
            EXPECT_GE(tile->showImageCount_(), 0);
            EXPECT_EQ(tile->videoLength(), 0.0f);
            EXPECT_FALSE(tile->isVideoItem());
        }
        EXPECT_TRUE(std::isfinite(track.getPhotoLineTimeLength()));
        EXPECT_TRUE(std::isfinite(track.getScalePixelForTime(1)));
    }
}

TEST_F(PhotoTrackArchiveTest, WrongTypesFailTheWholeReadWithoutACrash)
{
    // The archive reader is strict: a key of the wrong type fails the read, and the project
    // store hands the track nothing.
    const QVariantMap dictionary{
        {"AllPhotoTemplateItems",
         QVariantList{foreign("PhotoTemplateView", {{"AllPhotosData", QStringLiteral("tiles")}})}}};
    QString error;
    // Writing the wrong type succeeds; it is the decoding that refuses it. A wrong type directly
    // under the track's key is different: it reads back as a plain value and is sorted out by the
    // track, as the "not a list" case shows.
    const QByteArray data = KeyedArchiver::archivedData(dictionary, &error);
    ASSERT_FALSE(data.isEmpty());
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithData(data, &error).isValid());
    EXPECT_FALSE(error.isEmpty());
}
