#pragma once
// Helpers of the photo-track tests: temporary and project folders, generated photos, entries
// built in code with chosen lengths and widths, a scripted clip reader and a log capture.
#include "corvix/CXFormat.h"
#include "model/items/ClipStillSource.h"
#include "model/items/PhotoLineItem.h"
#include "model/items/PhotoLineItemImage.h"
#include "timeline/PhotoItemModel.h"
#include "support/LogCapture.h"
#include "timeline/PhotoTemplateModel.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

class PhotoLineViewController;
class RenderController;

namespace timelinetest {

// Points g_TempPath and g_ProjectPath at fresh folders and the zoom at 1 while it lives.
class FolderScope {
public:
    FolderScope();
    ~FolderScope();
    QString tempPath() const { return m_temp.path(); }
    QString projectPath() const { return m_project.path(); }
    QString inputPath(const QString& name) const { return m_input.filePath(name); }

private:
    QTemporaryDir m_temp, m_project, m_input;
    QString m_previousTemp, m_previousProject;
};

// The shipped templates' store, set as g_renderController while it lives.
class StoreScope {
public:
    StoreScope();
    ~StoreScope();
    StoreScope(const StoreScope&) = delete;
    StoreScope& operator=(const StoreScope&) = delete;
    RenderController& store() { return *m_store; }

private:
    std::unique_ptr<RenderController> m_store;
};

// An H.264 movie output of the size at 30 frames a second.
CXFFMovieFileOutputFormat h264Format(int width, int height, int bitrate);

// Collects the log lines written while it lives.
using LogLines = testsupport::LogCapture;

// A photo file of one colour, in the format of the suffix; dpi 0 leaves the resolution out.
QString writePhoto(const QString& path, int width, int height, const QColor& color = Qt::darkGreen, int dpi = 0);

// A photo item with the given motion (and transition, when above 0) durations; with a path its
// pictures come from that file.
std::shared_ptr<PhotoLineItem> photoItem(double motion, double transition = 0, const QString& path = {});
// A tile holding the item.
std::shared_ptr<PhotoItemModel> tileFor(std::shared_ptr<PhotoLineItem> item);
// A single entry holding the item, its tile sized for the current zoom.
std::shared_ptr<PhotoTemplateModel> singleEntry(std::shared_ptr<PhotoLineItem> item);
// A slideshow entry of the items: per-photo time, first and last ratios, no transition unless given.
std::shared_ptr<PhotoTemplateModel> segmentEntry(const std::vector<std::shared_ptr<PhotoLineItem>>& items,
                                                 double perPhoto, double firstRatio = 1, double lastRatio = 1,
                                                 double transition = 0);
// A single entry of exactly the given width (its tile 4 narrower).
std::shared_ptr<PhotoTemplateModel> entryOfWidth(double width, double transition = 0);

// Clips of a given length whose frames are solid pictures, while it lives.
class FakeClips {
public:
    explicit FakeClips(double length = 4);
    ~FakeClips();
    FakeClips(const FakeClips&) = delete;
    FakeClips& operator=(const FakeClips&) = delete;

private:
    ClipStillSource::Factory m_previous;
};
// A file the fake clip reader opens (its content does not matter); a clip item on it.
QString writeClipFile(const QString& path);
std::shared_ptr<PhotoLineItem> clipItem(const QString& path);

// Runs the main thread's queue until every import of the track placed its entries and every
// detached thread ended; false on the timeout.
bool waitForImports(const PhotoLineViewController& track, int timeoutMs = 60000);

} // namespace timelinetest
