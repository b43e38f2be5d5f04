/*
 * Stands in for the main window so that the project and size controls can be driven without one.
 * Requests from the controls are either appended to a call log, which shows their order, or kept
 * in plain fields that a test sets beforehand and reads afterwards. The time axis is computed for
 * real from the host's own zoom, which follows the global timeline rate only when the photo zoom
 * is flushed. Changes filed by the size control are counted and can be passed on through a
 * callback. Since the controls delay work with timers, a test has to turn the event loop before it
 * looks for delayed results.
 */
#pragma once
// Shared by the tests of the main window's project, size, recording and export controls: hosts
// that record what the controls ask of the window, and a spin of the event loop.
#include "app/ExportFlow.h"
#include "appkit/Popover.h"
#include "app/ExportSizeControl.h"
#include "app/ProjectChangeControl.h"
#include "app/RecordControl.h"
#include "model/Globals.h"
#include "render/TimelineSources.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <functional>

namespace flowtest {

// Turns the event loop for ms (timers, posted work).
inline void pump(int ms)
{
    QElapsedTimer t;
    t.start();
    // ms is a lower bound: the last round may run past it, and 0 turns nothing. The short sleep
    // keeps the wait from using a whole core.
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

// The window as the project control sees it. Time axis: x = 4 + t * 100 * zoom.
struct ProjectHost : ProjectChangeHost, ExportSizeHost {
    // Only some methods write here. Edited state, title, playhead and slider go to fields instead,
    // so tests can compare the whole list exactly.
    QStringList calls;
    bool playing = false;
    bool importing = false;
    bool edited = false;
    // At zoom 1 this is the playhead at 1 s: 4 + 1 * 100.
    float pointx = 104;
    float length = 0;
    float slider = 1;
    float zoom = 1;
    int playVideoOnPixelCount = 0;
    // Runs in the middle of a save, after the dictionary has its entry, so a test can try a second
    // save from inside the first.
    std::function<void(QVariantMap&)> onSave;
    // The address alone is kept, for comparing with the map a test passed in; it must not be read
    // once that map is gone. readCalled tells a read with null from no read at all.
    const QVariantMap* lastRead = nullptr;
    bool readCalled = false;
    QString title;

    bool isPlaying() override { return playing; }
    void playMovie() override
    {
        calls << QStringLiteral("playMovie");
        // A toggle, as with a play button: calling it while stopped would start playback.
        playing = !playing;
    }
    void stopPlay() override
    {
        calls << QStringLiteral("stopPlay");
        playing = false;
    }
    void stopEditItem() override { calls << QStringLiteral("stopEditItem"); }
    void setDocumentEdited(bool e) override { edited = e; }
    void refreshItemTimes() override { calls << QStringLiteral("refreshItemTimes"); }
    void clearPlay() override { calls << QStringLiteral("clearPlay"); }
    float getCurrentPointx() override { return pointx; }
    void playVideoOnPixel(float x) override
    {
        ++playVideoOnPixelCount;
        calls << QStringLiteral("playVideoOnPixel(%1)").arg(x);
    }
    bool isImportRunning() override { return importing; }
    float getVideoLength() override { return length; }
    void saveAllDateIntoDic(QVariantMap& dic) override
    {
        calls << QStringLiteral("saveAllDateIntoDic");
        dic.insert(QStringLiteral("AllPhotoTemplateItems"), QVariantList{});
        if (onSave)
            onSave(dic);
    }
    void readAllDateFromDic(const QVariantMap* dic) override
    {
        readCalled = true;
        lastRead = dic;
    }
    void clearAllData() override { calls << QStringLiteral("clearAllData"); }
    void setWndTitle(const QString& name) override { title = name; }
    float zoomSliderValue() override { return slider; }
    float setZoomSliderValue(float value) override
    {
        // The slider limits what it is given, so callers must go on with the returned value: 0.1
        // comes back as 0.4 and 3.0 as 1.0.
        slider = std::clamp(value, 0.4f, 1.0f);
        return slider;
    }
    // The inverse of getScalePixelForTime at the same zoom: at zoom 0.5, x = 304 gives 300 / 50 =
    // 6 s. Zoom must not be 0.
    float getTimeForScalePixel(float x) override { return (x - 4) / (100 * zoom); }
    float getScalePixelForTime(float t) override { return 4 + t * 100 * zoom; }
    void setPlayPixel(float x) override { pointx = x; }
    void flushPhotoZoomValue() override
    {
        calls << QStringLiteral("flushPhotoZoomValue");
        // From here on the two conversions use the new rate. A caller that wants to keep a time
        // must convert the old pixel before this call and the new one after it.
        zoom = g_TimeLineRate.load();
    }
    void flushOtherZoomValues() override { calls << QStringLiteral("flushOtherZoomValues"); }

    // ExportSizeHost
    void displaySizeDidChange(const Size& size) override
    {
        calls << QStringLiteral("displaySizeDidChange(%1*%2)").arg(size.width).arg(size.height);
    }
    void flushPlayViewFrame() override { calls << QStringLiteral("flushPlayViewFrame"); }
    int changes = 0;
    std::function<void()> onChange;
    void changeTheProject() override
    {
        ++changes;
        if (onChange)
            onChange();
    }

    // Compares whole entries. playVideoOnPixel carries its position in the text, which is why it
    // has a counter of its own.
    int count(const QString& call) const { return int(calls.count(call)); }
};

} // namespace flowtest
