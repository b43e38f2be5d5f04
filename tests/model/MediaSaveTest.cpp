// Archiving photo items into a project folder: numbered media copies, re-saves, decoded paths,
// refused names and saves that cannot copy their media.
#include "ModelTestSupport.h"

#include "model/items/PhotoLineItemImage.h"
#include "model/items/PhotoLineItemVideo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace modeltest;

namespace {

// A file that cannot be opened reads as empty, so a missing copy fails a comparison with known
// bytes.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Answers the path, so a file can be made and named in one expression, or an empty string if it
// could not be opened.
QString writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(data);
    return path;
}

// Two names with the same inode on one file system are the same file, which tells a hard link from
// a copy. A missing file gives 0.
ino_t inode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Sorted by name and without folders, so the expected lists do not depend on the order of saving.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Archives the items as one list into a fresh archive, as the photo track does.
QByteArray saveItems(const std::vector<std::shared_ptr<PhotoLineItem>>& items, const QString& folder)
{
    // Starts the numbering and the error list afresh, so it runs once per save and before the
    // first item; calling it per item would give every photo the number 1.
    PhotoLineItem::prepareToSave();
    QVariantList list;
    for (const auto& item : items) {
        // Archiving an item also puts its media into this folder, so the path has to be set first.
        item->setStrProjectPath(folder);
        list.append(archiveObjectValue(item));
    }
    return KeyedArchiver::archivedData(QVariant(list));
}

std::vector<std::shared_ptr<PhotoLineItem>> loadItems(const QByteArray& data, const QString& folder)
{
    // The unarchiver needs the model classes registered before it can make items of them.
    registerModelArchiveClasses();
    std::vector<std::shared_ptr<PhotoLineItem>> items;
    for (const QVariant& v : KeyedUnarchiver::unarchiveObjectWithData(data).toList()) {
        auto item = archiveObjectFromValue<PhotoLineItem>(v);
        // An entry that cannot be decoded stays in the list as null, so the positions still match
        // the saved order.
        if (item)
            item->updateProjectPathAfterIniting(folder);
        items.push_back(item);
    }
    return items;
}

// Gives each test two photos and a clip outside any project: photo a has a small picture of its
// own, photo b has none. The clip is plain text, so a fake clip factory stands in for the media
// framework.
class MediaSaveTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath("import");
        imports = dir.filePath("import");
        photoA = writePicture(imports + "/a.jpg", 64, 48, Qt::red);
        smallA = writePicture(imports + "/a_0.jpg", 32, 24, Qt::red);
        photoB = writePicture(imports + "/b.png", 40, 40, Qt::blue);
        clip = writeFile(imports + "/clip.mov", "clip bytes");
    }

    QString freshFolder(const QString& name)
    {
        QDir(dir.path()).mkpath(name);
        return dir.filePath(name);
    }

    QTemporaryDir dir;
    QString imports, photoA, smallA, photoB, clip;
    // Declared before the factory, which is initialised from it.
    std::shared_ptr<FakeClipScript> script = std::make_shared<FakeClipScript>();
    FakeClipFactory factory{script};
};

} // namespace

TEST_F(MediaSaveTest, MediaAreNumberedInArchivingOrderAndRenumberedAtEverySave)
{
    auto a = PhotoLineItem::itemWithSourceImagePath(photoA, smallA);
    auto b = PhotoLineItem::itemWithSourceImagePath(photoB, photoB); // its own small copy
    auto v = PhotoLineItem::itemWithVideoPath(clip);
    const QString first = freshFolder("save1");
    const QByteArray data = saveItems({a, b, v}, first);
    ASSERT_FALSE(data.isEmpty());
    EXPECT_FALSE(PhotoLineItem::saveFailed());
    // Three items make four files: a brings a source and a small picture, b one file for both
    // uses, and the clip counts separately from the photos.
    EXPECT_EQ(filesIn(first), (QStringList{"SmallImage1", "SourceImage1", "SourceImage2", "Video1"}));
    // The saved photo is a hard link to the import, so both names share the same data.
    EXPECT_EQ(inode(first + "/SourceImage1"), inode(photoA));
    EXPECT_EQ(contents(first + "/Video1"), "clip bytes");

    // Imported items keep pointing at their imported files; only their names change.
    EXPECT_EQ(a->strSourceImageName(), "SourceImage1");
    EXPECT_EQ(a->strSmallImageName(), "SmallImage1");
    EXPECT_EQ(a->strSourceImagePath(), photoA);
    EXPECT_EQ(b->strSmallImageName(), "SourceImage2");
    EXPECT_EQ(v->strVideoName(), "Video1");
    EXPECT_EQ(v->strVideoPath(), clip);

    // Read back from the saved folder: the paths lie inside it.
    auto loaded = loadItems(data, first);
    ASSERT_EQ(loaded.size(), 3u);
    auto la = std::dynamic_pointer_cast<PhotoLineItemImage>(loaded[0]);
    auto lb = std::dynamic_pointer_cast<PhotoLineItemImage>(loaded[1]);
    auto lv = std::dynamic_pointer_cast<PhotoLineItemVideo>(loaded[2]);
    ASSERT_TRUE(la && lb && lv);
    EXPECT_TRUE(la->bItemIsInTheProject());
    EXPECT_EQ(la->strSourceImagePath(), first + "/SourceImage1");
    EXPECT_EQ(la->strSmallImagePath(), first + "/SmallImage1");
    // b was saved without a small file, so its small path leads to the source picture.
    EXPECT_EQ(lb->strSmallImagePath(), first + "/SourceImage2");
    EXPECT_EQ(lv->strVideoPath(), first + "/Video1");
    EXPECT_TRUE(lv->hasVideoDecoder());
    EXPECT_GT(la->imgPhotoLineThumb().pixelColor(40, 35).red(), 240); // a JPEG of red
    EXPECT_LT(la->imgPhotoLineThumb().pixelColor(40, 35).green(), 15);
    EXPECT_EQ(la->sourceMotionCIImageAtTime(0).extent(), CIRect(0, 0, 64, 48));

    // The next save numbers from 1 again, in its own order; items in the project move their
    // paths to the new names in the folder they came from.
    const QString second = freshFolder("save2");
    // b is now the first photo and takes number 1, so a moves from 1 to 2.
    saveItems({lv, lb, la}, second);
    EXPECT_FALSE(PhotoLineItem::saveFailed());
    // The small picture carries the number of its source, which is why SmallImage2 exists without
    // a SmallImage1.
    EXPECT_EQ(filesIn(second), (QStringList{"SmallImage2", "SourceImage1", "SourceImage2", "Video1"}));
    EXPECT_EQ(lb->strSourceImageName(), "SourceImage1");
    EXPECT_EQ(lb->strSmallImageName(), "SourceImage1");
    EXPECT_EQ(la->strSourceImageName(), "SourceImage2");
    // For the moment this name in the first folder still holds b's picture; it fits a only once
    // the new save has taken that folder's place.
    EXPECT_EQ(la->strSourceImagePath(), first + "/SourceImage2");
    // The right picture was saved, so the file was read through the old path before the item moved
    // to the new one.
    EXPECT_EQ(contents(second + "/SourceImage2"), contents(photoA));
}

TEST_F(MediaSaveTest, AMediumThatCannotBeSavedFailsTheSaveAndIsNotNamed)
{
    const QString project = freshFolder("project");
    // Saved and loaded once, so that the items belong to the project; only such items have their
    // paths moved by a save, which is what revertSave must undo.
    const QByteArray saved = saveItems({PhotoLineItem::itemWithSourceImagePath(photoA, smallA),
                                        PhotoLineItem::itemWithSourceImagePath(photoB, photoB)},
                                       project);
    auto items = loadItems(saved, project);
    auto a = std::dynamic_pointer_cast<PhotoLineItemImage>(items[0]);
    auto b = std::dynamic_pointer_cast<PhotoLineItemImage>(items[1]);
    ASSERT_TRUE(a && b);
    // Kept for the end, to show that neither the failed save nor the revert changed the file.
    const QByteArray originalA = contents(project + "/SourceImage1");

    // The second photo's file is lost; saved first, it fails, and the other one saves as 2.
    ASSERT_TRUE(QFile::remove(project + "/SourceImage2"));
    const QString target = freshFolder("TemporarySaveDirectory");
    LogCapture log;
    // b still uses up number 1 although its file is gone, so a is saved as SourceImage2.
    const QByteArray data = saveItems({b, a}, target);
    EXPECT_TRUE(PhotoLineItem::saveFailed());
    // One error only: b's small picture is the same file as its source and is not reported again.
    ASSERT_EQ(PhotoLineItem::saveErrors().size(), 1);
    // Just the fixed beginning is compared.
    EXPECT_TRUE(PhotoLineItem::saveErrors().first().startsWith(
        "\nError In: PhotoLineItemImage::encodeWithCoder\nItem Copy SourceImage\n"));
    EXPECT_TRUE(log.contains(PhotoLineItem::saveErrors().first()));

    // The archive does not name the lost medium as saved.
    const QVariantList list = KeyedUnarchiver::unarchiveObjectWithData(data).toList();
    ASSERT_EQ(list.size(), 2);
    auto reread = loadItems(data, target);
    // Position 0 is b. Its archived name is empty, so a later load gets no path instead of one to
    // a file that was never saved.
    EXPECT_TRUE(std::dynamic_pointer_cast<PhotoLineItemImage>(reread[0])->strSourceImageName().isEmpty());
    EXPECT_TRUE(std::dynamic_pointer_cast<PhotoLineItemImage>(reread[0])->strSourceImagePath().isEmpty());
    EXPECT_EQ(std::dynamic_pointer_cast<PhotoLineItemImage>(reread[1])->strSourceImageName(), "SourceImage2");
    // a has already moved to its new name although the save as a whole failed.
    EXPECT_EQ(a->strSourceImagePath(), project + "/SourceImage2");

    // The store abandons the save: every item points where it did, the project is untouched.
    PhotoLineItem::revertSave();
    // The revert covers items that saved well, too: a goes from SourceImage2 back to SourceImage1,
    // with its small picture.
    EXPECT_EQ(a->strSourceImagePath(), project + "/SourceImage1");
    EXPECT_EQ(a->strSmallImagePath(), project + "/SmallImage1");
    EXPECT_EQ(a->strSmallImageName(), "SmallImage1");
    // b gets its old name back as well, although the file is still missing; the revert restores
    // the items and not the files.
    EXPECT_EQ(b->strSourceImageName(), "SourceImage2");
    EXPECT_EQ(contents(project + "/SourceImage1"), originalA);
    EXPECT_EQ(filesIn(project), (QStringList{"SmallImage1", "SourceImage1"}));
}

TEST_F(MediaSaveTest, LinkAndCopyFailuresLeaveTheOriginalsUntouched)
{
    auto a = PhotoLineItem::itemWithSourceImagePath(photoA, smallA);
    auto v = PhotoLineItem::itemWithVideoPath(clip);
    const QByteArray photoBytes = contents(photoA);

    // The save folder is a file: neither a link nor a copy can be made in it.
    const QString notAFolder = writeFile(dir.filePath("plain-file"), "x");
    saveItems({a, v}, notAFolder);
    EXPECT_TRUE(PhotoLineItem::saveFailed());
    // Three media, three errors: a's source, a's small picture and the clip. One failure does not
    // stop the others from being tried.
    EXPECT_EQ(PhotoLineItem::saveErrors().size(), 3);
    // An item takes its numbered name only when its medium was saved, so the imported names
    // remain.
    EXPECT_EQ(a->strSourceImageName(), "a.jpg");
    EXPECT_EQ(v->strVideoName(), "clip.mov");
    EXPECT_EQ(contents(photoA), photoBytes);
    EXPECT_EQ(contents(notAFolder), "x");

    // Without a project folder nothing is written anywhere.
    saveItems({a}, QString());
    EXPECT_TRUE(PhotoLineItem::saveFailed());

    // An existing file in the save folder is never overwritten.
    const QString folder = freshFolder("occupied");
    // The first photo of a save is numbered 1, so this file stands exactly where a's copy has to
    // go. The save fails rather than moving on to another number.
    writeFile(folder + "/SourceImage1", "keep me");
    saveItems({a}, folder);
    EXPECT_TRUE(PhotoLineItem::saveFailed());
    EXPECT_EQ(contents(folder + "/SourceImage1"), "keep me");
    // Files in a save folder can be hard links to imports, so writing into an existing one could
    // change somebody's original photo.
    EXPECT_EQ(contents(photoA), photoBytes);

    // The next save starts clean.
    saveItems({a}, freshFolder("clean"));
    // The errors of the three failed saves above are gone, because each save clears the list when
    // it starts.
    EXPECT_FALSE(PhotoLineItem::saveFailed());
    EXPECT_TRUE(PhotoLineItem::saveErrors().isEmpty());
}

TEST_F(MediaSaveTest, ArchivedNamesStayInsideTheProjectFolder)
{
    const QString project = freshFolder("project");
    // Only this file exists; the other expected paths name files that are not there, so a path is
    // formed from the name alone.
    writePicture(project + "/photo", 8, 8, Qt::red);
    // Just the part after the last slash is used: "../../etc/passwd" becomes "passwd" inside the
    // project. "dir/" has nothing after its slash, and "." and ".." name folders, so these give no
    // path at all.
    const struct {
        const char* stored;
        const char* path; // relative to the project folder, "" for none
    } cases[] = {
        {"photo", "photo"},
        {"../../etc/passwd", "passwd"},
        {"/etc/hosts", "hosts"},
        {"sub/photo", "photo"},
        {"..", ""},
        {".", ""},
        {"", ""},
        {"dir/", ""},
    };
    for (const auto& c : cases) {
        auto item = decodeForeign<PhotoLineItemImage>(
            "PhotoLineItemImage", {{"IPI_SourceImageName", c.stored}, {"IPI_SmallImageName", c.stored}});
        ASSERT_TRUE(item) << c.stored;
        item->updateProjectPathAfterIniting(project);
        const QString want = QString(c.path).isEmpty() ? QString() : project + "/" + c.path;
        EXPECT_EQ(item->strSourceImagePath(), want) << c.stored;
        EXPECT_EQ(item->strSmallImagePath(), want) << c.stored;

        // Clips follow the same rule under a key of their own.
        auto clipItem = decodeForeign<PhotoLineItemVideo>("PhotoLineItemVideo", {{"VPI_VideoName", c.stored}});
        ASSERT_TRUE(clipItem);
        clipItem->updateProjectPathAfterIniting(project);
        EXPECT_EQ(clipItem->strVideoPath(), want) << c.stored;
    }
}

TEST_F(MediaSaveTest, ItemArchivesRoundTripAndForeignOnesGetDefaultRecords)
{
    auto a = PhotoLineItem::itemWithSourceImagePath(photoA, smallA);
    // One changed value in each of the six records shows that every one of them travels with the
    // item.
    a->oTransitionItem()->setStrTransitionName("Cube.qtz");
    a->oMotionStatusItem()->setEnumRotationDegree(3);
    a->oMotionItem()->setDDuration(9);
    a->oImageCropItem()->setDCenterXRatio(0.3);
    a->oMaskItem()->setDHeight(0.5);
    a->oFilterItem()->setDContrast(1.4);
    const QString project = freshFolder("p");
    // Even a single item archived on its own needs a folder and a fresh numbering, since encoding
    // saves its media.
    a->setStrProjectPath(project);
    PhotoLineItem::prepareToSave();
    auto b = roundTrip<PhotoLineItemImage>(a);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->enumPhotoLineType(), 0);
    EXPECT_EQ(b->oTransitionItem()->strTransitionName(), "Cube.qtz");
    EXPECT_EQ(b->oMotionStatusItem()->enumRotationDegree(), 3);
    EXPECT_EQ(b->motionDuration(), 9);
    EXPECT_EQ(b->oImageCropItem()->dCenterXRatio(), 0.3);
    EXPECT_EQ(b->oMaskItem()->dHeight(), 0.5);
    EXPECT_EQ(b->oFilterItem()->dContrast(), 1.4);
    // The decoded item carries the numbered name, not the a.jpg it was imported under.
    EXPECT_EQ(b->strSourceImageName(), "SourceImage1");

    // An archive of another version without its records: new default records, missing
    // numbers 0, and the item still answers every question.
    auto foreign = decodeForeign<PhotoLineItemVideo>("PhotoLineItemVideo", {{"BPI_PhotoLineType", 1}});
    ASSERT_TRUE(foreign);
    // The whole record is missing here, so a new one with its default of 3 s takes its place.
    EXPECT_EQ(foreign->oTransitionItem()->dDuration(), 3);
    EXPECT_EQ(foreign->motionDuration(), 5);
    EXPECT_FALSE(foreign->isMasked());
    ASSERT_TRUE(foreign->oFilterItem());
    EXPECT_TRUE(foreign->oFilterItem()->isIdentity());
    // Without a media name there is no clip to read: the length is 0 and the picture null.
    EXPECT_EQ(foreign->videoLength(), 0);
    EXPECT_TRUE(foreign->sourceMotionCIImageAtTime(0).isNull());

    auto withEmptyRecord = decodeForeign<PhotoLineItemImage>(
        "PhotoLineItemImage",
        {{"BPI_TransitionItem", archiveObjectValue(std::make_shared<ForeignRecord>("TransitionItem", QVariantMap{}))}});
    ASSERT_TRUE(withEmptyRecord);
    // Here the record is present but empty, so it is decoded as it stands: the missing duration
    // reads 0 and not the default 3.
    EXPECT_EQ(withEmptyRecord->oTransitionItem()->dDuration(), 0);
    // A transition of 0 s counts as unused.
    EXPECT_FALSE(withEmptyRecord->isTransitionUsed());
    // What remains is the 5 s of the default motion record.
    EXPECT_EQ(withEmptyRecord->renderDuration(), 5);
}
