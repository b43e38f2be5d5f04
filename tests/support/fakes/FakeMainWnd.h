/*
 * FakeMainWnd handles a call in three ways: it logs the call, stores the arguments a test may want
 * to inspect, and answers from a field or function the test has set. It does no work of its own,
 * so an answer changes only when the test changes it. FakeAppDelegate does the same for the
 * progress window, and ScopedAppDelegate makes a delegate the global one for the length of a
 * scope.
 */
#pragma once
// A main window and application delegate that record every call and answer scripted values.
// Thread-safe recording: the render and audio threads call some of these.
#include "support/fakes/CallLog.h"
#include "model/services/MainWndServices.h"

#include <functional>

namespace fakes {

class FakeMainWnd : public MainWndServices {
public:
    // The log locks itself, but the members below are plain, so set the answers before another
    // thread starts calling.
    CallLog log;

    // Scripted answers. The time axis defaults to 1 s = 10 px from x = 4 when left unset.
    std::function<float(float)> pixelForTime = [](float t) { return 4 + t * 10; };
    // The inverse of pixelForTime: 3 s maps to x = 34 and back to 3. A test that replaces one
    // should replace the other to match.
    std::function<float(float)> timeForPixel = [](float x) { return (x - 4) / 10; };
    float slideshowLength = 0;
    float currentPointx = 4;
    float videoLength = 0;
    bool editing = false;
    // Answers videoDuration(), while videoLength answers getVideoLength(). The two are
    // independent, so a test that needs them to agree sets both.
    double duration = 0;
    // May stay empty: getVideoImageAtTime() then answers a default CIImage.
    std::function<CIImage(double)> imageAtTime;
    // May stay empty: flushPlayImage() then returns its input unchanged.
    std::function<CIImage(const CIImage&)> playImage;
    std::vector<std::shared_ptr<TimelineOutputMusicItem>> musicItems;

    // Values of the last calls.
    int lastChooseType = -2;
    float lastZoom = 0;
    float lastPlayPixel = 0;
    float lastPlayTime = -1;
    QList<double> lastDrawLine;
    // The count from the latest startLoadPhoto(), not a running total.
    int loadPhotoCount = 0;
    struct MusicItemCall {
        QString path;
        float audioLength, start, end;
    };
    // Keeps every call in order, unlike the last values above, which are overwritten.
    std::vector<MusicItemCall> musicItemCalls;

    float getScalePixelForTime(float seconds) override
    {
        // Queries are logged as well, so an exact comparison of the whole log has to include them.
        log.record("getScalePixelForTime(" + num(seconds) + ")");
        return pixelForTime(seconds);
    }
    float getTimeForScalePixel(float x) override
    {
        log.record("getTimeForScalePixel(" + num(x) + ")");
        return timeForPixel(x);
    }
    float allSlideshowLength() override
    {
        log.record("allSlideshowLength");
        return slideshowLength;
    }
    float getCurrentPointx() override
    {
        log.record("getCurrentPointx");
        return currentPointx;
    }
    float getVideoLength() override
    {
        log.record("getVideoLength");
        return videoLength;
    }
    void flushTimeLineBackViewSize() override { log.record("flushTimeLineBackViewSize"); }
    void flushDrawLine(const QList<double>& endTimes) override
    {
        // Replaces the previous list. The log line has no times, so they are checked through
        // lastDrawLine.
        lastDrawLine = endTimes;
        log.record("flushDrawLine");
    }
    void changeSlideZoomValue(float zoom) override
    {
        lastZoom = zoom;
        log.record("changeSlideZoomValue(" + num(zoom) + ")");
    }
    void playVideoOnPixel(float x) override
    {
        lastPlayPixel = x;
        log.record("playVideoOnPixel(" + num(x) + ")");
    }

    void chooseItemType(int type) override
    {
        lastChooseType = type;
        log.record("chooseItemType(" + num(type) + ")");
    }
    bool isEditing() override
    {
        log.record("isEditing");
        return editing;
    }
    void editISelectItem() override { log.record("editISelectItem"); }
    void deleteSelectItem() override { log.record("deleteSelectItem"); }
    void changeTheProject() override { log.record("changeTheProject"); }

    void startLoadPhoto(int count) override
    {
        loadPhotoCount = count;
        log.record("startLoadPhoto(" + num(count) + ")");
    }
    void finishOneItemAdd() override { log.record("finishOneItemAdd"); }
    void endLoadPhoto() override { log.record("endLoadPhoto"); }
    void addPhotoLineMusicItem(const QString& path, float audioLength, float startTime, float endTime) override
    {
        musicItemCalls.push_back({path, audioLength, startTime, endTime});
        // Only the path goes into the log; the length and times are in musicItemCalls.
        log.record("addPhotoLineMusicItem(" + path + ")");
    }

    void flushPlayTime(float seconds) override
    {
        lastPlayTime = seconds;
        log.record("flushPlayTime(" + num(seconds) + ")");
    }
    CIImage flushPlayImage(const CIImage& image) override
    {
        log.record("flushPlayImage");
        return playImage ? playImage(image) : image;
    }

    double videoDuration() override
    {
        log.record("videoDuration");
        return duration;
    }
    CIImage getVideoImageAtTime(double seconds) override
    {
        log.record("getVideoImageAtTime(" + num(seconds) + ")");
        return imageAtTime ? imageAtTime(seconds) : CIImage();
    }
    std::vector<std::shared_ptr<TimelineOutputMusicItem>> getMusicItemArrays() override
    {
        log.record("getMusicItemArrays");
        // The vector is copied but its items are shared, so a change the caller makes to an item
        // shows in the test's own.
        return musicItems;
    }

    void closeExportMenu() override { log.record("closeExportMenu"); }
    void ExportBurnDVD() override { log.record("ExportBurnDVD"); }
    void ExportiTunes() override { log.record("ExportiTunes"); }
    void ExportMovie() override { log.record("ExportMovie"); }
    void ExportFacebook() override { log.record("ExportFacebook"); }
    void ExportYouTube() override { log.record("ExportYouTube"); }
    void startConverting() override { log.record("startConverting"); }
};

class FakeAppDelegate : public AppDelegateServices {
public:
    CallLog log;
    // Not owned, and null until a test sets it.
    QWidget* progressWindow = nullptr;
    QWidget* exportProgressWnd() override
    {
        log.record("exportProgressWnd");
        return progressWindow;
    }
};

// Installs an application delegate for one scope and restores the previous one after.
class ScopedAppDelegate {
public:
    // The current delegate is read before the new one is installed. Nested scopes must end in
    // reverse order, as local variables do, or an outer delegate would be restored too early.
    explicit ScopedAppDelegate(AppDelegateServices* d) : previous_(appDelegateServices()) { setAppDelegateServices(d); }
    ~ScopedAppDelegate() { setAppDelegateServices(previous_); }
    // A copy would restore the previous delegate a second time, at the wrong moment.
    ScopedAppDelegate(const ScopedAppDelegate&) = delete;
    ScopedAppDelegate& operator=(const ScopedAppDelegate&) = delete;

private:
    // Not owned: it must outlive this scope.
    AppDelegateServices* previous_;
};

} // namespace fakes
