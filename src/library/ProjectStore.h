#pragma once
// The project folder store and the projects' life cycle: listing, create, open, save, delete,
// rename, and the filing of finished recordings. The media panel owns one (as the original's
// media panel controller owned these fields) and hands it to the project browser as its data
// source and delegate.
//
// Layout: store folder / <creation date> / {"ProjectInfo", "ProjectData", media}. A save writes
// the new state into a fresh store folder / "TemporarySaveDirectory" and swaps it with the
// project folder by renames (one atomic exchange where the file system has it), so a crash,
// a kill or a failing disk leaves the old project or the new one, never neither and never a
// mix; listing and every save recover what an interrupted swap left. Only a folder whose name
// is a date of the fixed form and whose header decodes with that same creation date is a
// project; everything else in the store folder is left alone. A project whose timeline archive
// cannot be read is never opened for editing (and so never saved over).
//
// g_ProjectPath (model/Globals.h) is written here only: the project folder while a project is
// open, the temporary folder while a save archives the timeline.
//
// Threads: main thread only; a save blocks while media are linked.
#include "library/ProjectInfoBrowser.h"
#include "library/ProjectInfoItem.h"

#include <QString>
#include <QVariantMap>
#include <optional>
#include <vector>

class ProjectTimeline;
class UniversalMediaDelegate;

class ProjectStore : public ProjectInfoDateSource, public ProjectInfoDelegate {
public:
    ProjectStore();
    ~ProjectStore() override;
    ProjectStore(const ProjectStore&) = delete;
    ProjectStore& operator=(const ProjectStore&) = delete;

    // Receiver of the project events (not owned).
    void setODelegate(UniversalMediaDelegate* delegate) { m_oDelegate = delegate; }
    // The browser whose tiles show the list (not owned); none is allowed.
    void setBrowser(ProjectInfoBrowser* browser) { m_browser = browser; }

    // Start: recovers interrupted saves, lists the projects (newest creation first), opens the
    // last-modified one or creates "New Project", reloads the browser.
    void updateProjectInfoDirecotry(const QString& folder);
    QString strProjectInfoDirecotry() const { return m_strProjectInfoDirecotry; }

    // A new project at the top of the list, opened and written. A request less than 1.0 s after
    // the previous one is ignored while projects exist.
    void createProject();

    // The three steps of a save, in this order, with the tracks filling the dictionary between
    // the first and the second. Each answers false when the save failed or was refused (no open
    // project): then nothing of the project folder changed, the items point where they did,
    // the failure was logged and shown, and the project should stay marked edited.
    bool preSaveProject();
    bool saveProject(const QVariantMap& dic);
    bool postSaveProject();
    // All three, the timeline filling the dictionary.
    bool saveProjectFrom(ProjectTimeline& timeline);

    // Rewrites the open header's file in the project folder and refreshes its tile.
    bool updateCurrentProject();

    ProjectInfoItemPtr oCurrentProjectInfoItem() const { return m_oCurrentProjectInfoItem; }
    const std::vector<ProjectInfoItemPtr>& mtAryProjectInfos() const { return m_mtAryProjectInfos; }
    // store folder / the header's creation date; empty for a header whose date is not a
    // project folder name.
    QString projectFolderOf(const ProjectInfoItem& header) const;
    QString temporarySaveDirectory() const;
    QString backupSaveDirectory() const;

    // Names a medium never takes in a project folder.
    static bool isReservedFileName(const QString& name);

    // Files a finished recording into its folder by hard link, else copy; false when neither
    // worked (logged).
    static bool loadReocrdAudio(const QString& recording, const QString& recordAudioDirectory);
    static bool loadReocrdVideo(const QString& recording, const QString& recordVideoDirectory);

    // ProjectInfoDateSource
    qsizetype numberOfProjectInfos() const override { return qsizetype(m_mtAryProjectInfos.size()); }
    ProjectInfoItemPtr projectInfoOfIndex(qsizetype index) const override;
    bool shouldSetProjectName(const QString& name, qsizetype index) override;

    // ProjectInfoDelegate
    void willOpenProjectItem(const ProjectInfoItemPtr& header) override;
    void willDeleteProjectItem(const ProjectInfoItemPtr& header) override;
    void didUpdateProjectName(const QString& name) override;

private:
    enum class SaveState { Idle, Writing, Written, Failed };
    struct OpenedTimeline {
        bool readable = false;
        std::optional<QVariantMap> dictionary;
    };

    OpenedTimeline readTimeline(const ProjectInfoItem& header) const;
    bool openProject(const ProjectInfoItemPtr& header);
    void makeProjectOpen(const ProjectInfoItemPtr& header, const OpenedTimeline& timeline);
    void closeProject();
    void deleteProject();
    void openLastModifiedProject();
    void openLastCreatedProject();
    // Opens the best header by the key that reads cleanly, else creates a project.
    void openBestProject(QString (ProjectInfoItem::*key)() const);
    void createNewProject();
    std::optional<ProjectInfoItemPtr> listedProject(const QString& name) const;
    void recoverInterruptedSaves();
    void recoverLeftover(const QString& leftover);
    bool writeProjectFiles(const QString& folder, const QVariantMap& dic, const ProjectInfoItemPtr& header);
    // Archives the header to the path; its modification date stays as it was when that fails.
    static bool writeHeader(const ProjectInfoItemPtr& header, const QString& path, QString* error);
    bool swapIntoPlace(const QString& saved, const QString& project);
    void abandonSave(const QString& reason);
    qsizetype indexOf(const ProjectInfoItemPtr& header) const;
    void setApplied(const ProjectInfoItemPtr& header, bool applied);
    void refreshTileOf(const ProjectInfoItemPtr& header);

    QString m_strProjectInfoDirecotry;
    std::vector<ProjectInfoItemPtr> m_mtAryProjectInfos;
    ProjectInfoItemPtr m_oCurrentProjectInfoItem;
    QString m_strTempDirectory;
    std::optional<double> m_oLastCreateDate;
    UniversalMediaDelegate* m_oDelegate = nullptr;
    ProjectInfoBrowser* m_browser = nullptr;
    SaveState m_saveState = SaveState::Idle;
    QString m_saveFailure;
    std::optional<QString> m_previousModificationDate;
};
