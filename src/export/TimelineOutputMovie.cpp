/*
 * Presents the timeline to the encoder as a movie: sound calls go to the attached audio movie, if
 * there is one, while pictures pass through two stages. An operation on the shared queue asks the
 * delegate for the picture, then one of this object's draw queues paints it into a frame of the
 * provider. A counter under builtMutex_ limits how many built pictures wait between the stages.
 * The operations hold plain pointers to this object and the provider, so the destructor and
 * flushOperation wait for both stages.
 */
#include "export/TimelineOutputMovie.h"

#include "export/ExportLog.h"
#include "model/OperationThreadQueue.h"
#include "model/VCMovie.h"

#include <algorithm>
#include <exception>
#include <thread>

namespace {

// Half the hardware threads, kept between 1 and 6: 8 give 4, 16 give 6, and a count of 0, which
// means unknown, gives 1.
int drawThreads()
{
    const unsigned n = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(n / 2u, 1u, 6u));
}

} // namespace

TimelineOutputMovie::TimelineOutputMovie(double durationSeconds, TimelineOutputMovieDelegate* delegate)
    : delegate_(delegate), duration_(std::max(durationSeconds, 0.0)),
      drawer_(CIContext::context(CIContext::Options{drawThreads()}))
{
}

TimelineOutputMovie::~TimelineOutputMovie()
{
    // The shared queue is emptied first because its operations add to the draw queues; the other
    // way round, a draw could be added after its queue had been waited for.
    OperationThreadQueue::share()->waitUntilAllOperationsAreFinished();
    for (auto& queue : drawQueues_)
        queue.waitUntilAllOperationsAreFinished();
}

CXFFMovie* TimelineOutputMovie::audioMovie() const
{
    return audio_ ? audio_->movie() : nullptr;
}

int64_t TimelineOutputMovie::trimDuration() const
{
    return static_cast<int64_t>(duration_ * static_cast<double>(cx_default_time_base()));
}

bool TimelineOutputMovie::hasAudio() const
{
    return audioMovie() != nullptr;
}

void TimelineOutputMovie::configOutputFormat(const CXFFAudioFormat& format)
{
    if (auto* m = audioMovie())
        m->configOutputFormat(format);
}

void TimelineOutputMovie::setDisableVideo(bool disable)
{
    if (auto* m = audioMovie())
        m->setDisableVideo(disable);
}

void TimelineOutputMovie::setExportMovie(bool exportMovie)
{
    if (auto* m = audioMovie())
        m->setExportMovie(exportMovie);
}

void TimelineOutputMovie::setCurrentTime(int64_t ticks)
{
    if (auto* m = audioMovie())
        m->setCurrentTime(ticks);
}

void TimelineOutputMovie::flushOperation()
{
    if (auto* m = audioMovie())
        m->flushOperation();
    OperationThreadQueue::share()->waitUntilAllOperationsAreFinished();
    for (auto& queue : drawQueues_)
        queue.waitUntilAllOperationsAreFinished();
}

// Lies 100 seconds, in time base ticks, past the end of the timeline.
int64_t TimelineOutputMovie::currentVideoMediaMaxTime() const
{
    return trimDuration() + 100 * cx_default_time_base();
}

// Without attached sound this returns false and leaves the buffer as it was.
bool TimelineOutputMovie::readSample(uint8_t* buffer, int frames)
{
    auto* m = audioMovie();
    return m && m->readSample(buffer, frames);
}

CIImage TimelineOutputMovie::getVideoImageAtTime(double seconds)
{
    return delegate_ ? delegate_->getVideoImageAtTime(seconds) : CIImage();
}

void TimelineOutputMovie::drawPicture(const CIImage& picture, QImage& context)
{
    // The context is recycled: what it showed before must never reach the file.
    context.fill(Qt::black);
    // A null, empty or infinite picture has no usable source rectangle, so the frame stays black.
    // Other pictures are drawn from their whole extent into the whole frame.
    if (picture.isNull() || picture.extent().isEmpty() || picture.extent().isInfinite())
        return;
    try {
        drawer_->drawImage(picture, context, CIRect(0, 0, context.width(), context.height()), picture.extent());
    } catch (const std::exception& e) {
        qCWarning(lcExport).noquote() << QStringLiteral("decodeImageAtTime %1").arg(QString::fromLocal8Bit(e.what()));
        // Painted black again, because the drawing may have got part of the way before it threw.
        context.fill(Qt::black);
    }
}

void TimelineOutputMovie::decodeImageAtTime(int64_t ticks, CXFFMovieProvider* provider, bool waitUntilDone)
{
    (void)waitUntilDone;
    if (!provider)
        return;
    // Taken here, on the requesting thread, so that turns follow the request order.
    const int64_t turn = provider->reserveFrameTurn();
    OperationThreadQueue::share()->addOperation([this, ticks, provider, turn] {
        CIImage picture;
        // An exception leaves the picture null. The operation carries on, so the reserved turn is
        // still used, with a black frame, and later frames keep their places.
        try {
            picture = getVideoImageAtTime(cx_ff_time_to_double(ticks));
        } catch (const std::exception& e) {
            qCWarning(lcExport).noquote()
                << QStringLiteral("decodeImageAtTime %1").arg(QString::fromLocal8Bit(e.what()));
        }
        // A built picture may hold bitmaps of its own (a transition's layers): only a few wait to
        // be drawn, the later requests wait as requests.
        {
            std::unique_lock lock(builtMutex_);
            builtDrawn_.wait(lock, [this] { return builtWaiting_ < kMaxBuiltPictures; });
            ++builtWaiting_;
        }
        // Without turns the provider queues frames as they finish: one drawing thread keeps the order.
        const size_t queue = turn < 0 ? 0 : static_cast<size_t>(built_ % kDrawThreads);
        // Numbers the pictures in the order they are built, and the same count spreads them over
        // the draw queues: with 4 queues, pictures 0 to 4 would go to queues 0, 1, 2, 3 and 0. The
        // tap gets this number with each frame.
        const int64_t sequence = built_++;
        drawQueues_[queue].addOperation([this, provider, picture, turn, sequence, ticks] {
            provider->fillImageBufferInTurn(turn, [&](QImage& context) {
                drawPicture(picture, context);
                if (tap_)
                    tap_->frameDrawn(sequence, ticks, context);
            });
            // Sent after the fill has returned, outside the drawing callback, so it does not
            // depend on that callback having run.
            if (tap_)
                tap_->frameDone(sequence, ticks);
            {
                // The place is given back only after the drawing, and under the lock, so that an
                // operation waiting above cannot miss the change.
                std::lock_guard lock(builtMutex_);
                --builtWaiting_;
            }
            builtDrawn_.notify_all();
        });
    });
}
