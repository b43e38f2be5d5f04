/*
 * Keeps the process-wide bookkeeping of a save and does its file work. begin() resets the
 * counters, failures and undo steps, the record functions add to them while the save runs, and
 * revert() plays the undo steps back. linkOrCopy() and projectMediaName() don't touch that state,
 * so a caller has to pass a failure on to recordFailure() itself.
 */
#include "model/items/MediaSaveSession.h"

#include "foundation/FileManager.h"

#include <QFileInfo>
#include <mutex>
#include <vector>

namespace MediaSaveSession {
namespace {

struct State {
    std::mutex mutex;
    qint64 imageIndex = 0;
    qint64 videoIndex = 0;
    QStringList failures;
    std::vector<std::function<void()>> undo;
};

State& state()
{
    // Built on the first call; the language makes that initialisation thread-safe.
    static State s;
    return s;
}

} // namespace

void begin()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.imageIndex = 0;
    s.videoIndex = 0;
    s.failures.clear();
    // Steps left from the previous save are dropped without being run, so revert() has to come
    // before the next begin().
    s.undo.clear();
}

qint64 nextImageIndex()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return ++s.imageIndex;
}

qint64 nextVideoIndex()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return ++s.videoIndex;
}

void recordFailure(const QString& message)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.failures.append(message);
}

bool failed()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return !s.failures.isEmpty();
}

QStringList failures()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.failures;
}

void recordUndo(std::function<void()> undo)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.undo.push_back(std::move(undo));
}

void revert()
{
    // The steps are taken out under the lock and run after its release, so a step may call back
    // into this namespace without deadlock. A second revert() finds none left.
    std::vector<std::function<void()>> steps;
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        steps.swap(s.undo);
    }
    // If a name went from A to B to C, the steps restore B first and then A.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        (*it)();
}

bool linkOrCopy(const QString& source, const QString& target, QString* error)
{
    auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    if (source.isEmpty())
        return fail(QStringLiteral("the item has no media file"));
    if (target.isEmpty())
        return fail(QStringLiteral("no project folder to save into"));
    // No look before the link: it never replaces what lies at the target, so a failed link finds
    // out whether something does, and what lies there is never ours to remove.
    QString linkError;
    if (FileManager::linkItem(source, target, &linkError))
        return true;
    if (FileManager::fileExists(target) || FileManager::isSymbolicLink(target))
        return fail(QStringLiteral("%1 already exists").arg(target));
    // The copy creates the target exclusively and removes what it half made itself.
    QString copyError;
    if (FileManager::copyItem(source, target, &copyError))
        return true;
    return fail(QStringLiteral("%1; %2").arg(linkError, copyError));
}

QString projectMediaName(const QString& archivedName)
{
    // C-style file calls would end the name at a null character.
    if (archivedName.contains(QChar(0)))
        return {};
    // "../a/b.jpg" gives "b.jpg"; "a/" gives an empty name and is refused below.
    const QString name = QFileInfo(archivedName).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

} // namespace MediaSaveSession
