#pragma once
// Turns a DVD project into a DVD folder, a disc image or a burned disc. Set-up plans the job as
// weighted work items; start runs them one after another on the calling (background) thread
// while the main thread reads the weighted progress and may cancel. Each run works in a folder
// of its own, removed at the end. Results are moved to the user's paths only when every step
// succeeded and nothing was cancelled; a failed step is reported with an alert. A result never
// costs the user what was at its path: unless a replace was confirmed it takes a numbered
// name, and a confirmed replace keeps the old result until the new one is wholly in place.
#include "corvix/CXFormat.h"
#include "export/ExportFiles.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class DVDBurn;
class DVDMenu;
class DVDMenuRender;
class DVDMenuVideo;
class Halvern;
class HalvernTitle;
class HalvernWork;
class QWidget;
class VCConverterInput;
class VCVideoConverter;
class BurnDVDWorkflow;

class BurnDVDWorkflowDelegate {
public:
    virtual ~BurnDVDWorkflowDelegate() = default;
    // Sent on the workflow's thread when the run is over.
    virtual void burnWorkflowFinished(BurnDVDWorkflow* workflow) { (void)workflow; }
    // The parent window of the burn-failure sheet.
    virtual QWidget* window() { return nullptr; }
};

// What a work item runs: an encoder, a framework work object, a block, or the burner.
class BurnDVDWork {
public:
    virtual ~BurnDVDWork() = default;
    virtual bool answersStart() const { return true; }
    // Runs to its end on the calling thread.
    virtual void start() {}
    virtual bool answersProgress() const { return true; }
    virtual double progress() const { return 0; }
    virtual void cancel() {}
    // After start: true when the work ran (not cancelled) but its checked output is missing.
    virtual bool failed() const { return false; }
    virtual QString errorString() const { return {}; }
};

// A block run once unless cancelled before; it answers whether it succeeded.
class BurnDVDBlockWork : public BurnDVDWork {
public:
    using Block = std::function<bool(QString* error)>;
    explicit BurnDVDBlockWork(Block block) : block_(std::move(block)) {}
    void start() override;
    bool answersProgress() const override { return false; }
    void cancel() override { canceled_.store(true); }
    bool isCanceled() const { return canceled_.load(); }
    bool failed() const override { return failed_.load(); }
    QString errorString() const override;

private:
    Block block_;
    std::atomic<bool> canceled_{false};
    std::atomic<bool> failed_{false};
    mutable std::mutex errorLock_;
    QString error_;
};

// An encoder: started when ready, then waited for until it is finished or cancelled. Its success
// is a finished encode whose output file exists, is not empty and opens again.
class BurnDVDEncoderWork : public BurnDVDWork {
public:
    explicit BurnDVDEncoderWork(std::unique_ptr<VCVideoConverter> encoder);
    ~BurnDVDEncoderWork() override;
    void start() override;
    double progress() const override;
    void cancel() override;
    bool failed() const override { return failed_.load(); }
    QString errorString() const override;
    VCVideoConverter& encoder() const { return *encoder_; }

private:
    std::unique_ptr<VCVideoConverter> encoder_;
    std::atomic<bool> failed_{false};
    mutable std::mutex errorLock_;
    QString error_;
};

// A framework work object; its success is the object's own checked success.
class BurnDVDHalvernWork : public BurnDVDWork {
public:
    explicit BurnDVDHalvernWork(std::unique_ptr<HalvernWork> work);
    ~BurnDVDHalvernWork() override;
    void start() override;
    double progress() const override;
    void cancel() override;
    bool failed() const override;
    QString errorString() const override;
    HalvernWork& work() const { return *work_; }

private:
    std::unique_ptr<HalvernWork> work_;
};

class BurnDVDWorkflowItem {
public:
    static std::shared_ptr<BurnDVDWorkflowItem> itemWithWork(std::unique_ptr<BurnDVDWork> work, double weight,
                                                             bool cancel = true);

    // The action (when there is one), then the work when it answers start; nothing when the
    // skip test (asked at start) answers true.
    void start();
    void setSkip(std::function<bool()> skip) { skip_ = std::move(skip); }
    // Nothing unless the item takes part in a cancel; then the action, or else the work.
    void cancel();
    // The work's progress clamped to 0..1, times the weight.
    double progress() const;

    double weight() const { return weight_; }
    bool canCancel() const { return canCancel_; }
    BurnDVDWork* work() const { return work_.get(); }
    void setAction(std::unique_ptr<BurnDVDBlockWork> action) { action_ = std::move(action); }
    BurnDVDBlockWork* action() const { return action_.get(); }
    // The action's or the work's failure.
    bool failed() const;
    QString errorString() const;

    // What failed, for the alert ("The DVD menu could not be made").
    QString description() const { return description_; }
    void setDescription(const QString& text) { description_ = text; }

private:
    std::unique_ptr<BurnDVDWork> work_;
    std::unique_ptr<BurnDVDBlockWork> action_;
    std::function<bool()> skip_;
    double weight_ = 0;
    bool canCancel_ = true;
    QString description_;
};

// Answers the burn-failure sheet to the workflow's thread, which waits for it.
class BurnDVDWorkflowAlertHelper {
public:
    void alertDidEnd(int64_t code)
    {
        {
            std::lock_guard guard(lock_);
            returnCode.store(code);
            alertReturn.store(true);
        }
        answered_.notify_all();
    }
    // Until the sheet is answered.
    void waitForAnswer()
    {
        std::unique_lock lock(lock_);
        answered_.wait(lock, [this] { return alertReturn.load(); });
    }
    std::atomic<int64_t> returnCode{0};
    std::atomic<bool> alertReturn{false};

private:
    std::mutex lock_;
    std::condition_variable answered_;
};

// Makes the work objects of a plan; the defaults are the real encoder and framework objects.
struct BurnDVDWorkFactory {
    std::function<std::unique_ptr<BurnDVDWork>(std::vector<std::shared_ptr<VCConverterInput>> inputs,
                                               const QString& path, const CXFFMovieFileOutputFormat& format)>
        encoder;
    std::function<std::unique_ptr<BurnDVDWork>(std::shared_ptr<DVDMenu> menu, const QString& path, const QString& video,
                                               const QString& work)>
        menu;
    std::function<std::unique_ptr<BurnDVDWork>(std::shared_ptr<Halvern> dvd, const QString& work)> fileSystem;
    std::function<std::unique_ptr<BurnDVDWork>(const QString& name, const QString& work)> image;
};

class BurnDVDWorkflow {
public:
    // How often a running burn's state is logged, in milliseconds (the burner tells its end
    // only when asked).
    struct Polling {
        int burn = 5000;
    };

    BurnDVDWorkflow();
    ~BurnDVDWorkflow();
    BurnDVDWorkflow(const BurnDVDWorkflow&) = delete;
    BurnDVDWorkflow& operator=(const BurnDVDWorkflow&) = delete;

    void setDelegate(BurnDVDWorkflowDelegate* delegate) { delegate_.store(delegate); }
    BurnDVDWorkflowDelegate* delegate() const { return delegate_.load(); }
    // Before burn: replaces the makers of the work objects.
    void setWorkFactory(BurnDVDWorkFactory factory);
    void setPolling(const Polling& polling) { polling_ = polling; }
    // Before start: the user confirmed replacing what is at the folder and image paths.
    void setReplaceExisting(bool replace) { replaceExisting_ = replace; }
    bool replaceExisting() const { return replaceExisting_; }
    // Before start: how the results are moved into place (a seam for a failing disk).
    void setResultMover(ExportFiles::MoveFunction move) { resultMover_ = std::move(move); }

    // Plans the job (main thread). work: the base work folder; folder, iso: the paths to write,
    // or empty; burner: the drive to burn to, or none.
    void burn(std::shared_ptr<Halvern> dvd, const QString& name, const QString& work, const QString& folder,
              const QString& iso, std::shared_ptr<DVDBurn> burner);
    // Before burn: the menus being encoded beside the title's render, taken over by the plan.
    void setMenusRenderedAhead(std::shared_ptr<DVDMenuRender> menus) { menusAhead_ = std::move(menus); }
    // Plans only the encode of the project's menu videos (with their music) into a folder of
    // its own under work, kept after the run; a failure is not alerted. Succeeded: all written.
    void encodeMenus(std::shared_ptr<Halvern> dvd, const QString& work);
    // Where the plan writes menu index's video.
    QString menuVideoFile(size_t index) const;
    // The run's folder and all in it; for a plan of encodeMenus, once its videos are taken.
    void removeWorkFolder();
    // Runs the plan on the calling thread and tells the delegate at the end.
    void start();
    double progress() const;
    void cancel();

    // Encoders of the DVD format writing to path.
    std::unique_ptr<BurnDVDWork> convert(const std::shared_ptr<HalvernTitle>& title, const QString& path) const;
    std::unique_ptr<BurnDVDWork> convert(const std::shared_ptr<DVDMenuVideo>& menu, const QString& path) const;
    std::unique_ptr<BurnDVDWork> convertMovies(std::vector<std::shared_ptr<VCConverterInput>> movies,
                                               const QString& path) const;

    // How often a menu's music is repeated to cover the menu; 0 when it is too short to use.
    static int musicRepeatCount(double musicSeconds, double menuSeconds);

    double zeroProgress() const { return zeroProgress_; }
    double totalProgress() const { return totalProgress_; }
    double progressComplete() const { return progressComplete_.load(); }
    const std::vector<std::shared_ptr<BurnDVDWorkflowItem>>& works() const { return works_; }
    std::shared_ptr<BurnDVDWorkflowItem> work() const;
    QString workFolder() const { return workFolder_; }
    const std::shared_ptr<Halvern>& dvd() const { return dvd_; }
    bool isCanceled() const { return isCanceled_.load(); }
    bool burnSuccess() const { return burnSuccess_.load(); }
    // A step failed; the reason is in failureMessage.
    bool isFailed() const { return failed_.load(); }
    QString failureMessage() const;
    // The run wrote its result (moved to the user's path, or burned).
    bool succeeded() const { return succeeded_.load(); }
    // Where the results went after a successful run (a numbered name when the path was taken).
    QString resultFolderPath() const;
    QString resultIsoPath() const;

private:
    std::shared_ptr<BurnDVDWorkflowItem> addItem(std::unique_ptr<BurnDVDWork> work, double weight,
                                                 const QString& description, bool cancel = true);
    std::unique_ptr<BurnDVDWork> block(BurnDVDBlockWork::Block block) const;
    // An empty plan working in a fresh folder.
    void beginPlan(const QString& workFolder);
    // The music (when the menu has one) and the video of a menu, each skipped when skip answers.
    void planMenuVideo(const std::shared_ptr<DVDMenu>& menu, const QString& musicFile, const QString& videoFile,
                       const std::function<bool()>& skip);
    void setWork(std::shared_ptr<BurnDVDWorkflowItem> item);
    void fail(const QString& message);
    void runBurn();
    bool finishResults();

    BurnDVDWorkFactory factory_;
    Polling polling_;
    std::atomic<BurnDVDWorkflowDelegate*> delegate_{nullptr};
    std::shared_ptr<Halvern> dvd_;
    std::shared_ptr<DVDBurn> burner_;
    QString workFolder_;
    QString folderPath_;
    QString isoPath_;
    std::vector<std::shared_ptr<BurnDVDWorkflowItem>> works_;
    std::vector<std::shared_ptr<DVDMenuVideo>> menuMovies_;
    std::shared_ptr<DVDMenuRender> menusAhead_;
    bool alertOnFailure_ = true;

    double zeroProgress_ = 0;
    double totalProgress_ = 0;
    std::atomic<double> progressComplete_{0};
    mutable std::mutex workLock_;
    std::shared_ptr<BurnDVDWorkflowItem> work_;

    std::atomic<bool> isCanceled_{false};
    std::atomic<bool> burnSuccess_{false};
    std::atomic<bool> failed_{false};
    std::atomic<bool> succeeded_{false};
    bool replaceExisting_ = false;
    ExportFiles::MoveFunction resultMover_ = ExportFiles::moveItemWithoutReplacing;
    mutable std::mutex failureLock_;
    QString failureMessage_;
    QString resultFolderPath_;
    QString resultIsoPath_;
};
