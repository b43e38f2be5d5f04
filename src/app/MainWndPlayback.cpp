// The main window's side of the preview: the play button, the player's clock ticks and frames,
// seeking from the playhead, the text overlay on every frame and the clips' sound.
#include "app/MainWndController.h"

#include "foundation/MainThread.h"
#include "model/Globals.h"
#include "model/ImageExtention.h"
#include "library/record/TimeShowView.h"
#include "render/PlayControl.h"
#include "render/PlayShowView.h"
#include "render/TextPlayControl.h"
#include "timeline/MusicLineViewController.h"
#include "timeline/PhotoLineViewController.h"
#include "timeline/SliderBarViewController.h"

#include <QAbstractButton>

namespace {

// The end rule: play from the start again when the playhead is this close to the end.
constexpr float kRewindMargin = 0.2f;
// The stop rule: a playing preview pauses itself this close to the end.
constexpr float kStopMargin = 0.1f;

} // namespace

bool MainWndController::isPlaying()
{
    return playControl_->playState() == PlayStatePlaying;
}

void MainWndController::playMovie()
{
    if (vShowTime_)
        vShowTime_->makeFirstResponder();
    if (isPlaying()) {
        pausePlay();
        // A voice-over records while the preview plays: pausing ends it.
        if (recordControl_->isRecordingVoiceover())
            recordControl_->voiceoverRecordSet(nullptr);
        return;
    }
    if (photoLineViewController_->getPhotoLinePixelLength() < 1)
        return;
    if (isEditing_)
        stopEditItem();
    flushPhotoAudioPlay();
    play();
}

void MainWndController::play()
{
    if (playControl_->playTime() >= getVideoLength() - kRewindMargin)
        playControl_->seekPlayTime(0);
    g_IsPlaying = true;
    playControl_->play();
    setButtonImage(btnPlay_, QStringLiteral("Pause.png"));
}

void MainWndController::pausePlay()
{
    g_IsPlaying = false;
    playControl_->pause();
    setButtonImage(btnPlay_, QStringLiteral("Play.png"));
}

void MainWndController::stopPlay()
{
    if (isPlaying())
        playMovie();
}

void MainWndController::flushPlayTime(float seconds)
{
    if (g_isConverting)
        return;
    if (timeShowView_)
        timeShowView_->setShowTime(seconds);
    sliderBarViewController_->setPlayPixel_(getScalePixelForTime(seconds));
    const float length = getVideoLength();
    if (seconds >= 0 && seconds >= length - kStopMargin && length >= kStopMargin && isPlaying())
        playMovie();
}

CIImage MainWndController::flushPlayImage(const CIImage& image)
{
    const bool exporting = g_isConverting;
    const float t = exporting ? playControl_->videoConvertedTime() : playControl_->playTime();
    const CIImage text = textPlayControl_->getImageForTextAtTime(t);
    const CIImage result = text.isNull() ? image : ImageExtention::sourceOverImage(text, image);
    // During an export this runs on the render thread: no widget is touched then.
    if (!exporting && isMainThread() && playShowView_) {
        playShowView_->setImageShow(result);
        playShowView_->setNeedsDisplay();
    }
    return result;
}

void MainWndController::playVideoOnPixel(float x)
{
    if (recordControl_->isRecordingVoiceover())
        return;
    playControl_->seekPlayTime(getTimeForScalePixel(x));
}

void MainWndController::flushPhotoAudioPlay()
{
    photoMusicLineView_->clearAllData();
    photoLineViewController_->flushPhotoLineAudioItem();
}

void MainWndController::addPhotoLineMusicItem(const QString& path, float audioLength, float startTime, float endTime)
{
    photoMusicLineView_->addPhotoLineMusicItem(path, audioLength, startTime, endTime);
}
