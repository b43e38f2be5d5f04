#pragma once
// What the tracks, players, exporter and export windows expect of the main window and the
// application delegate, as delegate protocols with "does not answer" defaults (nothing, 0, NO).
// The main window implements MainWndServices, which gathers them all; each caller holds the
// narrowest protocol it needs as a non-owning pointer.
#include "picture/CIImage.h"

#include <QList>
#include <QString>
#include <memory>
#include <vector>

class QWidget;
class TimelineOutputMusicItem;

// The time axis and layout of the timeline.
class TimelineAxisDelegate {
public:
    virtual ~TimelineAxisDelegate() = default;
    virtual float getScalePixelForTime(float seconds)
    {
        (void)seconds;
        return 0;
    }
    virtual float getTimeForScalePixel(float x)
    {
        (void)x;
        return 0;
    }
    // The x of the photo track's right end; 0 for an empty track.
    virtual float allSlideshowLength() { return 0; }
    // The playhead's x in timeline pixels.
    virtual float getCurrentPointx() { return 0; }
    // The timeline's length in seconds.
    virtual float getVideoLength() { return 0; }
    virtual void flushTimeLineBackViewSize() {}
    // The photo track's entry end times, in seconds, for the ruler.
    virtual void flushDrawLine(const QList<double>& endTimes) { (void)endTimes; }
    virtual void changeSlideZoomValue(float zoom) { (void)zoom; }
    virtual void playVideoOnPixel(float x) { (void)x; }
};

// Choice, editing and changes, sent by the tracks (forwarded from their items).
class TimelineEditDelegate {
public:
    virtual ~TimelineEditDelegate() = default;
    // The kind of the current choice (ChooseItemType; -1 for none).
    virtual void chooseItemType(int type) { (void)type; }
    virtual bool isEditing() { return false; }
    virtual void editISelectItem() {}
    virtual void deleteSelectItem() {}
    virtual void changeTheProject() {}
};

// Photo import progress and the sound of imported clips, sent by the photo track and its entries.
class PhotoImportDelegate {
public:
    virtual ~PhotoImportDelegate() = default;
    virtual void startLoadPhoto(int count) { (void)count; }
    virtual void finishOneItemAdd() {}
    virtual void endLoadPhoto() {}
    virtual void addPhotoLineMusicItem(const QString& path, float audioLength, float startTime, float endTime)
    {
        (void)path, (void)audioLength, (void)startTime, (void)endTime;
    }
};

// Sent by the preview player.
class PlayControlDelegate {
public:
    virtual ~PlayControlDelegate() = default;
    virtual void flushPlayTime(float seconds) { (void)seconds; }
    // The frame with the text overlay laid over it; called on the render thread during an export.
    // Not answering leaves the frame as it is.
    virtual CIImage flushPlayImage(const CIImage& image) { return image; }
};

// Sent by the timeline exporter; the last two on the render and the audio thread.
class TimelineConverterDelegate {
public:
    virtual ~TimelineConverterDelegate() = default;
    virtual double videoDuration() { return 0; }
    virtual CIImage getVideoImageAtTime(double seconds)
    {
        (void)seconds;
        return {};
    }
    virtual std::vector<std::shared_ptr<TimelineOutputMusicItem>> getMusicItemArrays() { return {}; }
};

// Sent by the export pop-over's menu.
class ExportMenuDelegate {
public:
    virtual ~ExportMenuDelegate() = default;
    virtual void closeExportMenu() {}
    virtual void ExportBurnDVD() {}
    virtual void ExportiTunes() {}
    virtual void ExportMovie() {}
    virtual void ExportFacebook() {}
    virtual void ExportYouTube() {}
};

// Sent by the export settings window after it has closed itself.
class ExportSettingsDelegate {
public:
    virtual ~ExportSettingsDelegate() = default;
    virtual void startConverting() {}
};

class MainWndServices : public TimelineAxisDelegate,
                        public TimelineEditDelegate,
                        public PhotoImportDelegate,
                        public PlayControlDelegate,
                        public TimelineConverterDelegate,
                        public ExportMenuDelegate,
                        public ExportSettingsDelegate {};

// The application delegate, reached through the application.
class AppDelegateServices {
public:
    virtual ~AppDelegateServices() = default;
    // The export progress window; the parent of the DVD workflow's burn-failure sheet.
    virtual QWidget* exportProgressWnd() { return nullptr; }
};

// The application delegate in use (none until the shell sets one). Not owned.
AppDelegateServices* appDelegateServices();
void setAppDelegateServices(AppDelegateServices* delegate);
