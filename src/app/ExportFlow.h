#pragma once
// Every export of the main window: the checks before it (a timeline longer than 0.1 s, a
// paused preview, a finished voice-over, a saved project), the pop-over and the export window
// for one of five kinds, then one run: the output format, the timeline exporter, the modal
// progress window with its 1 s polls, and what the kind does at the end (DVD authoring or a
// burn, revealing or opening the file).
//
// One export at a time. Each run has a token; a poll of an earlier run, or one that fires after
// the progress loop has ended, does nothing. The run ends only once the exporter, the DVD
// workflow and every frame request on the render thread are done, so nothing of it outlives
// g_isConverting. A destination that cannot be written is refused before anything renders; an
// export that ends without its file, unless the user cancelled, is reported with its reason.
//
// The window owns the flow. It is the delegate of the pop-over's content, the export window and
// the exporter. Threads: main thread, except getVideoImageAtTime (the render thread) and
// getMusicItemArrays (the exporter's audio thread); the audio list is taken on the main thread
// when the run starts, so the audio thread never reads the tracks. The preview player decodes the
// next photos ahead on a thread of its own from the run's first frame; the host's clearPlay()
// once the run is over joins it.
#include "corvix/CXFormat.h"
#include "appkit/Popover.h"
#include "model/services/MainWndServices.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class DVDExporter;
class ExportMenuViewController;
class ExportWndController;
class MusicItemSource;

class ProgressWndController;
class TimelineConverter;
class TimelineOutputMusicItem;
class View;

class ExportFlowHost {
public:
    virtual ~ExportFlowHost() = default;
    virtual float getVideoLength() { return 0; }
    virtual bool isPlaying() { return false; }
    // playMovie: with no sender (pauses a playing preview).
    virtual void playMovie() {}
    virtual bool isRecordingVoiceover() { return false; }
    // voiceoverRecordSet: with no sender (finishes and places the recording).
    virtual void stopVoiceoverRecord() {}
    virtual void saveProject() {}
    // The clip-sound track rebuilt from the clips.
    virtual void flushPhotoAudioPlay() {}
    virtual void clearPlay() {}
    // The preview player's export frame with the text laid over it. Render thread.
    virtual CIImage getVideoImageAtTime(double seconds)
    {
        (void)seconds;
        return {};
    }
    // The music track's items, then the clip-sound track's, then the voice-over track's.
    virtual std::vector<std::shared_ptr<MusicItemSource>> exportAudioItems() { return {}; }
};

class ExportFlow : public QObject, public MainWndServices {
public:
    static constexpr double kPollInterval = 1.0;
    // In the timeline's own float seconds: a length of 0.1f is not longer.
    static constexpr float kMinimumLength = 0.1f;
    // The shortest fade-out every audio piece ends with.
    static constexpr double kEndFadeOut = 3.0;

    explicit ExportFlow(ExportFlowHost& host, QObject* parent = nullptr);
    ~ExportFlow() override;

    // The export button: the checks, then the pop-over next to the sender (relative to its
    // bounds, opening on its left); without a sender the movie export opens directly.
    void exportMovie(View* sender = nullptr);
    // The main menu's entries.
    void exportToDVD();
    void exportToiTunes();
    void exportToMovie();
    void exportToFacebook();
    void exportToYouTube();

    bool canExportvideo();

    // ExportMenuDelegate: each runs the export window for its kind.
    void closeExportMenu() override;
    void ExportBurnDVD() override;
    void ExportiTunes() override;
    void ExportMovie() override;
    void ExportFacebook() override;
    void ExportYouTube() override;

    // ExportSettingsDelegate: one run, from the export window's Share.
    void startConverting() override;

    // Asked by the export window and the exporter.
    float getVideoLength() override;
    double videoDuration() override { return videoLength_; }
    CIImage getVideoImageAtTime(double seconds) override;
    std::vector<std::shared_ptr<TimelineOutputMusicItem>> getMusicItemArrays() override;

    // The export list of audio items: each item's trimmed sound repeated end to end over its
    // span, the last repetition cut at the span's end and faded out over at least 3 s. Items
    // whose sound or span is empty give nothing.
    static std::vector<std::shared_ptr<TimelineOutputMusicItem>>
    musicItemArrays(const std::vector<std::shared_ptr<MusicItemSource>>& items);

    // The polls (each schedules itself again while its run lasts).
    void updateConverterProgress();
    void burnDVDProcess();

    ExportWndController& exportWnd();
    ProgressWndController& progressWnd();
    ExportMenuViewController& exportMenu();
    Popover* exportPopover() const { return popover_.get(); }
    TimelineConverter* timelineConverter() const { return timelineConverter_.get(); }
    DVDExporter* dVDExporter() const { return dVDExporter_.get(); }
    bool isExporting() const { return running_; }
    float frameRate() const { return frameRate_; }
    CXFFMovieFileOutputFormat outputFormat() const { return format_; }

    // Test seam: the interval of the polls (1 s in the application).
    void setPollInterval(double seconds) { pollInterval_ = seconds; }
    // The Facebook and YouTube home pages, opened after such an export.
    static QString facebookHomePage();
    static QString youTubeHomePage();

private:
    void runExportWindow(int kind, const char* name);
    void exportKind(int kind);
    // The folder the run writes into cannot take a file: false, after an alert naming it.
    bool checkDestination();
    bool fillFormat(int kind);
    void schedule(void (ExportFlow::*poll)());
    bool isCurrent(int token) const { return running_ && token == token_; }
    void finishRun();
    void failRun(const QString& reason);
    void startDVDAuthoring(const QString& rendered);
    // The name the DVD and its menu button carry.
    QString dvdTitleName();
    void waitUntilIdle();
    void removeEmptyScratchFolders();

    ExportFlowHost& host_;
    std::unique_ptr<ExportWndController> exportWnd_;
    std::unique_ptr<ProgressWndController> progressWnd_;
    std::unique_ptr<ExportMenuViewController> exportMenu_;
    // After the menu: it goes first and hands the menu's view back to its controller.
    std::unique_ptr<Popover> popover_;
    std::unique_ptr<TimelineConverter> timelineConverter_;
    std::unique_ptr<DVDExporter> dVDExporter_;
    CXFFMovieFileOutputFormat format_;

    float videoLength_ = 0;
    float frameRate_ = 0;
    int kind_ = 0;
    int token_ = 0;
    bool running_ = false;
    // The run ended itself (finished or failed), not the user's Cancel.
    bool endedByFlow_ = false;
    // The progress window's modal loop is running.
    bool inLoop_ = false;
    // Why the run failed; alerted once the run is over.
    QString failure_;
    double pollInterval_ = kPollInterval;

    std::mutex musicMutex_;
    std::vector<std::shared_ptr<TimelineOutputMusicItem>> musicItems_;
    // Frame requests of the render thread still inside getVideoImageAtTime.
    std::atomic<int> framesInFlight_{0};
};
