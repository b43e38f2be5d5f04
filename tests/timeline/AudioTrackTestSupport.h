#pragma once
// Helpers of the audio-track tests: generated WAV files, a music or voice-over track on a fake
// main window with its view shown, items placed at chosen frames, and presses and drags sent
// to an item's view at track x positions.
#include "TimelineTestSupport.h"

#include "support/fakes/FakeMainWnd.h"
#include "timeline/MusicItemView.h"
#include "timeline/MusicLineViewController.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace timelinetest {

// A 440 Hz tone of the given length (WAV, 16-bit, 44.1 kHz stereo) made once per build tree
// and copied to the path; empty when ffmpeg failed.
QString toneWav(const QString& path, double seconds);

// A track of each kind on the fake main window, its view 1200 x 40 and shown.
struct AudioTrackScope {
    explicit AudioTrackScope(bool voiceOver = false);
    ~AudioTrackScope();
    // An item of the track at the frame's x and width (32 high, centred), with seconds from the axis.
    std::shared_ptr<MusicItemModel> addItem(double x, double width, const QString& path = {});
    MusicItemView* viewOf(const std::shared_ptr<MusicItemModel>& item);
    QStringList frames() const;

    fakes::FakeMainWnd mainWnd;
    std::unique_ptr<MusicLineViewController> track;
};

// Mouse input on an item's view, with x on the track (the view may move under the pointer).
void pressAt(MusicItemView* view, double localX, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void dragTo(MusicItemView* view, double trackX);
void releaseAt(MusicItemView* view, double trackX);

} // namespace timelinetest
