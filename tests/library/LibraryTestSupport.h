#pragma once
// The library tests' stand-ins: a timeline that plays the main window's part towards the
// project store (photos, clips and audio items saved and restored), an audio item that links its
// file the way the music track's items do, a browser that records what the store asks of it,
// fault injection through the file manager, and folder snapshots.
#include "foundation/FileManager.h"
#include "foundation/KeyedArchiver.h"
#include "library/ProjectInfoBrowser.h"
#include "library/ProjectStore.h"
#include "library/ProjectTimeline.h"
#include "library/UniversalMediaDelegate.h"
#include "model/items/PhotoLineItem.h"
#include "support/fakes/CallLog.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class KeyedUnarchiver;

namespace librarytest {

// An audio item of the music track: links its file into g_ProjectPath under its own name
// (numbered "%@_%d.%@" while that is taken or reserved) and restores from g_ProjectPath.
class TestAudioItem : public Archivable, public std::enable_shared_from_this<TestAudioItem> {
public:
    explicit TestAudioItem(QString path) : audioPath(std::move(path)) {}
    explicit TestAudioItem(KeyedUnarchiver& coder);
    QString audioPath;
    // When set, the item takes this name whatever it collides with (a faulty item).
    QString forcedName;
    QString archiveClassName() const override { return QStringLiteral("TestAudioItem"); }
    void encodeWithCoder(KeyedArchiver& coder) override;
};
void registerTestClasses();

// Plays the main window: the project events, the tracks' save and read, the edited mark.
class TestTimeline : public UniversalMediaDelegate, public ProjectTimeline {
public:
    explicit TestTimeline(ProjectStore& store) : m_store(store) {}

    std::vector<std::shared_ptr<PhotoLineItem>> photos;
    std::vector<std::shared_ptr<TestAudioItem>> music;
    // Stored in the dictionary and read back, to tell versions apart.
    qint64 version = 0;
    bool edited = false;
    bool openedWithDictionary = false;
    fakes::CallLog log;

    void didCreateProject() override;
    void willOpenProjectWith(const QVariantMap* timeline) override;
    void willCloseProject() override;
    void willDeleteProject() override;
    void didUpdateProjectName(const QString& name) override;
    void saveAllDateIntoDic(QVariantMap& dic) override;

    // The main window's save: fills the header, saves; the edited mark stays when it fails.
    bool save();

private:
    ProjectStore& m_store;
};

// Records the store's requests and keeps the applied and chosen looks by creation date.
class TestBrowser : public ProjectInfoBrowser {
public:
    fakes::CallLog log;
    QStringList applied;
    QString chosen;
    ProjectInfoItemPtr current;

    void reloadProjectInfosWithAnimation(bool animated) override;
    void updateProjectInfoAtIndex(qsizetype index) override;
    void makeProjectInfoApplied(const ProjectInfoItemPtr& header, bool isApplied) override;
    bool isAnyProjectInfoChoosen() const override { return !chosen.isEmpty(); }
    void chooseAppliedProjection() override;
    ProjectInfoItemPtr currentProjectInfo() const override { return current; }
};

// Fails the file operations the predicate picks while it lives.
class FaultInjection {
public:
    using Predicate = std::function<bool(FileManager::Operation, const QString&)>;
    explicit FaultInjection(Predicate fails);
    ~FaultInjection();
    FaultInjection(const FaultInjection&) = delete;
    FaultInjection& operator=(const FaultInjection&) = delete;
    int injected() const { return *m_count; }

private:
    std::shared_ptr<int> m_count = std::make_shared<int>(0);
};

// Relative path -> bytes of every file under the folder.
QMap<QString, QByteArray> snapshot(const QString& folder);
// Names in a folder, sorted.
QStringList entries(const QString& folder);
QByteArray readAll(const QString& path);
bool writeFile(const QString& path, const QByteArray& data);
// A small picture file.
QString writePhoto(const QString& path, int width, int height, Qt::GlobalColor color);
// Writes a header (and optionally timeline bytes) as a project folder by hand.
QString writeProjectFolder(const QString& store, const QString& folderName, const QString& creationDate,
                           const QString& modificationDate, const QString& name);
// Every medium the open timeline names exists and reads back as written.
bool mediaPresent(const TestTimeline& timeline, QString* why = nullptr);

} // namespace librarytest
