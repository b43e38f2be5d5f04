/*
 * Builds the inputs of the photo-track tests and swaps program-wide state for the length of a
 * scope. The scope classes replace the temp and project paths, the global render controller or the
 * clip reader factory in their constructors and undo it in their destructors. The builders stack
 * up: an item goes into a tile, tiles go into an entry, and a test inserts entries into a track.
 * Imports finish on other threads and hand their results to the main thread, so a test has to call
 * waitForImports before it looks at what an import placed.
 */
#include "TimelineTestSupport.h"

#include "model/Globals.h"
#include "model/items/PhotoLineItemVideo.h"
#include "model/items/SlideLineItem.h"
#include "picture/CIColor.h"
#include "render/RenderController.h"
#include "foundation/MainThread.h"
#include "timeline/PhotoLineModel.h"
#include "timeline/PhotoLineViewController.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <QFile>
#include <QImage>
#include <QMutex>

namespace timelinetest {

// The old paths are read in the initializer list, before the body replaces them. The folder
// members are declared ahead of them and so already exist when their paths are used.
FolderScope::FolderScope() : m_previousTemp(g_TempPath()), m_previousProject(g_ProjectPath())
{
    registerTimelineArchiveClasses();
    setG_TempPath(m_temp.path());
    setG_ProjectPath(m_project.path());
    g_TimeLineRate = 1.0f;
}

// The paths go back before the members are destroyed, since destroying a QTemporaryDir deletes its
// folder. The zoom returns to 1, not to whatever it was before the scope.
FolderScope::~FolderScope()
{
    setG_TempPath(m_previousTemp);
    setG_ProjectPath(m_previousProject);
    g_TimeLineRate = 1.0f;
}

CXFFMovieFileOutputFormat h264Format(int width, int height, int bitrate)
{
    // Starts from the library's defaults, so each field not set below keeps its default value.
    CXFFMovieFileOutputFormat format = cx_get_default_movie_file_ouput_format();
    format.width = width;
    format.height = height;
    format.video_codec = cx_get_codec_id_by_name("h264");
    format.video_bitrate = bitrate;
    format.framerate = 30;
    return format;
}

StoreScope::StoreScope() : m_store(std::make_unique<RenderController>())
{
    // The global only borrows the store; m_store owns it.
    g_renderController = m_store.get();
}

StoreScope::~StoreScope()
{
    // Cleared in the destructor's body, which runs before m_store deletes the controller, so the
    // global does not dangle. It becomes null and not an earlier controller.
    g_renderController = nullptr;
}

QString writePhoto(const QString& path, int width, int height, const QColor& color, int dpi)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    if (dpi > 0) {
        // QImage keeps its resolution in dots per metre and an inch is 0.0254 m, so 72 dpi becomes
        // 72 / 0.0254 = 2834.6, rounded to 2835.
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
    }
    image.save(path);
    return path;
}

std::shared_ptr<PhotoLineItem> photoItem(double motion, double transition, const QString& path)
{
    // Without a path the item is default-built and has no source picture.
    std::shared_ptr<PhotoLineItem> item = path.isEmpty() ? std::make_shared<PhotoLineItem>()
                                                         : std::shared_ptr<PhotoLineItem>(
                                                             PhotoLineItem::itemWithSourceImagePath(path, path));
    item->oMotionItem()->setDDuration(motion);
    // A transition of 0 switches the transition off; the duration is still stored below, as 0.
    item->useTransitionOrNot(transition > 0);
    item->oTransitionItem()->setDDuration(transition);
    return item;
}

std::shared_ptr<PhotoItemModel> tileFor(std::shared_ptr<PhotoLineItem> item)
{
    auto tile = std::make_shared<PhotoItemModel>();
    tile->setPhotoLineItem(std::move(item));
    return tile;
}

std::shared_ptr<PhotoTemplateModel> singleEntry(std::shared_ptr<PhotoLineItem> item)
{
    auto entry = std::make_shared<PhotoTemplateModel>();
    entry->insertPhotoItems({tileFor(std::move(item))}, -1);
    return entry;
}

std::shared_ptr<PhotoTemplateModel> segmentEntry(const std::vector<std::shared_ptr<PhotoLineItem>>& items,
                                                 double perPhoto, double firstRatio, double lastRatio,
                                                 double transition)
{
    auto entry = std::make_shared<PhotoTemplateModel>();
    entry->setIsSinglePhotoTemplate_(false);
    auto show = entry->slideLineItem()->oSlideshowItem();
    // Both durations get the per-photo time, so neither keeps a default that differs from it.
    show->setDDuration(perPhoto);
    show->setDStandardDuration(perPhoto);
    show->setDFirstRatio(firstRatio);
    show->setDLastRatio(lastRatio);
    show->setStrSlideshowName(QStringLiteral("Album"));
    entry->slideLineItem()->useTransitionOrNot(transition > 0);
    entry->slideLineItem()->oTransitionItem()->setDDuration(transition);
    PhotoTemplateModel::Tiles tiles;
    for (const auto& item : items)
        tiles.push_back(tileFor(item));
    entry->insertPhotoItems(tiles, -1);
    return entry;
}

std::shared_ptr<PhotoTemplateModel> entryOfWidth(double width, double transition)
{
    // The 3 seconds only make a valid item; the width they lead to is overwritten below.
    auto entry = singleEntry(photoItem(3, transition));
    Rect f = entry->frame();
    f.size.width = width;
    entry->setFrame(f);
    return entry;
}

namespace {
// Stands in for a decoded clip. The requested time is ignored: each frame is the same blue
// picture, cropped to 160 by 120, so tests need no real video file.
class SolidClip : public ClipStillSource {
public:
    explicit SolidClip(double length) : m_length(length) {}
    double videoLength() override { return m_length; }
    CIImage sourceImageAtTime(float) override { return frame(); }
    CIImage previewImageAtTime(float) override { return frame(); }

private:
    static CIImage frame()
    {
        return CIImage::imageWithColor(CIColor(0, 0, 1)).imageByCroppingToRect(CIRect(0, 0, 160, 120));
    }
    double m_length;
};
} // namespace

FakeClips::FakeClips(double length)
{
    // setFactory hands back the factory it replaces, which is kept for the destructor. The length
    // is captured by value because the lambda outlives this constructor. A path with no file
    // yields null, so tests can still provoke a clip that does not open.
    m_previous = ClipStillSource::setFactory([length](const QString& path) -> std::unique_ptr<ClipStillSource> {
        if (!QFile::exists(path))
            return nullptr;
        return std::make_unique<SolidClip>(length);
    });
}

FakeClips::~FakeClips()
{
    ClipStillSource::setFactory(m_previous);
}

QString writeClipFile(const QString& path)
{
    // The file only has to exist, because the fake factory checks for nothing else.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("clip");
    return path;
}

std::shared_ptr<PhotoLineItem> clipItem(const QString& path)
{
    return PhotoLineItem::itemWithVideoPath(path);
}

bool waitForImports(const PhotoLineViewController& track, int timeoutMs)
{
    // With a timeout of 0 the deadline has already passed, and the result is false without a look
    // at the track.
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Both counts must be zero in the same pass: a detached thread can still be running when
        // no import is counted. The events are processed first because results are delivered
        // through this thread's queue.
        if (track.runningImports() == 0 && runningDetachedThreads() == 0) {
            QCoreApplication::processEvents(); // what the last threads handed over
            return true;
        }
    }
    return false;
}

} // namespace timelinetest
