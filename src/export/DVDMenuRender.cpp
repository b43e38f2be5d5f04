/*
 * Runs a menu-only workflow on its own thread and keeps the videos for a later taker. forTitle
 * decides whether that is possible and makes a second project whose one title is the feed; start
 * launches the run, and takeMenuVideo waits for it and moves a file out. The started, done and
 * discarded flags are shared between threads under lock_ and settle who removes the work folder.
 */
#include "export/DVDMenuRender.h"

#include "export/BurnDVDWorkflow.h"
#include "export/ExportLog.h"
#include "halvern/Halvern.h"
#include "halvern/HalvernTime.h"

#include <QFile>

std::shared_ptr<DVDMenuRender> DVDMenuRender::forTitle(const Halvern& dvd, const QString& titleName,
                                                       double titleSeconds)
{
    const auto& menu = dvd.currentMenu();
    if (!menu || titleName.trimmed().isEmpty() || menu->titleItems().empty())
        return nullptr;
    // Half a second of margin: the rendered title may come out a frame short of the timeline.
    const double menuSeconds = menu->duration();
    // The negated comparison refuses a NaN menu length too. A 20 second menu needs a title of at
    // least 20.5 seconds.
    if (!std::isfinite(titleSeconds) || !(titleSeconds >= menuSeconds + 0.5))
        return nullptr;
    // The first item shows the first title, at the size the menu draws it.
    const QSize thumbnail = toQRectF(menu->titleItems().front().frame, menu->menuSize().height).size().toSize();
    auto feed = std::make_shared<DVDTitleFeed>(titleName, thumbnail, halvern::secondsToTicks(menuSeconds + 0.5));

    // The caller's project keeps its own title list: this one copies the settings, shares the menu
    // object and has the feed in place of the title file.
    auto ahead = std::make_shared<Halvern>();
    ahead->setCurrentMenu(menu);
    ahead->setDvdBitrate(dvd.dvdBitrate());
    ahead->setAspectType(dvd.aspectType());
    ahead->setFormat(dvd.format());
    ahead->setLoopVideo(dvd.loopVideo());
    ahead->setTitles({feed});
    ahead->updateDVDMenu();
    return std::make_shared<DVDMenuRender>(std::move(ahead), std::move(feed));
}

DVDMenuRender::DVDMenuRender(std::shared_ptr<Halvern> dvd, std::shared_ptr<DVDTitleFeed> feed)
    : dvd_(std::move(dvd)), feed_(std::move(feed)), workflow_(std::make_shared<BurnDVDWorkflow>())
{
}

DVDMenuRender::~DVDMenuRender()
{
    // Cancelling before the join makes the wait one for a stopping run. The folder goes last, when
    // the thread can no longer write there.
    cancel();
    if (thread_.joinable())
        thread_.join();
    workflow_->removeWorkFolder();
}

QString DVDMenuRender::titleName() const
{
    return feed_->name();
}

void DVDMenuRender::setWorkFactory(BurnDVDWorkFactory factory)
{
    workflow_->setWorkFactory(std::move(factory));
}

void DVDMenuRender::start(const QString& work)
{
    {
        // A cancel that came before start wins, and a second start is ignored.
        std::lock_guard guard(lock_);
        if (started_ || discarded_)
            return;
        started_ = true;
    }
    workflow_->encodeMenus(dvd_, work);
    thread_ = std::thread([this] { run(); });
}

void DVDMenuRender::run()
{
    workflow_->start();
    // Nothing asks for the title's pictures any more.
    feed_->close();
    // Whichever of run and cancel takes the lock second removes the folder: after an early cancel,
    // run finds discarded_ set; after a finished run, cancel finds done_ set.
    std::lock_guard guard(lock_);
    done_ = true;
    if (discarded_ || !workflow_->succeeded()) {
        if (!discarded_)
            qCInfo(lcExport).noquote() << "The menus made beside the render failed; they are made after it";
        workflow_->removeWorkFolder();
    }
    finished_.notify_all();
}

void DVDMenuRender::cancel()
{
    feed_->close();
    workflow_->cancel();
    std::lock_guard guard(lock_);
    discarded_ = true;
    if (done_)
        workflow_->removeWorkFolder();
}

bool DVDMenuRender::isRunning() const
{
    std::lock_guard guard(lock_);
    return started_ && !done_;
}

double DVDMenuRender::progress() const
{
    return workflow_->progress();
}

void DVDMenuRender::waitUntilFinished()
{
    std::unique_lock lock(lock_);
    // Failure and cancel release the waiter too, so returning says nothing about the result.
    finished_.wait(lock, [this] { return !started_ || done_; });
}

bool DVDMenuRender::takeMenuVideo(size_t index, const QString& path)
{
    // The wait locks lock_ itself, so it must come before the guard; one thread cannot lock a
    // std::mutex twice.
    waitUntilFinished();
    std::lock_guard guard(lock_);
    if (!started_ || discarded_ || !workflow_->succeeded())
        return false;
    const QString video = workflow_->menuVideoFile(index);
    // The lock is held across the move so that a cancel cannot remove the folder in between.
    // QFile::rename does not overwrite, so a file already at path makes the take fail.
    if (!QFile::rename(video, path)) {
        qCWarning(lcExport).noquote() << "The menu made beside the render could not be taken from" << video;
        return false;
    }
    return true;
}
