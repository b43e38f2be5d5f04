/*
 * Holds an audio item's sound fields behind a mutex and places its file in the temporary or the
 * project folder. Getters copy the record under the lock, and setters go through update, which
 * redraws afterwards. loadAudio and encodeWithCoder share one pattern: reserve a name by creating
 * an empty file, link or copy the sound onto it, and delete the reservation when that fails.
 * Choices and menu requests are handed to the delegate and do nothing without one.
 */
#include "timeline/MusicItemModel.h"

#include "foundation/KeyedUnarchiver.h"
#include "foundation/MainThread.h"
#include "model/Globals.h"
#include "model/ToolControl.h"
#include "model/items/MediaSaveSession.h"
#include "timeline/PhotoItemMedia.h"
#include "timeline/TimelineLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {

// Bounds the search for a free name, so a crowded folder ends in an error instead of an endless
// loop.
constexpr int kMaxNameTries = 10000;
// The key under which the record keeps its frame on the track.
const QString kFrameKey = QStringLiteral("MusicItemFrame");
// Frames beyond this are not a timeline's.
constexpr double kMaxCoordinate = 1e7;

// NaN and infinities become 0, and larger values are clamped: 3e7 becomes 1e7.
double finiteCoordinate(double v)
{
    return std::isfinite(v) ? std::clamp(v, -kMaxCoordinate, kMaxCoordinate) : 0.0;
}

// A stored number that is not finite reads as 0.
float finiteOrZero(float v)
{
    return std::isfinite(v) ? v : 0;
}

// Splits at the last dot, so "a.b.mp3" with counter 2 gives "a.b_2.mp3"; a name without a suffix
// just gets the number, "song" giving "song_1".
QString nextCandidate(const QString& name, int counter)
{
    const QFileInfo info(name);
    const QString ext = info.suffix();
    const QString base = info.completeBaseName();
    return ext.isEmpty() ? QStringLiteral("%1_%2").arg(base).arg(counter)
                         : QStringLiteral("%1_%2.%3").arg(base).arg(counter).arg(ext);
}

} // namespace

// Writes m_fields without the lock, since no other thread can know the object while it is being
// constructed.
MusicItemModel::MusicItemModel(KeyedUnarchiver& coder)
{
    const QString folder = g_ProjectPath();
    const QString name = MediaSaveSession::projectMediaName(coder.decodeString(QStringLiteral("AudioName")));
    if (name.isEmpty())
        qCWarning(lcTimeline) << "MusicItemView: a record without a usable file name";
    Fields& f = m_fields;
    // Without both a name and a folder the path stays empty and title() is empty too, but the
    // remaining fields are still read.
    if (!name.isEmpty() && !folder.isEmpty()) {
        f.audioPath = QDir(folder).filePath(name);
        f.projectFolder = folder;
    }
    f.trimStart = finiteOrZero(coder.decodeFloat(QStringLiteral("TrimStartTime")));
    f.trimEnd = finiteOrZero(coder.decodeFloat(QStringLiteral("TrimEndTime")));
    f.fadeIn = finiteOrZero(coder.decodeFloat(QStringLiteral("FadeInTime")));
    f.fadeOut = finiteOrZero(coder.decodeFloat(QStringLiteral("FadeOutTime")));
    f.volume = finiteOrZero(coder.decodeFloat(QStringLiteral("VolumeValue")));
    f.itemStart = finiteOrZero(coder.decodeFloat(QStringLiteral("ItemStartTime")));
    f.itemEnd = finiteOrZero(coder.decodeFloat(QStringLiteral("ItemEndTime")));
    f.isRecordViewControl = coder.decodeBool(QStringLiteral("IsRecordViewControl"));
    // The stored height is ignored: an item read from a project gets kItemHeight whatever its
    // record says.
    const Rect stored = rectFromString(coder.decodeString(kFrameKey));
    setFrame(makeRect(stored.origin.x, stored.origin.y, stored.size.width, kItemHeight));
}

// On success the empty file stays on disk as the reservation, so the caller has to fill it or
// remove it.
QString MusicItemModel::reserveAudioCopyPath(const QString& fileName, const QString& folder, QString* error)
{
    // Only the last path component counts, so callers can pass a full path: "/music/song.mp3"
    // gives "song.mp3".
    const QString first = QFileInfo(fileName).fileName();
    if (first.isEmpty() || folder.isEmpty()) {
        if (error)
            *error = QStringLiteral("no file name or no folder");
        return {};
    }
    const QDir dir(folder);
    QString candidate = first;
    QString lastError;
    for (int counter = 1; counter <= kMaxNameTries; ++counter) {
        const QString path = dir.filePath(candidate);
        QFile file(path);
        // Links are tested separately because exists() follows them and reports false for one
        // whose target is gone; such a name still counts as taken. NewOnly makes the check and the
        // creation one step.
        if (!QFileInfo(path).isSymLink() && file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        lastError = file.errorString();
        // Only a taken name moves on to the next; anything else will not get better.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            break;
        candidate = nextCandidate(candidate, counter);
    }
    if (error)
        *error = lastError.isEmpty() ? QStringLiteral("no free name") : lastError;
    return {};
}

bool MusicItemModel::loadAudio(const QString& sourcePath, QString* error)
{
    const QString target = reserveAudioCopyPath(sourcePath, g_TempPath(), error);
    if (target.isEmpty())
        return false;
    if (!PhotoItemMedia::linkOrCopyInto(sourcePath, target, true, error)) {
        // Removes the empty reservation, which would otherwise keep the name taken.
        QFile::remove(target);
        return false;
    }
    // Both fields change under one lock, so a reader never sees the new path with the old folder.
    // The cleared folder also keeps encodeWithCoder from switching the item to the name a save
    // used.
    update([&](Fields& f) {
        f.audioPath = target;
        f.projectFolder.clear();
    });
    return true;
}

void MusicItemModel::encodeWithCoder(KeyedArchiver& coder)
{
    // One snapshot serves the whole save, so edits made meanwhile cannot mix old and new sound
    // values in the record.
    const Fields f = fields();
    const QString folder = g_ProjectPath();
    QString why;
    QString target = reserveAudioCopyPath(f.audioPath, folder, &why);
    if (!target.isEmpty() && !PhotoItemMedia::linkOrCopyInto(f.audioPath, target, true, &why)) {
        QFile::remove(target);
        target.clear();
    }
    if (target.isEmpty()) {
        // The record then has no "AudioName", but the other fields are still written.
        MediaSaveSession::recordFailure(
            QStringLiteral("The sound file \"%1\" could not be saved: %2").arg(f.audioPath, why));
    } else {
        const QString name = QFileInfo(target).fileName();
        coder.encodeString(QStringLiteral("AudioName"), name);
        // The project folder is rebuilt from the saved names: follow the name this save used.
        if (!f.projectFolder.isEmpty()
            && QFileInfo(f.audioPath).absolutePath() == QFileInfo(f.projectFolder).absoluteFilePath()) {
            // If "song.mp3" is taken in the folder being saved to, the copy is "song_1.mp3" and
            // the item's path becomes that name inside its own project folder.
            const QString renamed = QDir(f.projectFolder).filePath(name);
            if (renamed != f.audioPath) {
                update([&](Fields& now) { now.audioPath = renamed; });
                // An abandoned save puts the old name back, if the item is still there.
                MediaSaveSession::recordUndo([weak = weak_from_this(), previous = f.audioPath] {
                    if (const auto item = weak.lock())
                        item->setAudioPath(previous);
                });
            }
        }
    }
    coder.encodeFloat(QStringLiteral("TrimStartTime"), f.trimStart);
    coder.encodeFloat(QStringLiteral("TrimEndTime"), f.trimEnd);
    coder.encodeFloat(QStringLiteral("FadeInTime"), f.fadeIn);
    coder.encodeFloat(QStringLiteral("FadeOutTime"), f.fadeOut);
    coder.encodeFloat(QStringLiteral("VolumeValue"), f.volume);
    coder.encodeFloat(QStringLiteral("ItemStartTime"), f.itemStart);
    coder.encodeFloat(QStringLiteral("ItemEndTime"), f.itemEnd);
    coder.encodeBool(QStringLiteral("IsRecordViewControl"), f.isRecordViewControl);
    coder.encodeString(kFrameKey, stringFromRect(m_frame));
}

MusicItemModel::Values MusicItemModel::values() const
{
    std::lock_guard lock(m_mutex);
    return m_fields;
}

// The label shows the trimmed length, not the span on the timeline: trims of 10 and 75 give the
// label for 65 seconds.
QString MusicItemModel::title() const
{
    const Values v = values();
    if (v.audioPath.isEmpty())
        return {};
    // Both arguments go into one arg call, so a "%2" inside a file name is not taken for a place
    // marker.
    return QStringLiteral("%1  ( %2 )")
        .arg(QFileInfo(v.audioPath).completeBaseName(),
             ToolControl::getTimeStringForLineScale(v.trimEnd - v.trimStart));
}

void MusicItemModel::setFrame(const Rect& frame)
{
    const double w = finiteCoordinate(frame.size.width), h = finiteCoordinate(frame.size.height);
    // The frame is stored before the hook runs, so the view reads the new one; a negative width or
    // height becomes 0.
    m_frame = makeRect(finiteCoordinate(frame.origin.x), finiteCoordinate(frame.origin.y), std::max(0.0, w),
                       std::max(0.0, h));
    if (m_frameHook)
        m_frameHook();
}

void MusicItemModel::commandChooseTheItem()
{
    // shared_from_this needs the item to be owned by a shared_ptr and throws otherwise; this also
    // holds for a shift choice and for reporting a choice.
    if (m_delegate)
        m_delegate->musicItemCommandChoose(shared_from_this());
}

void MusicItemModel::shiftChooseTheItem()
{
    if (m_delegate)
        m_delegate->musicItemShiftChoose(shared_from_this());
}

void MusicItemModel::editISelectItem()
{
    if (m_delegate)
        m_delegate->editISelectItem();
}

void MusicItemModel::deleteSelectItem()
{
    if (m_delegate)
        m_delegate->deleteSelectItem();
}

void MusicItemModel::reportChoiceToContainer(bool chosen)
{
    // Null tells the track that this item lost its choice, without saying which item it was.
    if (m_delegate)
        m_delegate->chooseMusicItem(chosen ? shared_from_this() : nullptr);
}

void MusicItemModel::display() const
{
    // A save may archive the item off the main thread; only the main thread touches the view.
    if (isMainThread() && m_displayHook)
        m_displayHook();
}

// Each getter locks and copies the whole record for one field. Code that needs values belonging
// together takes them from one values() call, as title() does, because two getter calls may
// straddle an edit.
float MusicItemModel::itemStartTime_() const
{
    return fields().itemStart;
}
float MusicItemModel::itemEndTime_() const
{
    return fields().itemEnd;
}
float MusicItemModel::trimStart_() const
{
    return fields().trimStart;
}
float MusicItemModel::trimEnd_() const
{
    return fields().trimEnd;
}
float MusicItemModel::fadeInTime_() const
{
    return fields().fadeIn;
}
float MusicItemModel::fadeOutTime_() const
{
    return fields().fadeOut;
}
float MusicItemModel::volumeValue() const
{
    return fields().volume;
}
QString MusicItemModel::audioPath() const
{
    return fields().audioPath;
}
bool MusicItemModel::isRecordViewControl() const
{
    return fields().isRecordViewControl;
}
QString MusicItemModel::projectFolder() const
{
    return fields().projectFolder;
}

// The setters redraw only after update has released the lock; the mutex is not recursive, so a
// display hook calling a getter under it would deadlock.
void MusicItemModel::setItemStartTime_(float seconds)
{
    update([&](Fields& f) { f.itemStart = seconds; });
}
void MusicItemModel::setItemEndTime_(float seconds)
{
    update([&](Fields& f) { f.itemEnd = seconds; });
}
void MusicItemModel::setTrimStart_(float seconds)
{
    update([&](Fields& f) { f.trimStart = seconds; });
}
void MusicItemModel::setTrimEnd_(float seconds)
{
    update([&](Fields& f) { f.trimEnd = seconds; });
}
void MusicItemModel::setFadeInTime_(float seconds)
{
    update([&](Fields& f) { f.fadeIn = seconds; });
}
void MusicItemModel::setFadeOutTime_(float seconds)
{
    update([&](Fields& f) { f.fadeOut = seconds; });
}
void MusicItemModel::setVolumeValue(float factor)
{
    update([&](Fields& f) { f.volume = factor; });
}
// Leaves projectFolder alone, so undoing a save restores the old name while the item still counts
// as coming from its project.
void MusicItemModel::setAudioPath(const QString& path)
{
    update([&](Fields& f) { f.audioPath = path; });
}
void MusicItemModel::setIsRecordViewControl(bool voiceOver)
{
    update([&](Fields& f) { f.isRecordViewControl = voiceOver; });
}

void registerMusicArchiveClasses()
{
    // call_once makes concurrent callers wait for the first, so the class is registered whenever
    // this returns.
    static std::once_flag once;
    std::call_once(once, [] { KeyedClassRegistry::registerClass<MusicItemModel>(QStringLiteral("MusicItemView")); });
}
