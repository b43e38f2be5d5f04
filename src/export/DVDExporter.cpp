/*
 * Carries one DVD project from its settings to a finished disc, with the slow work on other
 * threads. buildDVDMenu makes the project that the later calls need; renderMenusBeside may then
 * start the menus early, and startBurnDVDVideo turns the rendered file into a title and launches
 * the workflow. burnWorkflowFinished closes the cycle by dropping the workflow, the early menus
 * and the project, so a further disc begins at buildDVDMenu again.
 */
#include "export/DVDExporter.h"

#include "appkit/AlertPanel.h"
#include "foundation/MainThread.h"
#include "foundation/Workspace.h"
#include "corvix/CXFFMovie.h"
#include "export/DVDMenuRender.h"
#include "export/DVDTitleData.h"
#include "export/ExportLog.h"
#include "export/HalvernExtention.h"
#include "export/MediaData.h"
#include "export/TimelineConverter.h"
#include "halvern/DVDBurn.h"
#include "halvern/Halvern.h"
#include "model/FileManagerExtention.h"
#include "model/VCMovie.h"
#include "model/services/MainWndServices.h"

#include <QFileInfo>

DVDExporter::DVDExporter() = default;

// A finish report may already be queued for the main thread with a bare this, so the flag is
// lowered before anything else. The workflow's thread holds its own reference and can outlive this
// object, which is why the delegate is detached before the cancel.
DVDExporter::~DVDExporter()
{
    *alive_ = false;
    if (workflow_) {
        workflow_->setDelegate(nullptr);
        workflow_->cancel();
    }
    if (menusAhead_)
        menusAhead_->cancel();
}

void DVDExporter::buildDVDMenu(std::shared_ptr<DVDMenu> menu, int64_t aspect, int64_t format)
{
    dvd_ = std::make_shared<Halvern>();
    dvd_->setCurrentMenu(std::move(menu));
    dvd_->setDvdBitrate(8000);
    dvd_->setAspectType(aspect == 1 ? 1 : 0);
    dvd_->setFormat(format != 0 ? 1 : 0);
    dvd_->setLoopVideo(true);
}

CXFFMovieFileOutputFormat DVDExporter::dvdVideoFormat() const
{
    return dvd_ ? HalvernExtention::dvdVideoFormat(*dvd_) : CXFFMovieFileOutputFormat{};
}

// Zero both before a workflow exists and after it has been dropped, so a poller tells the end by
// isFinished, not by this value.
double DVDExporter::progress() const
{
    return workflow_ ? workflow_->progress() : 0;
}

// Nothing is dropped here: isFinished stays false until burnWorkflowFinished releases the project.
void DVDExporter::cancel()
{
    if (workflow_)
        workflow_->cancel();
    if (menusAhead_)
        menusAhead_->cancel();
}

void DVDExporter::renderMenusBeside(TimelineConverter& converter, const QString& name, double titleSeconds)
{
    if (!dvd_ || workflow_ || menusAhead_)
        return;
    const QString work = workFolderBase();
    if (work.isEmpty())
        return;
    // A blank name becomes empty and gives no early menus. Any other name goes on with its spaces,
    // since startWorkflow later compares it exactly with the title's name.
    menusAhead_ = DVDMenuRender::forTitle(*dvd_, name.trimmed().isEmpty() ? QString() : name, titleSeconds);
    if (!menusAhead_)
        return;
    // The tap is set before the encode starts, so the feed is already connected when the menus
    // begin.
    converter.setFrameTap(menusAhead_->feed());
    menusAhead_->start(work);
}

bool DVDExporter::isRenderingMenus() const
{
    return menusAhead_ && menusAhead_->isRunning();
}

QWidget* DVDExporter::exportProgressWnd() const
{
    auto* app = appDelegateServices();
    return app ? app->exportProgressWnd() : nullptr;
}

QString DVDExporter::workFolderBase()
{
    const QString root = FileManagerExtention::processTemporaryFolder();
    return root.isEmpty() ? QString() : root + QStringLiteral("/temp/dvd-temp-work");
}

std::shared_ptr<MediaData> DVDExporter::createMediaWithPath(const QString& path)
{
    auto media = MediaData::mediaDataWithPath(path);
    const auto& movie = media->movie();
    if (!movie || !movie->hasVideo() || !movie->movie())
        return nullptr;
    // A file of 0.96 seconds is turned away, one of exactly 1.0 second is taken.
    if (cx_ff_time_to_double(movie->movie()->duration()) < 1.0)
        return nullptr;
    return media;
}

std::shared_ptr<DVDTitleData> DVDExporter::createNewTitleByPath(const QString& path)
{
    auto media = createMediaWithPath(path);
    if (!media)
        return nullptr;
    auto title = std::make_shared<DVDTitleData>();
    title->setName(media->name());
    title->addMedia(media);
    return title;
}

// QFileInfo gives the part after the last dot, so "trip.2.iso" goes out as an image while
// "trip.ISO" is taken as a folder path.
void DVDExporter::startBurnDVDVideo(const QString& videoPath, const QString& output, const QString& name)
{
    // Only the exact lower-case extension makes an image.
    if (QFileInfo(output).suffix() == QLatin1String("iso"))
        startWorkflow(videoPath, {}, output, nullptr, name);
    else
        startWorkflow(videoPath, output, {}, nullptr, name);
}

void DVDExporter::startBurnDVDVideo(const QString& videoPath, std::shared_ptr<DVDBurn> burner, const QString& name)
{
    startWorkflow(videoPath, {}, {}, std::move(burner), name);
}

// The callers here fill at most one of folder, iso and burner and leave the others empty.
void DVDExporter::startWorkflow(const QString& videoPath, const QString& folder, const QString& iso,
                                std::shared_ptr<DVDBurn> burner, const QString& name)
{
    if (!dvd_ || workflow_)
        return;
    const QString work = workFolderBase();
    auto title = createNewTitleByPath(videoPath);
    if (!title || work.isEmpty()) {
        AlertPanel::run(QStringLiteral("Convert failed"), QString(), QStringLiteral("OK"));
        return;
    }
    title->setOutputTitleFile(videoPath);
    // The menu's button reads the name the user gave the disc, not the rendered file's.
    if (!name.trimmed().isEmpty())
        title->setName(name);
    // The menu is updated last, once the title's name and the project's list are settled, because
    // its button shows that name.
    dvd_->setTitles({title});
    dvd_->updateDVDMenu();
    // Menus made for another name would show the wrong label.
    if (menusAhead_ && menusAhead_->titleName() != title->name()) {
        // Dropping the last reference joins the encode thread, so the cancel comes first to keep
        // that wait short. The workflow is then handed a null pointer below.
        menusAhead_->cancel();
        menusAhead_.reset();
    }

    // Read while burner is still held; the burn call below moves it away.
    isBurn_ = burner != nullptr;
    outputIso_ = iso;
    outputfolder_ = folder;

    // The delegate, the replacement choice, the setup hook and the early menus are all given
    // before the thread starts, so it never runs half configured.
    workflow_ = std::make_shared<BurnDVDWorkflow>();
    workflow_->setDelegate(this);
    workflow_->setReplaceExisting(replaceExisting_);
    if (workflowSetup_)
        workflowSetup_(*workflow_);
    workflow_->setMenusRenderedAhead(menusAhead_);
    workflow_->burn(dvd_, name, work, folder, iso, std::move(burner));
    // The thread's own reference keeps the workflow alive through start, even when
    // burnWorkflowFinished or the destructor drops workflow_ meanwhile.
    std::shared_ptr<BurnDVDWorkflow> running = workflow_;
    detachNewThread([running] { running->start(); });
}

void DVDExporter::burnWorkflowFinished(BurnDVDWorkflow* workflow)
{
    if (!isMainThread()) {
        // The queued call touches this only when the flag still exists and is true, so a report
        // that arrives after the destructor does nothing.
        std::weak_ptr<bool> alive = alive_;
        performOnMainThread(
            [this, alive, workflow] {
                const auto token = alive.lock();
                if (token && *token)
                    burnWorkflowFinished(workflow);
            },
            false);
        return;
    }
    // The pointer is only compared, so a late report from a workflow already dropped is ignored
    // without reading it.
    if (workflow != workflow_.get())
        return;
    // Only a written result is shown: a cancelled or failed run left nothing at the user's path.
    if (workflow_->succeeded()) {
        // Where the results went: a taken name gave them a numbered one.
        if (!outputIso_.isEmpty())
            Workspace::revealFile(workflow_->resultIsoPath());
        // A disc burn leaves both output paths empty and so reveals nothing.
        if (!outputfolder_.isEmpty())
            Workspace::revealFile(workflow_->resultFolderPath());
    }
    // Success, failure and cancel all end here. Releasing the project comes last because that is
    // what makes isFinished true.
    workflow_.reset();
    menusAhead_.reset();
    dvd_.reset();
}
