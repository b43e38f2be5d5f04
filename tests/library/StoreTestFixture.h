/*
 * Lets library tests run a ProjectStore through several program starts on the same folders. A test
 * calls launch first, because the add helpers append their items to the timeline that launch
 * makes. Each add helper writes a small file into the media folder and returns the item built on
 * it. A second launch replaces store, browser and timeline but leaves both folders on disk, so the
 * new store meets what the former one wrote there.
 */
#pragma once
// A store folder in a temporary folder, a fresh store with its timeline and browser per
// launch, a drivable clock for dates and for the create guard, and recorded alerts.
#include "LibraryTestSupport.h"

#include "appkit/AlertPanel.h"
#include "foundation/MonotonicClock.h"
#include "library/ProjectStore.h"
#include "model/Globals.h"
#include "model/items/PhotoLineItemImage.h"
#include "model/items/PhotoLineItemVideo.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace librarytest {

class StoreTest : public testing::Test {
protected:
    // Makes only the folders and registers the classes; store, browser and timeline stay null
    // until launch.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        registerTestClasses();
        storeFolder = dir.filePath("ProjectInfo");
        mediaFolder = dir.filePath("media");
        QDir().mkpath(storeFolder);
        QDir().mkpath(mediaFolder);
    }

    void launch()
    {
        // The timeline was built on a reference to the old store, so it goes before that store is
        // replaced.
        timeline.reset();
        store = std::make_unique<ProjectStore>();
        browser = std::make_unique<TestBrowser>();
        timeline = std::make_unique<TestTimeline>(*store);
        store->setODelegate(timeline.get());
        store->setBrowser(browser.get());
        // The folder comes last, when the delegate and the browser are already attached.
        store->updateProjectInfoDirecotry(storeFolder);
    }

    // Moves the wall clock and the monotonic clock on together.
    void advance(double seconds)
    {
        // The wall clock moves in whole milliseconds: 0.5 adds 500.
        now = now.addMSecs(qint64(seconds * 1000));
        clock.advance(seconds);
    }

    QString openFolder() const { return store->projectFolderOf(*store->oCurrentProjectInfoItem()); }

    std::shared_ptr<PhotoLineItemImage> addPhoto(const QString& name, int width = 64, int height = 48,
                                                 Qt::GlobalColor color = Qt::red)
    {
        // The one path serves as source and small picture alike, so no separate small file exists.
        const QString path = writePhoto(QDir(mediaFolder).filePath(name), width, height, color);
        auto item = PhotoLineItem::itemWithSourceImagePath(path, path);
        timeline->photos.push_back(item);
        return item;
    }

    std::shared_ptr<PhotoLineItemVideo> addClip(const QString& name)
    {
        const QString path = QDir(mediaFolder).filePath(name);
        // The bytes carry the name, so a copy can be matched to its clip.
        writeFile(path, "clip bytes of " + name.toUtf8());
        auto item = PhotoLineItem::itemWithVideoPath(path);
        timeline->photos.push_back(item);
        return item;
    }

    std::shared_ptr<TestAudioItem> addSong(const QString& name)
    {
        const QString path = QDir(mediaFolder).filePath(name);
        writeFile(path, "song bytes of " + name.toUtf8());
        auto item = std::make_shared<TestAudioItem>(path);
        timeline->music.push_back(item);
        return item;
    }

    QTemporaryDir dir;
    QString storeFolder;
    QString mediaFolder;
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0));
    // The lambda reads now at each call, so a later advance shows at once.
    ProjectDateOverride dates{[this] { return now; }};
    MonotonicClockOverride clock{1000};
    AlertRecorder alerts;
    std::unique_ptr<ProjectStore> store;
    std::unique_ptr<TestBrowser> browser;
    std::unique_ptr<TestTimeline> timeline;
};

} // namespace librarytest
