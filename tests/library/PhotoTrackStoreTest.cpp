// The store with the real photo/video track as the timeline: a save and a fresh launch bring the
// track back whole, and a save whose media cannot be linked leaves the track and the project as
// they were.
#include "StoreTestFixture.h"

#include "timeline/PhotoItemModel.h"
#include "timeline/PhotoLineModel.h"
#include "timeline/PhotoLineViewController.h"
#include "timeline/PhotoTemplateModel.h"

using namespace librarytest;

namespace {

// The main window's part with one track: the photo/video track saves and reads the dictionary.
class TrackTimeline : public UniversalMediaDelegate, public ProjectTimeline {
public:
    PhotoLineViewController track;
    void willOpenProjectWith(const QVariantMap* timeline) override
    {
        // Null means there is no timeline to read. The track must then be emptied, or it would
        // still show the items of the project before.
        if (timeline)
            track.readAllDateFromDic(*timeline);
        else
            track.clearAllData();
    }
    void saveAllDateIntoDic(QVariantMap& dic) override { track.saveAllDateIntoDic(dic); }

    // Each photo's file, in track order.
    QStringList photoPaths()
    {
        // Tiles that hold something other than an image are skipped, so the list can be shorter
        // than the number of tiles.
        QStringList paths;
        for (const auto& entry : track.model().aryTemplateItems())
            for (const auto& tile : entry->aryPhotoItems())
                if (auto image = std::dynamic_pointer_cast<PhotoLineItemImage>(tile->photoLineItem()))
                    paths << image->strSourceImagePath();
        return paths;
    }
};

class PhotoTrackStoreTest : public StoreTest {
protected:
    // Replaces both the timeline and the store, so only what lies on disk in storeFolder survives,
    // as after a restart. The archive classes and the delegate must be in place before the last
    // call, because that is where the saved project is opened and read into the track.
    void launchWithTrack()
    {
        registerTimelineArchiveClasses();
        trackTimeline = std::make_unique<TrackTimeline>();
        store = std::make_unique<ProjectStore>();
        store->setODelegate(trackTimeline.get());
        store->updateProjectInfoDirecotry(storeFolder);
    }
    // Gives each photo an entry of its own with a single tile. The colours count up from Qt::red,
    // so three photos are red, green and blue, and a swapped order changes the bytes.
    void addPhotos(int count)
    {
        PhotoLineModel::Entries entries;
        for (int i = 0; i < count; ++i) {
            const QString path = writePhoto(QDir(mediaFolder).filePath(QStringLiteral("p%1.png").arg(i)), 32, 24,
                                            Qt::GlobalColor(Qt::red + i));
            auto tile = std::make_shared<PhotoItemModel>();
            tile->setPhotoLineItem(PhotoLineItem::itemWithSourceImagePath(path, path));
            auto entry = std::make_shared<PhotoTemplateModel>();
            entry->insertPhotoItems({tile}, -1);
            entries.push_back(entry);
        }
        trackTimeline->track.insertTemplateItems(entries, -1);
    }
    // Saving gives the photos new names and a new folder, so the tests compare contents, not
    // paths. A photo that can't be read adds an empty array and so shows up as a difference.
    QList<QByteArray> photoBytes()
    {
        QList<QByteArray> bytes;
        for (const QString& path : trackTimeline->photoPaths())
            bytes << readAll(path);
        return bytes;
    }
    std::unique_ptr<TrackTimeline> trackTimeline;
};

TEST_F(PhotoTrackStoreTest, SavedTrackComesBackWholeAfterALaunch)
{
    launchWithTrack();
    addPhotos(3);
    // Taken while the track still points at the files in mediaFolder, as the reference for what is
    // read back from the project.
    const QList<QByteArray> bytes = photoBytes();
    ASSERT_TRUE(store->saveProjectFrom(*trackTimeline));
    const QString folder = openFolder();
    EXPECT_EQ(entries(folder),
              (QStringList{"ProjectData", "ProjectInfo", "SourceImage1", "SourceImage2", "SourceImage3"}));

    launchWithTrack();
    // The count is asserted first because the loop below would pass on an empty track.
    ASSERT_EQ(trackTimeline->track.model().aryTemplateItems().size(), 3u);
    for (const QString& path : trackTimeline->photoPaths())
        EXPECT_EQ(QFileInfo(path).absolutePath(), folder);
    EXPECT_EQ(photoBytes(), bytes);
}

TEST_F(PhotoTrackStoreTest, FailedSaveLeavesTheTrackPointingAtItsMedia)
{
    launchWithTrack();
    addPhotos(3);
    ASSERT_TRUE(store->saveProjectFrom(*trackTimeline));
    // After this launch the track's photos lie in the project folder itself, so a failed save
    // could damage the very files it reads from.
    launchWithTrack();
    const QString folder = openFolder();
    const auto before = snapshot(folder);
    // Dropping the first entry renumbers the others; the last one's medium cannot be saved.
    trackTimeline->track.removeTemplateItems({trackTimeline->track.model().aryTemplateItems()[0]});
    const QList<QByteArray> bytes = photoBytes();
    {
        // Two photos are left, to be saved as SourceImage1 and SourceImage2. Failing the second
        // breaks the save off after the first has been handled. Link and copy must both fail, or
        // one could make up for the other.
        FaultInjection faults([](FileManager::Operation op, const QString& p) {
            return (op == FileManager::Operation::Link || op == FileManager::Operation::Copy)
                   && p.endsWith("/SourceImage2");
        });
        EXPECT_FALSE(store->saveProjectFrom(*trackTimeline));
    }
    // The folder must be unchanged byte for byte, and the track's paths must still lead to the
    // same two photos.
    EXPECT_EQ(snapshot(folder), before);
    EXPECT_EQ(photoBytes(), bytes);
    // With the fault gone, the same track must save, which shows that the failed attempt left
    // nothing in the way. The launch after it confirms that the result on disk is complete.
    ASSERT_TRUE(store->saveProjectFrom(*trackTimeline));
    EXPECT_EQ(photoBytes(), bytes);
    launchWithTrack();
    EXPECT_EQ(photoBytes(), bytes);
}

} // namespace
