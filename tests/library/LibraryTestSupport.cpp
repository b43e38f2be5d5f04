#include "LibraryTestSupport.h"

#include "foundation/KeyedUnarchiver.h"
#include "foundation/PropertyList.h"
#include "model/Globals.h"
#include "model/items/MediaSaveSession.h"
#include "model/items/PhotoLineItemImage.h"
#include "model/items/PhotoLineItemVideo.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <mutex>

namespace librarytest {

// The archive holds a file name, not a path, so a project folder may move between save and open.
// An empty name leaves audioPath empty, which mediaPresent() reports as missing.
TestAudioItem::TestAudioItem(KeyedUnarchiver& coder)
{
    const QString name = MediaSaveSession::projectMediaName(coder.decodeString(QStringLiteral("AudioName")));
    if (!name.isEmpty())
        audioPath = QDir(g_ProjectPath()).filePath(name);
}

// Picks a free name, links or copies the file under it, records how to undo the path change, and
// only then changes audioPath. If the link fails, the failure is recorded, audioPath stays as it
// was and no AudioName is written.
void TestAudioItem::encodeWithCoder(KeyedArchiver& coder)
{
    const QDir folder(g_ProjectPath());
    const QFileInfo info(audioPath);
    QString name = forcedName.isEmpty() ? info.fileName() : forcedName;
    // If "song.mp3" is taken, "song_1.mp3" is tried, then "song_2.mp3", until a name is neither
    // present nor reserved. A forced name skips the loop.
    for (int n = 1; forcedName.isEmpty() && (folder.exists(name) || ProjectStore::isReservedFileName(name)); ++n)
        name = QStringLiteral("%1_%2.%3").arg(info.completeBaseName()).arg(n).arg(info.suffix());
    QString error;
    if (!MediaSaveSession::linkOrCopy(audioPath, folder.filePath(name), &error)) {
        MediaSaveSession::recordFailure(error);
        return;
    }
    const QString before = audioPath;
    // The undo step holds the item weakly, so it doesn't keep the item alive and does nothing once
    // the item is gone. weak_from_this() works only for an item owned by a shared_ptr.
    std::weak_ptr<TestAudioItem> weak = weak_from_this();
    MediaSaveSession::recordUndo([weak, before] {
        if (auto item = weak.lock())
            item->audioPath = before;
    });
    // An item read from a project points at its new name there, where the swap will put it.
    const QString itemFolder = info.absolutePath();
    // The test compares the parents of the two folders. An item in /store/A with the project path
    // /store/B shares the parent /store, so its path becomes /store/A plus the new name. A file in
    // /media has the parent / and keeps its path.
    if (QFileInfo(itemFolder).absolutePath() == QFileInfo(g_ProjectPath()).absolutePath())
        audioPath = QDir(itemFolder).filePath(name);
    coder.encodeString(QStringLiteral("AudioName"), name);
}

void registerTestClasses()
{
    static std::once_flag once;
    // Tests may call this as often as they like; the registration runs once per process.
    std::call_once(once, [] {
        registerLibraryArchiveClasses();
        KeyedClassRegistry::registerClass<TestAudioItem>(QStringLiteral("TestAudioItem"));
    });
}

void TestTimeline::didCreateProject()
{
    log.record(QStringLiteral("didCreateProject"));
    if (auto header = m_store.oCurrentProjectInfoItem())
        header->setIProjectLength(0);
    m_store.updateCurrentProject();
}

void TestTimeline::willOpenProjectWith(const QVariantMap* timeline)
{
    log.record(QStringLiteral("willOpenProjectWith(%1)").arg(timeline ? "dictionary" : "none"));
    // Clearing comes before the null check, so a project opened without a dictionary doesn't show
    // items of the one before.
    photos.clear();
    music.clear();
    version = 0;
    openedWithDictionary = timeline != nullptr;
    if (!timeline)
        return;
    version = timeline->value(QStringLiteral("Version")).toLongLong();
    // Values that don't unarchive as the expected class are skipped without an error, so tests
    // should compare counts as well.
    for (const QVariant& v : timeline->value(QStringLiteral("AllPhotoTemplateItems")).toList())
        if (auto item = archiveObjectFromValue<PhotoLineItem>(v)) {
            item->updateProjectPathAfterIniting(g_ProjectPath());
            photos.push_back(item);
        }
    for (const QVariant& v : timeline->value(QStringLiteral("AryMusicViewItems")).toList())
        if (auto item = archiveObjectFromValue<TestAudioItem>(v))
            music.push_back(item);
}

void TestTimeline::willCloseProject()
{
    log.record(QStringLiteral("willCloseProject"));
    // The save must come before the lists are cleared, since it archives what they hold.
    if (edited)
        save();
    photos.clear();
    music.clear();
}

void TestTimeline::willDeleteProject()
{
    // Unlike closing, deleting doesn't save, even when the timeline is edited.
    log.record(QStringLiteral("willDeleteProject"));
    photos.clear();
    music.clear();
}

void TestTimeline::didUpdateProjectName(const QString& name)
{
    log.record(QStringLiteral("didUpdateProjectName(%1)").arg(name));
}

void TestTimeline::saveAllDateIntoDic(QVariantMap& dic)
{
    QVariantList photoList, musicList;
    for (const auto& item : photos) {
        item->setStrProjectPath(g_ProjectPath());
        photoList.append(archiveObjectValue(item));
    }
    for (const auto& item : music)
        musicList.append(archiveObjectValue(item));
    dic.insert(QStringLiteral("AllPhotoTemplateItems"), photoList);
    // This timeline has no texts or recordings, so their keys are written with empty lists.
    dic.insert(QStringLiteral("TextAryTextViewItems"), QVariantList());
    dic.insert(QStringLiteral("AryMusicViewItems"), musicList);
    dic.insert(QStringLiteral("RecordAryMusicViewItems"), QVariantList());
    dic.insert(QStringLiteral("Version"), version);
}

bool TestTimeline::save()
{
    log.record(QStringLiteral("save"));
    // Five per photo: three photos give a length of 15.
    if (auto header = m_store.oCurrentProjectInfoItem())
        header->setIProjectLength(qint64(photos.size()) * 5);
    // The mark is cleared before the save and set again if it fails. An edit marked while the save
    // runs is therefore kept, which clearing it afterwards would lose.
    edited = false;
    const bool saved = m_store.saveProjectFrom(*this);
    if (!saved)
        edited = true;
    return saved;
}

void TestBrowser::reloadProjectInfosWithAnimation(bool animated)
{
    log.record(QStringLiteral("reload(%1)").arg(animated ? "animated" : "still"));
}

void TestBrowser::updateProjectInfoAtIndex(qsizetype index)
{
    log.record(QStringLiteral("update(%1)").arg(index));
}

void TestBrowser::makeProjectInfoApplied(const ProjectInfoItemPtr& header, bool isApplied)
{
    const QString date = header->strProjectCreationDate();
    // Removing first keeps a date in the list at most once; applying it again moves it to the end.
    applied.removeAll(date);
    if (isApplied)
        applied.append(date);
}

void TestBrowser::chooseAppliedProjection()
{
    log.record(QStringLiteral("chooseAppliedProjection"));
    if (!applied.isEmpty())
        chosen = applied.first();
}

FaultInjection::FaultInjection(Predicate fails)
{
    // The hook keeps its own reference to the counter, so it doesn't depend on this object's
    // address. Only operations the predicate picks are counted, and true makes them fail.
    auto count = m_count;
    FileManager::setFaultHook([fails = std::move(fails), count](FileManager::Operation op, const QString& path) {
        if (!fails(op, path))
            return false;
        ++*count;
        return true;
    });
}

FaultInjection::~FaultInjection()
{
    // This clears the hook altogether and doesn't bring back an earlier one, so two instances must
    // not overlap.
    FileManager::setFaultHook(nullptr);
}

QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    // Hidden and system files are included so that leftovers show up in a comparison. Empty
    // folders leave no trace here; entries() lists them.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), readAll(path));
    }
    return files;
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// A file that can't be opened and an empty one both give an empty array, and mediaPresent() treats
// them alike.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QString writePhoto(const QString& path, int width, int height, Qt::GlobalColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image.save(path) ? path : QString();
}

QString writeProjectFolder(const QString& store, const QString& folderName, const QString& creationDate,
                           const QString& modificationDate, const QString& name)
{
    const QString folder = QDir(store).filePath(folderName);
    QDir().mkpath(folder);
    auto header = std::make_shared<ProjectInfoItem>();
    header->setStrProjectCreationDate(creationDate);
    header->setStrProjectName(name);
    {
        // The override lasts for this block, so the header is archived under the given
        // modification date and the clock is back to normal for ProjectData.
        ProjectDateOverride stamp([modificationDate] {
            return QDateTime::fromString(modificationDate, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        });
        KeyedArchiver::archiveRootObject(header, QDir(folder).filePath(QStringLiteral("ProjectInfo")));
    }
    KeyedArchiver::archiveRootObject(QVariant(QVariantMap()), QDir(folder).filePath(QStringLiteral("ProjectData")));
    return folder;
}

// Stops at the first medium that is missing or empty and describes it in why, if given. A photo
// needs both its source and its small picture.
bool mediaPresent(const TestTimeline& timeline, QString* why)
{
    auto missing = [why](const QString& path) {
        if (why)
            *why = QStringLiteral("missing or empty: \"%1\"").arg(path);
        return false;
    };
    for (const auto& item : timeline.photos) {
        if (auto image = std::dynamic_pointer_cast<PhotoLineItemImage>(item)) {
            if (readAll(image->strSourceImagePath()).isEmpty())
                return missing(image->strSourceImagePath());
            if (readAll(image->strSmallImagePath()).isEmpty())
                return missing(image->strSmallImagePath());
        } else if (auto clip = std::dynamic_pointer_cast<PhotoLineItemVideo>(item)) {
            if (readAll(clip->strVideoPath()).isEmpty())
                return missing(clip->strVideoPath());
        }
    }
    for (const auto& item : timeline.music)
        if (readAll(item->audioPath).isEmpty())
            return missing(item->audioPath);
    return true;
}

} // namespace librarytest
