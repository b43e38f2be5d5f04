/*
 * Sets up a music or voice-over track on a fake main window and drives its items as a user would.
 * AudioTrackScope builds the controller and fills its model, and viewOf leads from a model item to
 * the view that receives the events. The mouse helpers then send press, move and release straight
 * to that view, in this order for a whole gesture. Tests read the outcome back from the item
 * frames or from the main window's log.
 */
#include "AudioTrackTestSupport.h"

#include "support/TestMedia.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>

namespace timelinetest {

QString toneWav(const QString& path, double seconds)
{
    const bool made = testmedia::runFfmpegCached(
        {"-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds), "-ac",
         "2", "-c:a", "pcm_s16le", path});
    return made ? path : QString();
}

AudioTrackScope::AudioTrackScope(bool voiceOver)
{
    if (voiceOver)
        track = std::make_unique<RecordAudioLineViewController>();
    else
        track = std::make_unique<MusicLineViewController>();
    // The delegate is the address of a member declared before track, so it is destroyed after the
    // controller.
    track->setDelegate(&mainWnd);
    track->view()->resize(1200, 40);
    track->setIsRecordViewControl_(voiceOver);
    track->view()->show();
}

AudioTrackScope::~AudioTrackScope()
{
    track->clearAllData();
}

std::shared_ptr<MusicItemModel> AudioTrackScope::addItem(double x, double width, const QString& path)
{
    MusicLineModel& model = track->model();
    auto item = std::make_shared<MusicItemModel>(makeRect(x, model.itemY(), width, MusicItemModel::kItemHeight));
    item->setAudioPath(path.isEmpty() ? QStringLiteral("/music/song.mp3") : path);
    // The trimmed length is 4 s whatever the item's width; only the start and end times below
    // follow from the frame.
    item->setTrimEnd_(4);
    item->setIsRecordViewControl(model.isRecordViewControl_());
    item->setItemStartTime_(model.getTimeForScalePixel(float(x)));
    item->setItemEndTime_(model.getTimeForScalePixel(float(x + width)));
    // Items go to the end of the list whatever their x, so tests add them from left to right.
    model.insertMusicItem(item, int(model.aryMusicItems().size()));
    return item;
}

MusicItemView* AudioTrackScope::viewOf(const std::shared_ptr<MusicItemModel>& item)
{
    return track->viewForItem(item.get());
}

QStringList AudioTrackScope::frames() const
{
    QStringList out;
    for (const auto& item : track->model().aryMusicItems())
        out << QStringLiteral("%1..%2")
                   .arg(item->frame().origin.x)
                   .arg(item->frame().origin.x + item->frame().size.width);
    return out;
}

namespace {

void sendMouse(MusicItemView* view, QEvent::Type type, double localX, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers)
{
    // Half of the 32 px height, so presses land mid-item.
    const QPointF at = view->toQt(makePoint(localX, 16));
    QMouseEvent event(type, at, view->mapToGlobal(at), button, buttons, modifiers);
    QCoreApplication::sendEvent(view, &event);
}

} // namespace

void pressAt(MusicItemView* view, double localX, Qt::KeyboardModifiers modifiers)
{
    sendMouse(view, QEvent::MouseButtonPress, localX, Qt::LeftButton, Qt::LeftButton, modifiers);
}

void dragTo(MusicItemView* view, double trackX)
{
    // The view's present origin is taken off for each event: with the view at 104, track x 134 is
    // local x 30. A move has no button of its own, so the held one is given only in the button
    // state.
    sendMouse(view, QEvent::MouseMove, trackX - view->frame().origin.x, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
}

void releaseAt(MusicItemView* view, double trackX)
{
    sendMouse(view, QEvent::MouseButtonRelease, trackX - view->frame().origin.x, Qt::LeftButton, Qt::NoButton,
              Qt::NoModifier);
}

} // namespace timelinetest
