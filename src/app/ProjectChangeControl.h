#pragma once
// The main window's share of the project's life: the edited mark with its 0.2 s change
// debounce, saving (a clean project writes nothing; a save during an import or inside another
// save is dropped), what the header takes from the window on save, what the window takes from
// the header on open, the timeline zoom and the project events of the store.
//
// The window owns one and forwards its menu commands and the store's events to it; the control
// reaches the tracks, the player and the title strip only through ProjectChangeHost.
// Main thread only.
#include "library/ProjectTimeline.h"
#include "library/UniversalMediaDelegate.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QVariantMap>

class ExportSizeControl;
class ProjectStore;

// What the control needs of the main window; "does not answer" defaults.
class ProjectChangeHost {
public:
    virtual ~ProjectChangeHost() = default;
    // Playback and editing.
    virtual bool isPlaying() { return false; }
    // playMovie: with no sender: pauses a playing preview, starts a paused one.
    virtual void playMovie() {}
    virtual void stopPlay() {}
    virtual void stopEditItem() {}
    // The window's edited mark ("[*]" in its title).
    virtual void setDocumentEdited(bool edited) { (void)edited; }
    // The text track's refreshTextItemTime, then the music and voice-over tracks'
    // refreshMusicItemTime.
    virtual void refreshItemTimes() {}
    // The preview player and the text overlay drop their prepared items.
    virtual void clearPlay() {}
    virtual float getCurrentPointx() { return 0; }
    virtual void playVideoOnPixel(float x) { (void)x; }
    // The import progress sheet is up.
    virtual bool isImportRunning() { return false; }
    virtual float getVideoLength() { return 0; }
    // The photo track's 360 x 50 preview strip.
    virtual QImage projectImage() { return {}; }
    // The photo, text, music and voice-over tracks, in that order.
    virtual void saveAllDateIntoDic(QVariantMap& dic) { (void)dic; }
    virtual void readAllDateFromDic(const QVariantMap* dic) { (void)dic; }
    virtual void clearAllData() {}
    virtual void setWndTitle(const QString& name) { (void)name; }
    // The zoom slider: setting answers the value it took (it keeps 0.4 .. 1).
    virtual float zoomSliderValue() { return 1; }
    virtual float setZoomSliderValue(float value) { return value; }
    // The photo track's time axis and the playhead.
    virtual float getTimeForScalePixel(float x) { return x; }
    virtual float getScalePixelForTime(float seconds) { return seconds; }
    virtual void setPlayPixel(float x) { (void)x; }
    // flushZoomValue of the photo track; then of the text, music and voice-over tracks.
    virtual void flushPhotoZoomValue() {}
    virtual void flushOtherZoomValues() {}
};

class ProjectChangeControl : public QObject, public UniversalMediaDelegate, private ProjectTimeline {
public:
    static constexpr double kChangeDelay = 0.2;
    static constexpr float kMinimumZoom = 0.4f;
    static constexpr float kMaximumZoom = 1.0f;

    // Neither is owned; both outlive the control. The size control may be set later.
    ProjectChangeControl(ProjectChangeHost& host, ProjectStore& store, QObject* parent = nullptr);
    ~ProjectChangeControl() override;
    void setExportSizeControl(ExportSizeControl* sizes) { sizes_ = sizes; }

    // Change and zoom.
    void changeTheProject();
    void changeProjectTimer();
    void reflushPhotoKeepSourceRate(bool keepSourceRate);
    void changeSlideZoomValue(float zoom);

    // Saving.
    void saveProject();
    // False when the save failed; the project then stays marked edited.
    bool saveProjectInMain();
    void updateProjectResolution();
    void updateProjectLength(qint64 seconds);

    // Project commands and events.
    void createProject();
    void didCreateProject() override;
    void willOpenProjectWith(const QVariantMap* timeline) override;
    void willCloseProject() override;
    void willDeleteProject() override;
    void didUpdateProjectName(const QString& name) override;
    // The window's will-close road: stop, then save when edited.
    void windowWillClose();

    bool isDocumentEdited() const { return edited_; }
    bool bCanSaveNow() const { return bCanSaveNow_; }
    int changeProjectTimerCount() const { return changeProjectTimerCount_; }

private:
    void setEdited(bool edited);
    void fillHeader(double zoom);
    void saveAllDateIntoDic(QVariantMap& dic) override;

    ProjectChangeHost& host_;
    ProjectStore& store_;
    ExportSizeControl* sizes_ = nullptr;
    int changeProjectTimerCount_ = 0;
    bool bCanSaveNow_ = true;
    bool edited_ = false;
};
