/*
 * Plans the making of a DVD as an ordered list of weighted items and runs them one after another.
 * burn() lists the title and menu encodes, the file system, the optional image and disc burn, and
 * a last item that puts the results in place; start() then walks the list on its caller's thread.
 * The current item and the state flags are held behind locks and atomics, so progress() and
 * cancel() can be called meanwhile. The first failure cancels the remaining items, and the last
 * one still runs to clean up. encodeMenus() plans the menu videos alone, with the same steps.
 */
#include "export/BurnDVDWorkflow.h"

#include "appkit/AlertPanel.h"
#include "foundation/MainThread.h"
#include "corvix/CXFFMovie.h"
#include "corvix/CXMediaSource.h"
#include "export/DVDMenuRender.h"
#include "export/DVDMenuVideo.h"
#include "export/DVDTitleData.h"
#include "export/ExportFiles.h"
#include "export/ExportLog.h"
#include "export/HalvernExtention.h"
#include "export/VCConverterInput.h"
#include "export/VCVideoConverter.h"
#include "halvern/DVDBurn.h"
#include "halvern/DVDFSMake.h"
#include "halvern/DVDImageMake.h"
#include "halvern/DVDMenuMake.h"
#include "halvern/Halvern.h"
#include "model/FileManagerExtention.h"
#include "model/VCMovie.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

// An encoder's duration as read before it starts.
constexpr double kEncoderInitialDuration = 1.0;
// A menu video counts as three title encodes in the progress.
constexpr double kMenuWeight = 3 * kEncoderInitialDuration;

// At least one millisecond, so a polling interval of 0 does not become a busy loop.
void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(ms, 1)));
}

double secondsSinceReferenceDate()
{
    // 2001-01-01 00:00:00 UTC in Unix time.
    constexpr int64_t kReferenceDate = 978307200;
    // The offset is taken off in whole microseconds before the change to double, so no precision
    // is lost in the subtraction. The result serves to name work folders.
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    return static_cast<double>(micros - kReferenceDate * 1000000) / 1e6;
}

// The format must hold exactly one %ld, as index is a long: "/title%ld.dvd" with 0 gives
// "/title0.dvd" below the folder.
QString fileIn(const QString& folder, const char* format, long index)
{
    return folder + QString::asprintf(format, index);
}

// The checked output of an encode: the file exists, is not empty and opens with a stream.
bool checkEncodedFile(const QString& path, QString* error)
{
    const QFileInfo info(path);
    if (!info.exists() || info.size() <= 0) {
        *error = QStringLiteral("%1 was not written").arg(info.fileName());
        return false;
    }
    auto source = CXMediaSource::mediaWithPath(path);
    CXFFMovie movie;
    // Either kind of stream will do, as the menu music is encoded without a picture of its own.
    if (!source || !movie.openMedias(source->createMedias()) || (movie.videos().empty() && movie.audios().empty())) {
        *error = QStringLiteral("%1 does not read back").arg(info.fileName());
        return false;
    }
    return true;
}

} // namespace

// Block work ---------------------------------------------------------------

void BurnDVDBlockWork::start()
{
    // A block cancelled before its turn, or an empty one, ends without counting as failed. The
    // flag is looked at just here, so a block that has begun runs to its end.
    if (canceled_.load() || !block_)
        return;
    QString error;
    if (!block_(&error)) {
        std::lock_guard guard(errorLock_);
        error_ = error;
        // Set after the message is stored, so whoever sees the failure also finds its reason.
        failed_.store(true);
    }
}

QString BurnDVDBlockWork::errorString() const
{
    std::lock_guard guard(errorLock_);
    return error_;
}

// Encoder work -------------------------------------------------------------

BurnDVDEncoderWork::BurnDVDEncoderWork(std::unique_ptr<VCVideoConverter> encoder) : encoder_(std::move(encoder))
{
}

BurnDVDEncoderWork::~BurnDVDEncoderWork() = default;

void BurnDVDEncoderWork::start()
{
    if (!encoder_->isReady())
        return; // cancelled before its turn
    // Blocks until the encoder is done, which is what lets the following items rely on the file.
    encoder_->startConvert();
    encoder_->waitUntilFinishedOrCanceled();
    // The finish step runs on the main thread; wait for it so the outcome is known (bounded,
    // since after a cancel nothing more depends on it).
    encoder_->waitForResult(std::chrono::seconds(encoder_->isCanceled() ? 5 : 60));
    // A cancel is not a failure: nothing is recorded and no message results.
    if (encoder_->isCanceled() || encoder_->result() == VCConvertResult::Cancelled)
        return;
    QString error;
    if (encoder_->result() != VCConvertResult::Succeeded) {
        error = encoder_->errorMessage();
        if (error.isEmpty())
            error = QStringLiteral("the encoder did not finish");
    } else {
        // The return value can be left aside, because the error text is filled in exactly when the
        // check fails.
        checkEncodedFile(encoder_->path(), &error);
    }
    if (!error.isEmpty()) {
        std::lock_guard guard(errorLock_);
        error_ = error;
        failed_.store(true);
    }
}

double BurnDVDEncoderWork::progress() const
{
    return encoder_->progress();
}

void BurnDVDEncoderWork::cancel()
{
    encoder_->cancel();
}

QString BurnDVDEncoderWork::errorString() const
{
    std::lock_guard guard(errorLock_);
    return error_;
}

// Framework work -----------------------------------------------------------

BurnDVDHalvernWork::BurnDVDHalvernWork(std::unique_ptr<HalvernWork> work) : work_(std::move(work))
{
}
BurnDVDHalvernWork::~BurnDVDHalvernWork() = default;
void BurnDVDHalvernWork::start()
{
    work_->start();
}
double BurnDVDHalvernWork::progress() const
{
    return work_->progress();
}
void BurnDVDHalvernWork::cancel()
{
    work_->cancel();
}
bool BurnDVDHalvernWork::failed() const
{
    // Work that was cancelled or is still running does not count as failed.
    return work_->isFinished() && !work_->isCanceled() && !work_->succeeded();
}
QString BurnDVDHalvernWork::errorString() const
{
    return work_->errorString();
}

namespace {

// The burner as the work of the burn item: polled for progress, never cancelled.
class BurnDVDBurnerWork : public BurnDVDWork {
public:
    explicit BurnDVDBurnerWork(std::shared_ptr<DVDBurn> burner) : burner_(std::move(burner)) {}
    // Keeps the item from starting the burner itself: the item's action does the burning, and this
    // object just supplies the progress meanwhile.
    bool answersStart() const override { return false; }
    double progress() const override { return burner_ ? burner_->progress() : 0; }

private:
    std::shared_ptr<DVDBurn> burner_;
};

// Waits for a menu encoded beside the title's render and moves its video to where the plan
// wants it; the flag tells the plan's own encode of that menu to stand aside. It never fails:
// without the video the plan encodes the menu itself.
class BurnDVDMenuAheadWork : public BurnDVDWork {
public:
    BurnDVDMenuAheadWork(std::shared_ptr<DVDMenuRender> menus, size_t index, bool last, QString path,
                         std::shared_ptr<std::atomic<bool>> taken)
        : menus_(std::move(menus)), index_(index), last_(last), path_(std::move(path)), taken_(std::move(taken))
    {
    }
    void start() override
    {
        // After a cancel the flag stays false, so nothing is marked as taken over.
        if (!canceled_.load())
            taken_->store(menus_->takeMenuVideo(index_, path_));
        if (taken_->load())
            qCInfo(lcExport).noquote() << "The menu video made beside the render is taken:" << path_;
        // What that run wrote beside the videos goes now, not when the run is dropped.
        if (last_)
            menus_->cancel();
    }
    double progress() const override { return menus_->progress(); }
    void cancel() override
    {
        canceled_.store(true);
        menus_->cancel();
    }

private:
    std::shared_ptr<DVDMenuRender> menus_;
    size_t index_;
    bool last_;
    QString path_;
    std::shared_ptr<std::atomic<bool>> taken_;
    std::atomic<bool> canceled_{false};
};

} // namespace

// Items --------------------------------------------------------------------

std::shared_ptr<BurnDVDWorkflowItem> BurnDVDWorkflowItem::itemWithWork(std::unique_ptr<BurnDVDWork> work, double weight,
                                                                       bool cancel)
{
    auto item = std::make_shared<BurnDVDWorkflowItem>();
    item->work_ = std::move(work);
    item->weight_ = weight;
    item->canCancel_ = cancel;
    return item;
}

void BurnDVDWorkflowItem::start()
{
    // Asked when the item's turn comes, not while planning, because the answer depends on what an
    // earlier item did.
    if (skip_ && skip_())
        return;
    // The action runs to its end before any work is started.
    if (action_)
        action_->start();
    if (work_ && work_->answersStart())
        work_->start();
}

void BurnDVDWorkflowItem::cancel()
{
    // This is what lets the closing item run after a cancel or a failure.
    if (!canCancel_)
        return;
    // An item with an action passes the cancel to that alone, even when it also has work.
    if (action_)
        action_->cancel();
    else if (work_)
        work_->cancel();
}

double BurnDVDWorkflowItem::progress() const
{
    if (!work_ || !work_->answersProgress())
        return 0;
    const double p = work_->progress();
    // In units of the weight: half of a menu encode of weight 3 gives 1.5. A value that is not
    // finite counts as 0, since clamp would let a NaN through and spoil the total.
    return (std::isfinite(p) ? std::clamp(p, 0.0, 1.0) : 0.0) * weight_;
}

bool BurnDVDWorkflowItem::failed() const
{
    return (action_ && action_->failed()) || (work_ && work_->failed());
}

QString BurnDVDWorkflowItem::errorString() const
{
    // The action's message goes first; the work's is used when the action did not fail.
    if (action_ && action_->failed())
        return action_->errorString();
    return work_ ? work_->errorString() : QString();
}

// Workflow -----------------------------------------------------------------

BurnDVDWorkflow::BurnDVDWorkflow()
{
    // The default makers set up the real encoders and tools and wrap them as work. Nothing runs
    // yet: each waits for its item's start().
    factory_.encoder = [](std::vector<std::shared_ptr<VCConverterInput>> inputs, const QString& path,
                          const CXFFMovieFileOutputFormat& format) -> std::unique_ptr<BurnDVDWork> {
        auto encoder = std::make_unique<VCVideoConverter>();
        // What an earlier run left at the path is removed before the encoder gets it.
        FileManagerExtention::removeItemNoFollow(path);
        encoder->setPath(path);
        encoder->setMovies(std::move(inputs));
        encoder->setMovieOutputFormat(format);
        return std::make_unique<BurnDVDEncoderWork>(std::move(encoder));
    };
    factory_.menu = [](std::shared_ptr<DVDMenu> menu, const QString& path, const QString& video,
                       const QString& work) -> std::unique_ptr<BurnDVDWork> {
        auto make = std::make_unique<DVDMenuMake>();
        make->makeMenu(std::move(menu), path, video, work);
        return std::make_unique<BurnDVDHalvernWork>(std::move(make));
    };
    factory_.fileSystem = [](std::shared_ptr<Halvern> dvd, const QString& work) -> std::unique_ptr<BurnDVDWork> {
        auto make = std::make_unique<DVDFSMake>();
        make->dvd(std::move(dvd), work);
        return std::make_unique<BurnDVDHalvernWork>(std::move(make));
    };
    factory_.image = [](const QString& name, const QString& work) -> std::unique_ptr<BurnDVDWork> {
        auto make = std::make_unique<DVDImageMake>();
        make->volume(name, work);
        return std::make_unique<BurnDVDHalvernWork>(std::move(make));
    };
}

BurnDVDWorkflow::~BurnDVDWorkflow() = default;

// Replaces only the makers that are filled in, so a caller can swap a single kind of work and keep
// the defaults for the rest.
void BurnDVDWorkflow::setWorkFactory(BurnDVDWorkFactory factory)
{
    if (factory.encoder)
        factory_.encoder = std::move(factory.encoder);
    if (factory.menu)
        factory_.menu = std::move(factory.menu);
    if (factory.fileSystem)
        factory_.fileSystem = std::move(factory.fileSystem);
    if (factory.image)
        factory_.image = std::move(factory.image);
}

// How many times the music is strung together to cover the menu. Music of 30 seconds under a menu
// of 100 gives ceil(100 / 30) = 4; music longer than the menu gives 1.
int BurnDVDWorkflow::musicRepeatCount(double musicSeconds, double menuSeconds)
{
    const double d = std::min(musicSeconds, menuSeconds);
    // Half a second or less is not worth looping and gives 0, meaning no music. Written as a
    // negation so that a music length of NaN ends here too.
    if (!(d > 0.5))
        return 0;
    return static_cast<int>(std::ceil(menuSeconds / d));
}

std::unique_ptr<BurnDVDWork> BurnDVDWorkflow::convertMovies(std::vector<std::shared_ptr<VCConverterInput>> movies,
                                                            const QString& path) const
{
    const CXFFMovieFileOutputFormat format = dvd_ ? HalvernExtention::dvdVideoFormat(*dvd_)
                                                  : CXFFMovieFileOutputFormat{};
    return factory_.encoder(std::move(movies), path, format);
}

std::unique_ptr<BurnDVDWork> BurnDVDWorkflow::convert(const std::shared_ptr<HalvernTitle>& title,
                                                      const QString& path) const
{
    std::vector<std::shared_ptr<VCConverterInput>> inputs;
    // All movies of the title become inputs of one encode, in their order, and so one title file.
    if (auto* data = dynamic_cast<DVDTitleData*>(title.get())) {
        for (const auto& movie : data->vcmovies())
            inputs.push_back(std::make_shared<VCMovieInput>(movie));
    }
    if (inputs.empty()) {
        // A second of nothing stands in for a title without media.
        auto empty = std::make_shared<VCMovie>();
        empty->setTrimStop(cx_default_time_base());
        inputs.push_back(std::make_shared<VCMovieInput>(empty));
    }
    return convertMovies(std::move(inputs), path);
}

std::unique_ptr<BurnDVDWork> BurnDVDWorkflow::convert(const std::shared_ptr<DVDMenuVideo>& menu,
                                                      const QString& path) const
{
    return convertMovies({menu}, path);
}

std::unique_ptr<BurnDVDWork> BurnDVDWorkflow::block(BurnDVDBlockWork::Block block) const
{
    return std::make_unique<BurnDVDBlockWork>(std::move(block));
}

// Appends to the plan, so the order of calls is the order of execution. The item is returned for a
// skip test or an action to be attached. totalProgress_ is left alone; callers add their share
// themselves.
std::shared_ptr<BurnDVDWorkflowItem> BurnDVDWorkflow::addItem(std::unique_ptr<BurnDVDWork> work, double weight,
                                                              const QString& description, bool cancel)
{
    auto item = BurnDVDWorkflowItem::itemWithWork(std::move(work), weight, cancel);
    item->setDescription(description);
    works_.push_back(item);
    return item;
}

// Only plans; the encoding and burning wait for start(). Later items read files that earlier ones
// write into the work folder, so the order of the blocks below matters.
void BurnDVDWorkflow::burn(std::shared_ptr<Halvern> dvd, const QString& name, const QString& work,
                           const QString& folder, const QString& iso, std::shared_ptr<DVDBurn> burner)
{
    dvd_ = std::move(dvd);
    burner_ = std::move(burner);
    burnSuccess_.store(false);
    // What is at the user's paths is replaced only when a new result is ready to take its place.
    folderPath_ = folder;
    isoPath_ = iso;

    // The time in the name gives each run a folder of its own below the given one.
    beginPlan(work + QString::asprintf("/%f", secondsSinceReferenceDate()));
    // Shared with the clean-up block, which runs long after this function has returned.
    auto intermediates = std::make_shared<QStringList>();

    const auto titles = dvd_ ? dvd_->titles() : std::vector<std::shared_ptr<HalvernTitle>>{};
    for (size_t i = 0; i < titles.size(); ++i) {
        const QString titleFile = fileIn(workFolder_, "/title%ld.dvd", static_cast<long>(i));
        intermediates->append(titleFile);
        const QString encoded = titles[i] ? titles[i]->outputTitleFile() : QString();
        // A title that is already encoded is linked into the work folder instead of being encoded
        // again. The link needs the absolute path, as a relative target would be looked up from
        // the link's own folder.
        if (!encoded.isEmpty() && QFileInfo::exists(encoded)) {
            FileManagerExtention::removeItemNoFollow(titleFile);
            QFile::link(QFileInfo(encoded).absoluteFilePath(), titleFile);
            const double megabytes = static_cast<double>(QFileInfo(encoded).size()) / 1024.0 / 1024.0;
            // Added to both sums, so progress() cancels it out, while the later weights taken from
            // totalProgress_ still grow with the size of the title.
            totalProgress_ += megabytes;
            zeroProgress_ += megabytes;
        } else {
            addItem(convert(titles[i], titleFile), kEncoderInitialDuration,
                    QStringLiteral("The title could not be encoded"));
            totalProgress_ += kEncoderInitialDuration;
        }
    }

    const auto menus = dvd_ ? dvd_->menus() : std::vector<std::shared_ptr<DVDMenu>>{};
    for (size_t i = 0; i < menus.size(); ++i) {
        const auto& menu = menus[i];
        const long index = static_cast<long>(i);
        const QString musicFile = fileIn(workFolder_, "/menu-music-temp-%ld.dvd", index);
        const QString videoFile = menuVideoFile(i);
        const QString menuFile = fileIn(workFolder_, "/menu%ld.dvd", index);

        // A menu already encoded beside the title's render is taken over; should that run have
        // failed or been stopped, the menu is encoded here as it would have been.
        std::function<bool()> taken;
        if (menusAhead_) {
            // Shared by the item that takes the video and the skip test of the encode. The taking
            // item has to come first in the plan, or the test would be asked before the flag is
            // set.
            auto flag = std::make_shared<std::atomic<bool>>(false);
            addItem(std::make_unique<BurnDVDMenuAheadWork>(menusAhead_, i, i + 1 == menus.size(), videoFile, flag), 0,
                    {});
            taken = [flag] { return flag->load(); };
        }
        planMenuVideo(menu, musicFile, videoFile, taken);

        intermediates->append(menuFile);
        const double makeShare = 0.04 * kMenuWeight;
        totalProgress_ += makeShare;
        addItem(factory_.menu(menu, menuFile, videoFile, workFolder_), 0.2 * makeShare,
                QStringLiteral("The DVD menu could not be made"));

        // The video and music files served this menu alone, so they go before the next menu is
        // encoded, which keeps the space needed in the work folder down.
        addItem(block([videoFile, musicFile](QString*) {
                    FileManagerExtention::removeItemNoFollow(videoFile);
                    FileManagerExtention::removeItemNoFollow(musicFile);
                    return true;
                }),
                0, {});
    }

    // Worked out once, so the file system and the image get the same weight. With one linked title
    // of 1000 MB and one silent menu, the total is 1000 + 3 + 0.12 = 1003.12 and w about 30.
    const double w = 0.03 * totalProgress_;
    addItem(factory_.fileSystem(dvd_, workFolder_), w, QStringLiteral("The DVD file system could not be made"));
    totalProgress_ += w;

    // Title and menu files are dropped once the file system is made and before an image takes up
    // more space.
    addItem(block([intermediates](QString*) {
                for (const QString& path : *intermediates)
                    FileManagerExtention::removeItemNoFollow(path);
                return true;
            }),
            0, {});

    // The burner writes the image to the disc, so one is made for it even when the user asked for
    // no image file.
    if (!isoPath_.isEmpty() || burner_) {
        addItem(factory_.image(name, workFolder_), w, QStringLiteral("The disc image could not be made"));
        totalProgress_ += w;
    }

    if (burner_) {
        // Weighs as much as everything before it. In the example above the total goes from about
        // 1063 to 2127, and with the 1000 for the linked title left out, the burn fills some 94
        // percent of the bar.
        auto item = addItem(std::make_unique<BurnDVDBurnerWork>(burner_), totalProgress_, {});
        totalProgress_ += item->weight();
        burner_->prepareForBurn();
        item->setAction(std::make_unique<BurnDVDBlockWork>([this](QString*) {
            runBurn();
            return true;
        }));
    }

    // Not cancellable, so the work folder is removed however the run ends.
    addItem(block([this](QString*) { return finishResults(); }), 0, {}, false);
}

// Must come before any addItem(): it sets the folder from which the paths of the plan are built,
// and empties the list and the sums of an earlier plan.
void BurnDVDWorkflow::beginPlan(const QString& workFolder)
{
    workFolder_ = workFolder;
    FileManagerExtention::removeItemNoFollow(workFolder_);
    QDir().mkpath(workFolder_);
    works_.clear();
    menuMovies_.clear();
    progressComplete_.store(0);
    totalProgress_ = 0;
    zeroProgress_ = 0;
}

void BurnDVDWorkflow::planMenuVideo(const std::shared_ptr<DVDMenu>& menu, const QString& musicFile,
                                    const QString& videoFile, const std::function<bool()>& skip)
{
    auto menuMovie = std::make_shared<DVDMenuVideo>(menu);
    menuMovies_.push_back(menuMovie);
    // With a menu taken over, its encode and music are not made again: their share is done.
    auto add = [this, &skip](std::unique_ptr<BurnDVDWork> work, double weight, const QString& description) {
        // Each item of the menu gets the same skip test, so its music and video are left out
        // together.
        addItem(std::move(work), weight, description)->setSkip(skip);
        totalProgress_ += weight;
    };
    // The local pointer keeps the music alive while source refers into it.
    if (auto music = menu->music()) {
        const DVDMenuMusic::Movie& source = music->movie();
        if (auto wrapper = VCMovie::movieWithPath(source.path)) {
            wrapper->setTrimStart(source.trimStart);
            wrapper->setTrimStop(source.trimStop);
            wrapper->setFadeIn(source.fadeIn);
            wrapper->setFadeOut(source.fadeOut);
            const int k = musicRepeatCount(cx_ff_time_to_double(wrapper->trimDuration()), menu->duration());
            if (k > 0) {
                std::vector<std::shared_ptr<VCConverterInput>> repeats;
                // One input object stands in the list k times, which plays the trimmed and faded
                // piece k times over in a single file.
                auto input = std::make_shared<VCMovieInput>(wrapper);
                for (int r = 0; r < k; ++r)
                    repeats.push_back(input);
                add(convertMovies(std::move(repeats), musicFile), 0.1 * kEncoderInitialDuration,
                    QStringLiteral("The menu music could not be encoded"));
                // The encode's own check has read the file back; should it still not open,
                // the menu goes silent rather than failing.
                add(block([menuMovie, musicFile](QString*) {
                        auto looped = VCMovie::movieWithPath(musicFile);
                        if (!looped)
                            qCWarning(lcExport).noquote() << "The menu music does not open:" << musicFile;
                        // Happens while the plan runs, because the looped file does not exist at
                        // planning time.
                        menuMovie->setAudioMovie(looped);
                        return true;
                    }),
                    0, {});
            }
        }
    }
    // Has to follow the music items: they give menuMovie its sound just before this encode starts.
    // Without music the same encode makes a silent menu.
    add(convert(menuMovie, videoFile), kMenuWeight, QStringLiteral("The menu video could not be encoded"));
}

void BurnDVDWorkflow::encodeMenus(std::shared_ptr<Halvern> dvd, const QString& work)
{
    dvd_ = std::move(dvd);
    // A failure here shows no alert, since burn() can still encode the menus itself.
    alertOnFailure_ = false;
    beginPlan(work + QString::asprintf("/menus-%f", secondsSinceReferenceDate()));
    const auto menus = dvd_ ? dvd_->menus() : std::vector<std::shared_ptr<DVDMenu>>{};
    for (size_t i = 0; i < menus.size(); ++i)
        planMenuVideo(menus[i], fileIn(workFolder_, "/menu-music-temp-%ld.dvd", static_cast<long>(i)), menuVideoFile(i),
                      {});
    // Unlike the last item of burn(), this one keeps the work folder: the videos in it are the
    // result and stay until removeWorkFolder(). Being uncancellable, it runs after a failure too
    // and then records no success.
    addItem(block([this](QString*) {
                succeeded_.store(!isCanceled_.load() && !failed_.load());
                return true;
            }),
            0, {}, false);
}

// Both plans name the menu videos here, so a video can be found by its menu's index once
// encodeMenus() has run.
QString BurnDVDWorkflow::menuVideoFile(size_t index) const
{
    return fileIn(workFolder_, "/menu-temp-%ld.dvd", static_cast<long>(index));
}

void BurnDVDWorkflow::removeWorkFolder()
{
    // Before any plan the path is empty and there is nothing to remove.
    if (!workFolder_.isEmpty())
        FileManagerExtention::removeItemNoFollow(workFolder_);
}

bool BurnDVDWorkflow::finishResults()
{
    const QString folderResult = workFolder_ + QStringLiteral("/dvd.dvdmedia");
    const QString isoResult = workFolder_ + QStringLiteral("/dvd.iso");
    bool ok = true;
    QString error;
    // After a cancel or failure nothing is placed, and the function goes straight to the removal
    // below.
    if (!isCanceled_.load() && !failed_.load()) {
        // Both results go in, or neither: what was at the user's paths stays until then.
        ExportFiles::PlacedResult folder, iso;
        if (!folderPath_.isEmpty())
            ok = folder.place(folderResult, folderPath_, replaceExisting_, &error, resultMover_);
        if (ok && !isoPath_.isEmpty())
            ok = iso.place(isoResult, isoPath_, replaceExisting_, &error, resultMover_);
        if (ok) {
            // Both are confirmed together, after the second has been placed as well.
            folder.keep();
            iso.keep();
            {
                std::lock_guard guard(failureLock_);
                resultFolderPath_ = folder.path();
                resultIsoPath_ = iso.path();
            }
            // With a burner, success also needs a finished burn. The folder and image placed above
            // stay even when the burn did not succeed.
            succeeded_.store(burner_ ? burnSuccess_.load() : true);
        }
    }
    // Has to come after the placing, as the results are taken from inside the work folder.
    FileManagerExtention::removeItemNoFollow(folderResult);
    FileManagerExtention::removeItemNoFollow(isoResult);
    FileManagerExtention::removeItemNoFollow(workFolder_);
    // The error is recorded here directly, so the block itself reports success in every case.
    if (!ok)
        fail(error);
    return true;
}

QString BurnDVDWorkflow::resultFolderPath() const
{
    std::lock_guard guard(failureLock_);
    return resultFolderPath_;
}

QString BurnDVDWorkflow::resultIsoPath() const
{
    std::lock_guard guard(failureLock_);
    return resultIsoPath_;
}

void BurnDVDWorkflow::setWork(std::shared_ptr<BurnDVDWorkflowItem> item)
{
    std::lock_guard guard(workLock_);
    work_ = std::move(item);
}

std::shared_ptr<BurnDVDWorkflowItem> BurnDVDWorkflow::work() const
{
    // Returns a shared pointer, so a caller on another thread keeps the item alive while start()
    // moves on to the next.
    std::lock_guard guard(workLock_);
    return work_;
}

void BurnDVDWorkflow::fail(const QString& message)
{
    {
        std::lock_guard guard(failureLock_);
        // The first message is kept: later failures tend to follow from it, and it is the one the
        // alert shows.
        if (failureMessage_.isEmpty())
            failureMessage_ = message;
    }
    failed_.store(true);
    qCWarning(lcExport).noquote() << "DVD authoring failed:" << message;
}

QString BurnDVDWorkflow::failureMessage() const
{
    std::lock_guard guard(failureLock_);
    return failureMessage_;
}

void BurnDVDWorkflow::start()
{
    // A destination that cannot take the result fails the run before anything is encoded.
    for (const QString& path : {folderPath_, isoPath_}) {
        QString error;
        // Once one destination has failed, the other is not tested. The loop over the items still
        // runs afterwards, so that the closing item can clean up.
        if (!path.isEmpty() && !isCanceled_.load() && !failed_.load()
            && !ExportFiles::checkWritableFolder(QFileInfo(path).absolutePath(), &error)) {
            fail(error);
            for (const auto& item : works_)
                item->cancel();
        }
    }
    int index = 0;
    for (const auto& item : works_) {
        // Made current before it starts, so progress() and cancel() reach it while it runs.
        setWork(item);
        const auto began = std::chrono::steady_clock::now();
        item->start();
        qCDebug(lcExport).noquote() << "DVD work item" << index++ << "of weight" << item->weight() << "took"
                                    << std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count()
                                    << "s";
        // Skipped and cancelled items add their full weight too, so the bar moves on past them.
        // Loading and storing separately is enough because the running loop alone adds to the sum.
        progressComplete_.store(progressComplete_.load() + item->weight());
        if (!failed_.load() && !isCanceled_.load() && item->failed()) {
            QString message = item->description();
            const QString reason = item->errorString();
            // Description and reason are joined, as in "The title could not be encoded: title0.dvd
            // was not written"; an item without a description gives the bare reason.
            if (!reason.isEmpty())
                message = message.isEmpty() ? reason : message + QStringLiteral(": ") + reason;
            fail(message);
            // The rest of the plan builds on this step: skip it, down to the clean-up.
            for (const auto& rest : works_)
                rest->cancel();
        }
    }
    if (failed_.load() && !isCanceled_.load() && alertOnFailure_)
        AlertPanel::run(QStringLiteral("DVD Export Failed"), failureMessage(), QStringLiteral("OK"));
    // Told at the very end and for every outcome, after the user has dismissed any alert.
    if (auto* d = delegate_.load())
        d->burnWorkflowFinished(this);
}

double BurnDVDWorkflow::progress() const
{
    const auto item = work();
    const double current = item ? item->progress() : 0;
    // Two titles to encode and a folder as the only result make a total of 2.06; halfway through
    // the second title this gives (0.5 + 1) / 2.06, about 0.73. The lower bound of 1 avoids a
    // division by zero for an empty plan.
    return (current + progressComplete_.load()) / std::max(totalProgress_ - zeroProgress_, 1.0);
}

void BurnDVDWorkflow::cancel()
{
    // Set before the items are told, so that one ending early because of the cancel is not taken
    // for a failure by start().
    isCanceled_.store(true);
    for (const auto& item : works_)
        item->cancel();
    if (auto item = work())
        item->cancel();
}

// Runs inside the burn item's start() and blocks until the disc is done or the user gives up. The
// outcome is left in burnSuccess_, which finishResults() reads; each early return leaves it false.
void BurnDVDWorkflow::runBurn()
{
    const QString image = workFolder_ + QStringLiteral("/dvd.iso");
    const qint64 size = QFileInfo(image).size();
    DVDBurn& burner = *burner_;
    // The disc needs more room than the image takes; an exact fit is turned down.
    if (burner.mediaWritableSpace() <= size) {
        AlertPanel::run(QStringLiteral("DVD Disc space is not enough."),
                        QStringLiteral("you can remove some video and try again."), QStringLiteral("OK"));
        return;
    }
    for (;;) {
        if (burner.burnISOPath(image)) {
            // The burner works on its own once started, so this thread just waits, logging its
            // status at each poll.
            while (!burner.isFinished() && !burner.isFailed()) {
                qCInfo(lcExport).noquote() << burner.burnStatus();
                sleepMs(polling_.burn);
            }
        }
        if (burner.isFailed()) {
            burner.prepareForBurn();
            qCWarning(lcExport).noquote() << QStringLiteral("failed:%1").arg(burner.burnStatus());
            auto helper = std::make_shared<BurnDVDWorkflowAlertHelper>();
            auto alert = std::make_shared<Alert>();
            alert->setMessageText(QStringLiteral("Burn Failed"));
            alert->addButton(QStringLiteral("Retry"));
            alert->addButton(QStringLiteral("Cancel"));
            alert->setInformativeText(QStringLiteral(
                "It maybe caused by the DVD Disc or the DVD Driver. You can insert a blank disc and try again."));
            // Retry can be clicked only if a blank disc with enough room is in the drive when the
            // sheet is put up.
            const bool ready = burner.mediaIsBlank() && burner.mediaWritableSpace() > size;
            alert->setButtonEnabled(0, ready);
            BurnDVDWorkflowDelegate* d = delegate_.load();
            // The sheet has to be shown from the main thread, while this one waits below for the
            // answer. The helper is shared with the closure, so it lives until the sheet has
            // ended.
            performOnMainThread(
                [alert, helper, d] {
                    alert->beginSheetModal(d ? d->window() : nullptr,
                                           [helper](int code) { helper->alertDidEnd(code); });
                },
                false);
            helper->waitForAnswer();
            // A shown sheet keeps its buttons, so the disc is checked again before a retry.
            const bool retry = helper->returnCode.load() == AlertFirstButtonReturn && burner.mediaIsBlank()
                               && burner.mediaWritableSpace() > size;
            if (retry)
                continue;
            return;
        }
        // Also reached when the burner refused to start without reporting a failure; it is then
        // not finished, and the alert says that the burn failed.
        burnSuccess_.store(burner.isFinished());
        AlertPanel::run(burnSuccess_.load() ? QStringLiteral("DVD Burn Success") : QStringLiteral("DVD Burn Failed"),
                        QString(), QStringLiteral("OK"));
        return;
    }
}
