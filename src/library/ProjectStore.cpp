/*
 * Manages the projects of one store folder: it lists, opens, creates, saves, renames and deletes
 * them. A project is a folder named by its creation date, with a timeline archive and a header
 * archive inside. A save goes through preSaveProject, saveProject and postSaveProject in that
 * order: a full copy is written to a temporary folder and then takes the project's place, and
 * recoverInterruptedSaves sorts out what an interrupted save left behind. g_ProjectPath is moved
 * along with these steps, since items use it to find their media. The browser and the delegate are
 * told of changes, and either may be absent.
 */
#include "library/ProjectStore.h"

#include "appkit/AlertPanel.h"
#include "foundation/FileManager.h"
#include "foundation/KeyedUnarchiver.h"
#include "foundation/MonotonicClock.h"
#include "foundation/PropertyList.h"
#include "library/LibraryLog.h"
#include "library/ProjectTimeline.h"
#include "library/UniversalMediaDelegate.h"
#include "library/record/RecordFileNames.h"
#include "model/Globals.h"
#include "model/items/MediaSaveSession.h"
#include "model/items/PhotoLineItem.h"
#include "model/services/ProjectStoreServices.h"

#include <QFileInfo>
#include <algorithm>

namespace {

// Reserved names in the store folder: never listed, recovered or removed at listing.
const QString kBackupSaveDirectoryName = QStringLiteral("BackupSaveDirectory");
// A project is renamed to this before it is removed. Whatever still has the name at the next
// listing or save is a finished decision to delete, so it is removed and not recovered.
const QString kDeletingDirectoryName = QStringLiteral("DeletingProject");
// Steps of the date when a new project's folder name is taken (same second, clock set back).
constexpr int kMaxCreateDateSteps = 3600;

QString joinPath(const QString& folder, const QString& name)
{
    return folder + QLatin1Char('/') + name;
}

bool itemExists(const QString& path)
{
    // True for a folder as well as a file; callers that need a folder look at the attributes
    // themselves.
    return FileManager::attributesOfItem(path).has_value();
}

void logStep(const QString& method, const QString& step, const QString& error)
{
    qCWarning(lcLibrary).noquote() << QStringLiteral("\nError In: %1\n%2\n%3").arg(method, step, error);
}

} // namespace

ProjectStore::ProjectStore()
{
    registerLibraryArchiveClasses();
}

ProjectStore::~ProjectStore() = default;

QString ProjectStore::projectFolderOf(const ProjectInfoItem& header) const
{
    // The date comes out of a file and becomes part of a path that is later renamed or removed, so
    // its form is checked first. An empty result means that there is no usable folder, and callers
    // must test for it before joining a file name to it.
    const QString date = header.strProjectCreationDate();
    if (m_strProjectInfoDirecotry.isEmpty() || !ProjectInfoItem::isProjectDateName(date))
        return {};
    return joinPath(m_strProjectInfoDirecotry, date);
}

QString ProjectStore::temporarySaveDirectory() const
{
    return joinPath(m_strProjectInfoDirecotry, kTemporarySaveDirectoryName);
}

QString ProjectStore::backupSaveDirectory() const
{
    return joinPath(m_strProjectInfoDirecotry, kBackupSaveDirectoryName);
}

bool ProjectStore::isReservedFileName(const QString& name)
{
    return name == kProjectDataFileName || name == kProjectInfoFileName;
}

// ---- listing ----

void ProjectStore::updateProjectInfoDirecotry(const QString& folder)
{
    static const QString method = QStringLiteral("ProjectStore::updateProjectInfoDirecotry");
    m_strProjectInfoDirecotry = folder;
    m_mtAryProjectInfos.clear();
    // Recovery runs before the folder is read, so a project put back in its place is listed in
    // this same pass.
    recoverInterruptedSaves();

    QString error;
    QStringList names = FileManager::contentsOfDirectory(folder, &error);
    if (!error.isEmpty()) {
        logStep(method, QStringLiteral("Project Enumerate SubDirectories"), error);
        names.clear();
    }
    // The names start with the year, so descending text order puts the newest project first.
    // createNewProject keeps that order by inserting at the front, and openBestProject relies on
    // it for ties.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a > b; });
    for (const QString& name : names)
        if (auto header = listedProject(name))
            m_mtAryProjectInfos.push_back(*header);

    openLastModifiedProject();
    if (m_browser)
        m_browser->reloadProjectInfosWithAnimation(false);
    // Opening marked the project before the browser reloaded its tiles, so the mark is set again
    // on the reloaded ones.
    setApplied(m_oCurrentProjectInfoItem, true);
}

std::optional<ProjectInfoItemPtr> ProjectStore::listedProject(const QString& name) const
{
    static const QString method = QStringLiteral("ProjectStore::updateProjectInfoDirecotry");
    const QString folder = joinPath(m_strProjectInfoDirecotry, name);
    const auto attributes = FileManager::attributesOfItem(folder);
    // Plain files, and folders without a header file, are passed over without a log entry, since
    // other things may lie in the store folder.
    if (!attributes || !attributes->isDirectory)
        return std::nullopt;
    const QString infoPath = joinPath(folder, kProjectInfoFileName);
    if (!itemExists(infoPath))
        return std::nullopt;
    // From here on the folder looks like a project: whatever keeps it off the list is logged.
    if (!ProjectInfoItem::isProjectDateName(name)) {
        logStep(method, QStringLiteral("Project Folder Name"),
                QStringLiteral("\"%1\" is not a project folder name; left as it is").arg(folder));
        return std::nullopt;
    }
    QString error;
    auto header = KeyedUnarchiver::unarchiveRootObjectWithFile<ProjectInfoItem>(infoPath, &error);
    if (!header) {
        logStep(method, QStringLiteral("Project Read Header"), error);
        return std::nullopt;
    }
    // Later paths are built from the header's date and not from the folder's name. A folder copied
    // under another date would otherwise read from, and save into, the folder of the project it
    // was copied from.
    if (header->strProjectCreationDate() != name) {
        logStep(method, QStringLiteral("Project Header Date"),
                QStringLiteral("\"%1\" holds the header of the project created \"%2\"; left as it is")
                    .arg(folder, header->strProjectCreationDate()));
        return std::nullopt;
    }
    return header;
}

void ProjectStore::recoverInterruptedSaves()
{
    if (m_strProjectInfoDirecotry.isEmpty())
        return;
    // The temporary folder first: when both are left, it is the newer, complete state (its
    // header is written last), the backup the older one.
    recoverLeftover(temporarySaveDirectory());
    recoverLeftover(backupSaveDirectory());
    const QString deleting = joinPath(m_strProjectInfoDirecotry, kDeletingDirectoryName);
    QString error;
    if (itemExists(deleting) && !FileManager::removeItem(deleting, &error))
        logStep(QStringLiteral("ProjectStore::recoverInterruptedSaves"), QStringLiteral("Remove Deleted Project"),
                error);
}

void ProjectStore::recoverLeftover(const QString& leftover)
{
    static const QString method = QStringLiteral("ProjectStore::recoverInterruptedSaves");
    const auto attributes = FileManager::attributesOfItem(leftover);
    if (!attributes)
        return;
    if (attributes->isDirectory) {
        // A readable header is the sign of a complete copy, because it is written after the media
        // and the timeline. Suppose both leftovers exist and the project folder is gone: the
        // temporary one is renamed into place, and the backup then finds the project standing and
        // is removed as stale.
        auto header = KeyedUnarchiver::unarchiveRootObjectWithFile<ProjectInfoItem>(
            joinPath(leftover, kProjectInfoFileName));
        const QString project = header ? projectFolderOf(*header) : QString();
        if (!project.isEmpty() && !itemExists(project)) {
            // A swap was interrupted between its two renames: this is the only copy left.
            QString error;
            if (FileManager::renameItem(leftover, project, &error)) {
                qCInfo(lcLibrary).noquote()
                    << QStringLiteral("Recovered the project \"%1\" from \"%2\"").arg(project, leftover);
                // The parent folder is synchronized because the rename changed its entries, not
                // the contents of the project.
                FileManager::synchronizeItem(m_strProjectInfoDirecotry);
            } else {
                logStep(method, QStringLiteral("Recover Project"), error);
            }
            // This return also covers a failed rename. The leftover is then still the only copy,
            // so it must not reach the removal below.
            return;
        }
    }
    // The project is in place (or this holds no project): what is left is stale.
    QString error;
    if (!FileManager::removeItem(leftover, &error))
        logStep(method, QStringLiteral("Remove Temporary Project"), error);
}

// ---- opening ----

ProjectStore::OpenedTimeline ProjectStore::readTimeline(const ProjectInfoItem& header) const
{
    static const QString method = QStringLiteral("ProjectStore::openProject");
    OpenedTimeline result;
    const QString folder = projectFolderOf(header);
    if (folder.isEmpty()) {
        logStep(method, QStringLiteral("Project Read Data"),
                QStringLiteral("\"%1\" does not name a project folder").arg(header.strProjectCreationDate()));
        return result;
    }
    const QString path = joinPath(folder, kProjectDataFileName);
    // A missing timeline file is no error: the result is readable but has no dictionary, and the
    // project opens without a stored timeline. Only a file that exists and cannot be read gives
    // readable = false.
    if (!itemExists(path)) {
        result.readable = true;
        return result;
    }
    // The items find their media through g_ProjectPath while they are read.
    const QString previous = g_ProjectPath();
    setG_ProjectPath(folder);
    QString error;
    const QVariant root = KeyedUnarchiver::unarchiveObjectWithFile(path, &error);
    // Another project may still be open during the read, so its path is put back whether or not
    // the read succeeded. makeProjectOpen sets the new path later.
    setG_ProjectPath(previous);
    if (root.isValid() && root.typeId() == QMetaType::QVariantMap) {
        result.readable = true;
        result.dictionary = root.toMap();
        return result;
    }
    // The archive was decoded but has the wrong kind of root, so the error text is made here for
    // the log entry below.
    if (root.isValid())
        error = QStringLiteral("%1: the timeline archive's root is not a dictionary").arg(path);
    logStep(method, QStringLiteral("Project Read Data"), error);
    AlertPanel::run(
        QStringLiteral("The project \u201c%1\u201d could not be opened.").arg(header.strProjectName()),
        QStringLiteral("Its timeline file is damaged. The project's folder was left as it is:\n%1").arg(folder));
    return result;
}

void ProjectStore::makeProjectOpen(const ProjectInfoItemPtr& header, const OpenedTimeline& timeline)
{
    // The header and the path are set before the delegate is called, so it already works in the
    // new project. It gets a null pointer when no timeline is stored, which differs from an empty
    // dictionary. The pointer leads into the caller's timeline, so it must not be kept after the
    // call.
    m_oCurrentProjectInfoItem = header;
    setG_ProjectPath(projectFolderOf(*header));
    if (m_oDelegate)
        m_oDelegate->willOpenProjectWith(timeline.dictionary ? &*timeline.dictionary : nullptr);
}

bool ProjectStore::openProject(const ProjectInfoItemPtr& header)
{
    const OpenedTimeline timeline = readTimeline(*header);
    if (!timeline.readable)
        return false;
    makeProjectOpen(header, timeline);
    return true;
}

void ProjectStore::closeProject()
{
    // The delegate is told while the project is still the current one. g_ProjectPath keeps its
    // value after closing, so an open project is recognised by m_oCurrentProjectInfoItem and not
    // by the path.
    if (m_oDelegate)
        m_oDelegate->willCloseProject();
    setApplied(m_oCurrentProjectInfoItem, false);
    m_oCurrentProjectInfoItem.reset();
}

void ProjectStore::deleteProject()
{
    // This only ends the open state, with a different message from closeProject;
    // willDeleteProjectItem moves and removes the folder afterwards.
    if (m_oDelegate)
        m_oDelegate->willDeleteProject();
    setApplied(m_oCurrentProjectInfoItem, false);
    m_oCurrentProjectInfoItem.reset();
}

void ProjectStore::openLastModifiedProject()
{
    if (m_mtAryProjectInfos.empty()) {
        createProject();
        return;
    }
    openBestProject(&ProjectInfoItem::strProjectModificationDate);
}

void ProjectStore::openLastCreatedProject()
{
    if (m_mtAryProjectInfos.empty()) {
        createProject();
        return;
    }
    openBestProject(&ProjectInfoItem::strProjectCreationDate);
}

void ProjectStore::openBestProject(QString (ProjectInfoItem::*key)() const)
{
    // Unreadable projects are taken out of this copy, not out of the list itself. Each failed
    // round removes one candidate, so the loop ends. The dates are compared as text, which follows
    // time because the year comes first.
    std::vector<ProjectInfoItemPtr> candidates = m_mtAryProjectInfos;
    while (!candidates.empty()) {
        // A later header wins a tie: of two saved in the same second, the one created earlier.
        auto best = candidates.begin();
        for (auto it = candidates.begin(); it != candidates.end(); ++it)
            if (!(((**it).*key)() < ((**best).*key)()))
                best = it;
        const ProjectInfoItemPtr header = *best;
        if (openProject(header)) {
            setApplied(header, true);
            return;
        }
        candidates.erase(best);
    }
    // Every listed project is damaged: they stay listed, untouched, and a new one is opened.
    createNewProject();
}

void ProjectStore::willOpenProjectItem(const ProjectInfoItemPtr& header)
{
    if (!header || indexOf(header) < 0)
        return;
    // The project is already open, so it is neither read nor closed again; only its mark is
    // renewed.
    if (m_oCurrentProjectInfoItem
        && m_oCurrentProjectInfoItem->strProjectCreationDate() == header->strProjectCreationDate()) {
        setApplied(m_oCurrentProjectInfoItem, true);
        return;
    }
    // Read before closing: a damaged project leaves the open one open.
    const OpenedTimeline timeline = readTimeline(*header);
    if (timeline.readable) {
        if (m_oCurrentProjectInfoItem)
            closeProject();
        makeProjectOpen(header, timeline);
    }
    // This marks whichever project is open now: the new one, or the earlier one if the requested
    // timeline could not be read.
    setApplied(m_oCurrentProjectInfoItem, true);
}

// ---- creating ----

void ProjectStore::createProject()
{
    // Calls less than a second after the previous one are ignored while the list has entries.
    // Ignored calls move the mark too: calls at 0, 0.6 and 1.2 seconds create one project, since
    // each gap is 0.6. A monotonic clock keeps changes of the system time out of this.
    // openBestProject goes straight to createNewProject, past this test.
    const double now = MonotonicClock::seconds();
    if (m_oLastCreateDate) {
        const double elapsed = now - *m_oLastCreateDate;
        m_oLastCreateDate = now;
        if (!m_mtAryProjectInfos.empty() && elapsed < 1.0)
            return;
    } else {
        m_oLastCreateDate = now;
    }
    createNewProject();
}

void ProjectStore::createNewProject()
{
    static const QString method = QStringLiteral("ProjectStore::createProject");
    if (m_oCurrentProjectInfoItem)
        closeProject();

    auto header = std::make_shared<ProjectInfoItem>();
    QDateTime first = QDateTime::fromString(header->strProjectCreationDate(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!first.isValid())
        first = QDateTime::currentDateTime();
    QString folder;
    // Folder names have a resolution of one second, so a taken name is avoided by moving the date
    // forward. If the first second and the next are taken, step 2 gives a date two seconds later.
    // Both header dates get the value that was found, so header and folder name agree.
    for (int step = 0; step <= kMaxCreateDateSteps; ++step) {
        const QString date = ProjectInfoItem::dateString(first.addSecs(step));
        const QString candidate = joinPath(m_strProjectInfoDirecotry, date);
        if (itemExists(candidate))
            continue;
        header->setStrProjectCreationDate(date);
        header->setStrProjectModificationDate(date);
        folder = candidate;
        break;
    }
    // This text is used when the loop found no free name; createDirectory is then not called, and
    // the list stays as it was.
    QString error = QStringLiteral("every name near \"%1\" is taken").arg(header->strProjectCreationDate());
    if (folder.isEmpty() || !FileManager::createDirectory(folder, false, &error)) {
        qCWarning(lcLibrary).noquote()
            << QStringLiteral("\n%1\nError In: Create Project Directory\n%2").arg(method, error);
        return;
    }

    // The header enters the list and the browser before the project is opened and marked, so there
    // is a tile to mark.
    m_mtAryProjectInfos.insert(m_mtAryProjectInfos.begin(), header);
    if (m_browser)
        m_browser->reloadProjectInfosWithAnimation(true);
    makeProjectOpen(header, OpenedTimeline{true, std::nullopt});
    if (m_oDelegate)
        m_oDelegate->didCreateProject();
    // The files go straight into the new folder, without a temporary copy, as there is no earlier
    // state to protect. After a failure the project stays listed and open.
    if (!writeProjectFiles(folder, QVariantMap(), header)) {
        PhotoLineItem::revertSave();
        AlertPanel::run(QStringLiteral("The new project could not be written."), m_saveFailure);
    }
    setApplied(header, true);
}

// ---- saving ----

bool ProjectStore::preSaveProject()
{
    static const QString method = QStringLiteral("ProjectStore::preSaveProject");
    m_saveFailure.clear();
    // Failed is set in advance, so after every early return saveProject refuses without another
    // log entry and postSaveProject only tidies up.
    m_saveState = SaveState::Failed;
    if (!m_oCurrentProjectInfoItem || projectFolderOf(*m_oCurrentProjectInfoItem).isEmpty()) {
        // Nothing is open: writing now would land in the folder of the last open project.
        logStep(method, QStringLiteral("Save Project"), QStringLiteral("no project is open; nothing was written"));
        return false;
    }
    recoverInterruptedSaves();
    const QString temp = temporarySaveDirectory();
    // The folder can still be here when its removal failed, or when it is the only copy of a
    // project and could not be renamed. Stopping keeps this save from writing into it.
    if (itemExists(temp)) {
        logStep(method, QStringLiteral("Create Temporary Project"),
                QStringLiteral("a stale \"%1\" could not be removed").arg(temp));
        abandonSave(QStringLiteral("A folder left over from an earlier save could not be removed."));
        return false;
    }
    QString error;
    if (!FileManager::createDirectory(temp, false, &error)) {
        logStep(method, QStringLiteral("Create Temporary Project"), error);
        abandonSave(error);
        return false;
    }
    // The name is stored only once this save has created the folder, because abandonSave removes
    // the folder stored here.
    m_strTempDirectory = temp;
    m_previousModificationDate = m_oCurrentProjectInfoItem->strProjectModificationDate();
    // Anything saved through g_ProjectPath now lands in the temporary copy. postSaveProject or
    // abandonSave must lead the path back to the project.
    setG_ProjectPath(temp);
    m_saveState = SaveState::Writing;
    return true;
}

bool ProjectStore::saveProject(const QVariantMap& dic)
{
    // Only Writing lets a save through. Idle means that preSaveProject was not called, which is
    // logged here; in the other states the call simply returns false.
    if (m_saveState != SaveState::Writing) {
        if (m_saveState == SaveState::Idle)
            logStep(QStringLiteral("ProjectStore::saveProject"), QStringLiteral("Save Project"),
                    QStringLiteral("no save was started; nothing was written"));
        return false;
    }
    if (!writeProjectFiles(m_strTempDirectory, dic, m_oCurrentProjectInfoItem)) {
        abandonSave(m_saveFailure);
        return false;
    }
    m_saveState = SaveState::Written;
    return true;
}

bool ProjectStore::postSaveProject()
{
    // The state is taken and reset at once, so it decides only this call. Written leads to the
    // swap, Writing means that the timeline never arrived and the save is given up, and Failed
    // leaves only the clearing below.
    const SaveState state = m_saveState;
    m_saveState = SaveState::Idle;
    bool saved = false;
    if (state == SaveState::Written) {
        saved = swapIntoPlace(m_strTempDirectory, projectFolderOf(*m_oCurrentProjectInfoItem));
        if (!saved)
            abandonSave(m_saveFailure);
    } else if (state == SaveState::Writing) {
        abandonSave(QStringLiteral("The timeline was not written."));
    }
    // abandonSave sets the state to Failed, so it is reset again. The temporary name and the old
    // date are cleared only now, because abandonSave needs both.
    m_saveState = SaveState::Idle;
    m_strTempDirectory.clear();
    m_previousModificationDate.reset();
    if (saved) {
        setG_ProjectPath(projectFolderOf(*m_oCurrentProjectInfoItem));
        refreshTileOf(m_oCurrentProjectInfoItem);
    }
    return saved;
}

bool ProjectStore::saveProjectFrom(ProjectTimeline& timeline)
{
    if (!preSaveProject()) {
        // A refused start is also closed with postSaveProject, which returns the state to Idle for
        // the next save.
        postSaveProject();
        return false;
    }
    QVariantMap dic;
    timeline.saveAllDateIntoDic(dic);
    const bool written = saveProject(dic);
    // postSaveProject stands first so that it runs even when nothing was written; the other way
    // round, && would skip it and leave the save unfinished.
    return postSaveProject() && written;
}

bool ProjectStore::writeProjectFiles(const QString& folder, const QVariantMap& dic, const ProjectInfoItemPtr& header)
{
    static const QString method = QStringLiteral("ProjectStore::saveProject");
    auto fail = [this](const QString& step, const QString& error) {
        logStep(method, step, error);
        m_saveFailure = error;
        return false;
    };
    // The media report their errors while the timeline is archived, so the earlier state is
    // prepared before that and the result is asked for after it.
    PhotoLineItem::prepareToSave();
    QString error;
    const QByteArray data = KeyedArchiver::archivedData(QVariant(dic), &error);
    // Media errors are tested before the data, as the archive may hold bytes although a medium
    // could not be saved.
    if (PhotoLineItem::saveFailed())
        return fail(QStringLiteral("Save Project Media"),
                    PhotoLineItem::saveErrors().join(QLatin1Char('\n')).trimmed());
    if (data.isEmpty())
        return fail(QStringLiteral("Archive Project Data"), error);
    // The archives are renamed into place: a medium under one of their names would be lost.
    for (const QString& name : {kProjectDataFileName, kProjectInfoFileName})
        if (itemExists(joinPath(folder, name)) && folder == m_strTempDirectory)
            return fail(QStringLiteral("Save Project Media"),
                        QStringLiteral("a medium took the reserved name \"%1\"").arg(name));
    if (!writeFileByRename(data, joinPath(folder, kProjectDataFileName), &error))
        return fail(QStringLiteral("Write Project Data"), error);
    // The header comes last: recoverLeftover takes a readable header as proof that the timeline
    // and the media are there as well.
    if (!writeHeader(header, joinPath(folder, kProjectInfoFileName), &error))
        return fail(QStringLiteral("Write Project Info"), error);
    if (!FileManager::synchronizeItem(folder, &error))
        return fail(QStringLiteral("Synchronize Project"), error);
    return true;
}

bool ProjectStore::writeHeader(const ProjectInfoItemPtr& header, const QString& path, QString* error)
{
    const QString stamp = header->strProjectModificationDate();
    // Empty data counts as a failure and is never written, so an existing header file is not
    // replaced by an empty one. On success the header keeps the modification date it has after
    // archiving.
    const QByteArray data = KeyedArchiver::archivedDataWithRootObject(header, error);
    if (!data.isEmpty() && writeFileByRename(data, path, error))
        return true;
    // The file was not written, so the header was not modified.
    header->setStrProjectModificationDate(stamp);
    return false;
}

bool ProjectStore::swapIntoPlace(const QString& saved, const QString& project)
{
    static const QString method = QStringLiteral("ProjectStore::postSaveProject");
    auto fail = [this](const QString& step, const QString& error) {
        logStep(method, step, error);
        m_saveFailure = error;
        return false;
    };
    QString error;
    if (!itemExists(project)) {
        // The project folder went away while the project was open: the save becomes it.
        if (!FileManager::renameItem(saved, project, &error))
            return fail(QStringLiteral("Create Original Project"), error);
        FileManager::synchronizeItem(m_strProjectInfoDirecotry);
        return true;
    }
    // old is the path that holds the previous state after the swap. After an exchange that is the
    // temporary path itself, since the two folders traded names; after the two renames it is the
    // backup path.
    QString old = saved;
    if (!FileManager::exchangeItems(saved, project, &error)) {
        // No one-step exchange: the project goes to the backup name, the save into its place.
        old = backupSaveDirectory();
        // From here until the next rename succeeds, no folder has the project's name. An
        // interruption in between leaves both copies, and recoverLeftover puts the newer one in
        // place.
        if (!FileManager::renameItem(project, old, &error))
            return fail(QStringLiteral("Remove Original Project"), error);
        // If the save cannot move in, the earlier project gets its name back. If that fails too,
        // both folders stay for the next recovery.
        if (!FileManager::renameItem(saved, project, &error)) {
            QString restoreError;
            if (!FileManager::renameItem(old, project, &restoreError))
                logStep(method, QStringLiteral("Restore Original Project"), restoreError);
            return fail(QStringLiteral("Create Original Project"), error);
        }
    }
    // The swap has already happened, so problems from here on are only logged. Returning false
    // would make postSaveProject abandon a save that is in place.
    if (!FileManager::synchronizeItem(m_strProjectInfoDirecotry, &error))
        logStep(method, QStringLiteral("Synchronize Project"), error);
    // The save is in place; a copy of the old state that cannot be removed goes at the next save.
    if (!FileManager::removeItem(old, &error))
        logStep(method, QStringLiteral("Remove Temporary Project"), error);
    return true;
}

void ProjectStore::abandonSave(const QString& reason)
{
    m_saveState = SaveState::Failed;
    // Media, modification date, temporary folder and path are put back in turn, and the alert
    // comes last, when the store is settled again. The header's date is restored only if
    // preSaveProject got far enough to note it.
    PhotoLineItem::revertSave();
    const QString project = m_oCurrentProjectInfoItem ? projectFolderOf(*m_oCurrentProjectInfoItem) : QString();
    if (m_oCurrentProjectInfoItem && m_previousModificationDate)
        m_oCurrentProjectInfoItem->setStrProjectModificationDate(*m_previousModificationDate);
    // Only our own temporary folder goes, and only while the project folder stands.
    if (!m_strTempDirectory.isEmpty() && !project.isEmpty() && itemExists(project) && itemExists(m_strTempDirectory)) {
        QString error;
        if (!FileManager::removeItem(m_strTempDirectory, &error))
            logStep(QStringLiteral("ProjectStore::postSaveProject"), QStringLiteral("Remove Temporary Project"), error);
    }
    if (!project.isEmpty())
        setG_ProjectPath(project);
    AlertPanel::run(QStringLiteral("The project could not be saved."),
                    QStringLiteral("The project was left as it was saved before.\n%1").arg(reason));
}

bool ProjectStore::updateCurrentProject()
{
    if (!m_oCurrentProjectInfoItem)
        return false;
    const qsizetype index = indexOf(m_oCurrentProjectInfoItem);
    if (index < 0)
        return false;
    QString error;
    // Only the header file is replaced, directly in the project folder, so the timeline and the
    // media are not touched. The tile is redrawn even when the write fails.
    const bool written = writeHeader(
        m_oCurrentProjectInfoItem, joinPath(projectFolderOf(*m_oCurrentProjectInfoItem), kProjectInfoFileName), &error);
    if (!written)
        logStep(QStringLiteral("ProjectStore::updateCurrentProject"), QStringLiteral("Write Project Info"), error);
    if (m_browser)
        m_browser->updateProjectInfoAtIndex(index);
    return written;
}

// ---- deleting and renaming ----

void ProjectStore::willDeleteProjectItem(const ProjectInfoItemPtr& header)
{
    static const QString method = QStringLiteral("ProjectStore::willDeleteProjectItem");
    // A null or unlisted header gives -1, so it leaves here before it is dereferenced.
    const qsizetype index = indexOf(header);
    if (index < 0)
        return;
    // This is noted before deleteProject clears the current header; the last steps need it to
    // decide whether another project must be opened.
    const bool wasOpen = m_oCurrentProjectInfoItem
                         && m_oCurrentProjectInfoItem->strProjectCreationDate() == header->strProjectCreationDate();
    if (wasOpen)
        deleteProject();

    // Moved aside in one step, then removed: a failing removal never leaves half a project listed.
    const QString folder = projectFolderOf(*header);
    const QString deleting = joinPath(m_strProjectInfoDirecotry, kDeletingDirectoryName);
    QString error = QStringLiteral("\"%1\" does not name a project folder").arg(header->strProjectCreationDate());
    bool removed = false;
    if (!folder.isEmpty()) {
        if (!itemExists(folder)) {
            // If the folder is already gone there is nothing to move, and the entry is simply
            // dropped from the list.
            removed = true;
        } else {
            // An earlier leftover is cleared away first, because the rename needs the name to be
            // free.
            if (itemExists(deleting))
                FileManager::removeItem(deleting);
            removed = FileManager::renameItem(folder, deleting, &error);
        }
    }
    // Once the rename has succeeded the project counts as deleted. A removal that fails after that
    // is only logged, and the next listing or save tries it again.
    if (removed) {
        m_mtAryProjectInfos.erase(m_mtAryProjectInfos.begin() + index);
        QString removeError;
        if (itemExists(deleting) && !FileManager::removeItem(deleting, &removeError))
            logStep(method, QStringLiteral("Remove Deleted Project"), removeError);
    } else {
        logStep(method, QStringLiteral("Remove Deleting Project"), error);
        // The browser already dropped the tile: bring it back so tiles and headers agree.
        if (m_browser)
            m_browser->reloadProjectInfosWithAnimation(false);
    }
    // The next project is opened after the entry has left the list, so the deleted one cannot be
    // picked. If the list is now empty, a new project is created.
    if (wasOpen)
        openLastCreatedProject();
    // If the deletion left no tile chosen, the choice falls to the applied tile.
    if (m_browser && !m_browser->isAnyProjectInfoChoosen())
        m_browser->chooseAppliedProjection();
}

bool ProjectStore::shouldSetProjectName(const QString&, qsizetype)
{
    // Empty and repeated names are accepted too, because folders are named by creation date and a
    // name never becomes part of a path.
    return true;
}

void ProjectStore::didUpdateProjectName(const QString& name)
{
    // The call carries only the name, so the browser's current project is taken as the renamed
    // one. Its tile stored the name in the header beforehand, and that header is what gets written
    // below.
    const ProjectInfoItemPtr header = m_browser ? m_browser->currentProjectInfo() : nullptr;
    if (!header || indexOf(header) < 0)
        return;
    if (m_oCurrentProjectInfoItem
        && m_oCurrentProjectInfoItem->strProjectCreationDate() == header->strProjectCreationDate()) {
        // For the open project the new name is passed to the delegate, and no header is written
        // here. Other projects have their header file rewritten at once.
        if (m_oDelegate)
            m_oDelegate->didUpdateProjectName(name);
        return;
    }
    QString error = QStringLiteral("\"%1\" does not name a project folder").arg(header->strProjectCreationDate());
    const QString folder = projectFolderOf(*header);
    if (folder.isEmpty() || !writeHeader(header, joinPath(folder, kProjectInfoFileName), &error))
        logStep(QStringLiteral("ProjectStore::didUpdateProjectName"), QStringLiteral("Rename Project"), error);
}

// ---- recordings ----

// A taken name in the folder gets the first free numbered form: the earlier take stays as it was.
static bool fileRecording(const QString& recording, const QString& folder, const QString& what)
{
    // The preset text is the one logged for an empty folder, as the filing call is then skipped.
    // An empty returned name counts as failure.
    QString error = QStringLiteral("no recording file");
    if (!folder.isEmpty() && !RecordFileNames::fileRecording(recording, folder, &error).isEmpty())
        return true;
    logStep(QStringLiteral("ProjectStore::loadReocrd%1").arg(what), QStringLiteral("Record Copy %1").arg(what), error);
    return false;
}

bool ProjectStore::loadReocrdAudio(const QString& recording, const QString& recordAudioDirectory)
{
    return fileRecording(recording, recordAudioDirectory, QStringLiteral("Audio"));
}

bool ProjectStore::loadReocrdVideo(const QString& recording, const QString& recordVideoDirectory)
{
    return fileRecording(recording, recordVideoDirectory, QStringLiteral("Video"));
}

// ---- helpers ----

ProjectInfoItemPtr ProjectStore::projectInfoOfIndex(qsizetype index) const
{
    // An index outside the list gives null, so callers must test the result before using it.
    if (index < 0 || index >= numberOfProjectInfos())
        return nullptr;
    return m_mtAryProjectInfos[size_t(index)];
}

qsizetype ProjectStore::indexOf(const ProjectInfoItemPtr& header) const
{
    // The search compares pointers, not dates: a second header object read from the same project
    // is not found. A null header gives -1.
    const auto it = std::find(m_mtAryProjectInfos.begin(), m_mtAryProjectInfos.end(), header);
    return header && it != m_mtAryProjectInfos.end() ? qsizetype(it - m_mtAryProjectInfos.begin()) : -1;
}

void ProjectStore::setApplied(const ProjectInfoItemPtr& header, bool applied)
{
    // A null header is ignored, so callers can pass m_oCurrentProjectInfoItem without testing
    // whether a project is open.
    if (m_browser && header)
        m_browser->makeProjectInfoApplied(header, applied);
}

void ProjectStore::refreshTileOf(const ProjectInfoItemPtr& header)
{
    const qsizetype index = indexOf(header);
    if (m_browser && index >= 0)
        m_browser->updateProjectInfoAtIndex(index);
}
