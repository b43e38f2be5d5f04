/*
 * Encodes the inputs one after another into a scratch file on a thread of its own, and moves that
 * file to the target path only once it is complete. The encode thread asks a decoder for pictures
 * ahead of time; the drawing side answers through the fillImageBuffer methods, which draw into a
 * pooled context and queue the converted frame, and the encode thread writes those frames between
 * chunks of sound. A status value read on each pass carries pause and cancel. The result is
 * settled on the main thread after the encode thread has been joined.
 */
#include "export/VCVideoConverter.h"

#include "foundation/MainThread.h"
#include "export/ExportFiles.h"
#include "export/ExportLog.h"
#include "model/FileManagerExtention.h"
#include "picture/BandPool.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

constexpr const char* kTempPrefix = "vc-video-converter-temp";

double seconds(int64_t ticks)
{
    return cx_ff_time_to_double(ticks);
}

// The drawing threads take one band each of a 1280 x 720 frame; more buys nothing there.
int drawThreads()
{
    const unsigned n = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(n / 2u, 1u, 4u));
}

} // namespace

VCVideoConverter::VCVideoConverter()
    : drawer_(CIContext::context(CIContext::Options{drawThreads()})),
      converters_(std::make_unique<picture::detail::BandPool>(kConvertThreads))
{
}

VCVideoConverter::~VCVideoConverter()
{
    // The order matters: the finish call that may be queued for the main thread is disarmed first,
    // then the status ends the encode loop, and the buffers are dropped only after the join, when
    // the encode thread no longer uses them.
    alive_->store(false);
    {
        std::lock_guard guard(commitMutex_);
        if (!committed_ && statusType_.load() != Finished)
            statusType_.store(Canceled);
    }
    wakeWaiters();
    joinEncodeThread();
    imagePool_.clearPool();
    frameQueue_.clear();
}

QString VCVideoConverter::errorMessage() const
{
    std::lock_guard guard(commitMutex_);
    return errorMessage_;
}

// Called before the encode thread starts. The length is the sum of the trimmed inputs in ticks:
// 300 and 500 give 800. The target's extension can ask for a stream that no input has: dvd for
// sound, dv for pictures.
void VCVideoConverter::computeContent()
{
    int64_t total = 0;
    bool audio = false, video = false;
    for (const auto& input : movies_) {
        if (!input)
            continue;
        total += input->trimDuration();
        audio = audio || input->hasAudio();
        video = video || input->hasVideo();
    }
    const QString ext = QFileInfo(path_).suffix().toLower();
    duration_.store(total);
    wantAudio_.store(audio || ext == QLatin1String("dvd"));
    wantVideo_.store(video || ext == QLatin1String("dv"));
}

void VCVideoConverter::startConvert()
{
    if (isExecuting()) {
        // On an encoder that is already executing, this is the way out of a pause: encodeInput
        // sleeps until the status is Running again.
        statusType_.store(Running);
        wakeWaiters();
        return;
    }
    // Held until the new handle is stored, because joinEncodeThread takes the handle under the
    // same lock.
    std::lock_guard guard(threadMutex_);
    if (thread_.joinable() || statusType_.load() != Ready)
        return; // an encoder runs once
    computeContent();
    statusType_.store(Running);
    thread_ = std::thread([this] { encodeThreadMain(); });
}

void VCVideoConverter::cancel()
{
    {
        // The lock decides the race with the final move in closeOutput: either the cancel comes
        // first and nothing is moved, or the file is in place and the cancel has no effect.
        std::lock_guard guard(commitMutex_);
        if (committed_ || statusType_.load() == Finished)
            return;
        statusType_.store(Canceled);
    }
    wakeWaiters();
}

void VCVideoConverter::pause()
{
    int64_t s = statusType_.load();
    // The exchange succeeds only if the status is still the one just read, so a cancel arriving in
    // between is not overwritten by the pause. The encode loop notices the new status on its next
    // pass.
    if (s == Ready || s == Running)
        statusType_.compare_exchange_strong(s, s + Paused);
    if (delegate_)
        delegate_->converterDidPaused(this);
}

void VCVideoConverter::resume()
{
    if (delegate_)
        delegate_->converterDidResume(this);
}

double VCVideoConverter::progress() const
{
    // Before the output is open nothing is done yet (not "no stream, so complete").
    if (!outputOpened_.load())
        return encodeOver_.load() ? 1.0 : 0.0;
    const double durationSeconds = seconds(duration_.load());
    // Sound is the measure when there is any. At 48000 samples a second and 10 seconds the whole
    // is 480000, so 120000 samples done give 0.25. Pictures are counted in the same way, in units
    // of 1/framerate second.
    if (hasAudio_.load()) {
        const auto whole = static_cast<int64_t>(audioRate_.load() * durationSeconds);
        return static_cast<double>(convert_frames_.load()) / static_cast<double>(std::max<int64_t>(whole, 1));
    }
    if (hasVideo_.load()) {
        const auto whole = static_cast<int64_t>(durationSeconds * movieOutputFormat_.framerate);
        return static_cast<double>(video_pts_.load()) / static_cast<double>(std::max<int64_t>(whole, 1));
    }
    return 1.0;
}

void VCVideoConverter::fail(const QString& message)
{
    {
        // The first message is kept, since later failures are often its consequences. It is stored
        // before failed_ is set, so whoever sees the flag finds the text. Callers must not hold
        // commitMutex_, stateMutex_ or turnMutex_, which are taken here and in wakeWaiters.
        std::lock_guard guard(commitMutex_);
        if (errorMessage_.isEmpty())
            errorMessage_ = message;
    }
    failed_.store(true);
    qCWarning(lcExport).noquote() << "Export failed:" << message;
    wakeWaiters();
}

void VCVideoConverter::wakeWaiters()
{
    imagePool_.wakeWaiters();
    frameQueue_.wakeWaiters();
    {
        // The empty lock closes a gap: a waiter that has just tested its condition but is not yet
        // asleep would otherwise miss the notification.
        std::lock_guard lock(stateMutex_);
    }
    stateChanged_.notify_all();
    {
        std::lock_guard lock(turnMutex_);
    }
    turnChanged_.notify_all();
}

void VCVideoConverter::waitUntilFinishedOrCanceled()
{
    // A cancel ends this wait at once, possibly while the encode thread is still closing its
    // output.
    std::unique_lock lock(stateMutex_);
    stateChanged_.wait(lock,
                       [this] { return isFinished() || isCanceled() || result_.load() != VCConvertResult::None; });
}

bool VCVideoConverter::waitForResult(std::chrono::milliseconds timeout)
{
    // False means that the time ran out. The result is set by finishOnMainThread, so blocking the
    // main thread here cannot bring it about.
    std::unique_lock lock(stateMutex_);
    return stateChanged_.wait_for(lock, timeout, [this] { return result_.load() != VCConvertResult::None; });
}

bool VCVideoConverter::stopDrawing() const
{
    // A pause is not among the reasons, so frames already asked for are still drawn and queued
    // while the encode loop sleeps.
    return statusType_.load() == Canceled || failed_.load() || encodeOver_.load();
}

void VCVideoConverter::encodeThreadMain()
{
    if (openOutput())
        encode();
    // Set before the output is closed, so that the drawing side stops waiting for buffers before
    // closeOutput empties the lists.
    encodeOver_.store(true);
    wakeWaiters(); // a drawing thread still waiting for a context gives up
    closeOutput();
    // The closure can run after this object is gone. It therefore looks at a token with its own
    // lifetime before it touches any member.
    std::weak_ptr<std::atomic<bool>> alive = alive_;
    performOnMainThread(
        [this, alive] {
            const auto token = alive.lock();
            if (token && token->load())
                finishOnMainThread();
        },
        false);
}

bool VCVideoConverter::openOutput()
{
    const QString base = FileManagerExtention::tempFilePath(QString::fromLatin1(kTempPrefix));
    if (base.isEmpty()) {
        fail(QStringLiteral("no scratch folder for the encoder"));
        return false;
    }
    const QString ext = QFileInfo(path_).suffix();
    // The scratch file takes the target's extension, in its original case: a target of film.mp4
    // gives the base name plus .mp4.
    tempPath_ = ext.isEmpty() ? base : base + QLatin1Char('.') + ext;

    auto output = std::make_unique<CXFFMovieFileOutput>();
    output->setPath(tempPath_);
    output->setMovieFormat(movieOutputFormat_);
    bool video = false, audio = false;
    // A stream is opened only if the format describes it and the content asks for it. One stream
    // is enough to go on; only when neither opens does the export fail.
    if (movieOutputFormat_.framerate > 0 && movieOutputFormat_.frameTime > 0 && wantVideo_.load())
        video = output->openVideo() && output->isVideoOpen();
    if (movieOutputFormat_.sample_rate > 0 && wantAudio_.load())
        audio = output->openAudio() && output->isAudioOpen();
    if (!video && !audio) {
        fail(QStringLiteral("no stream of the output %1 could be opened").arg(path_));
        return false;
    }
    if (!output->startOutput()) {
        QFile::remove(tempPath_);
        fail(QStringLiteral("the output %1 could not be started").arg(path_));
        return false;
    }
    audioInputFormat_ = output->audioInputFormat();
    if (audio)
        audioRate_.store(audioInputFormat_.sample_rate);
    if (video) {
        // All made before any is handed out: a drawing thread may take one at once.
        std::vector<CGContextRef> contexts;
        std::vector<CXVideoFrameRef> pictures;
        for (int i = 0; i < kDrawingContexts; ++i)
            contexts.push_back(output->createCGContext());
        for (int i = 0; i < kMaxPendingFrames; ++i)
            pictures.push_back(output->createVideoFrame());
        // A single missing buffer fails the export here, before the output is published, so
        // encode() never starts with a short set.
        const auto isNull = [](const auto& buffer) { return !buffer; };
        if (std::any_of(contexts.begin(), contexts.end(), isNull)
            || std::any_of(pictures.begin(), pictures.end(), isNull)) {
            output->stopOutput();
            QFile::remove(tempPath_);
            fail(QStringLiteral("no memory for the frame buffers of %1").arg(path_));
            return false;
        }
        for (const auto& context : contexts)
            imagePool_.appendFreeImageContext(context);
        for (const auto& picture : pictures)
            frameQueue_.appendFree(picture);
    }
    movieOutput_ = std::move(output);
    hasVideo_.store(video);
    hasAudio_.store(audio);
    // Stored last: progress() reads the stream flags only after it has seen this one.
    outputOpened_.store(true);
    return true;
}

void VCVideoConverter::encode()
{
    const bool audio = hasAudio_.load();
    const int channels = audio ? std::max(cx_get_channel_layout_nb_channels(audioInputFormat_.channel_layout), 1) : 1;
    // One chunk for all channels, reused for each input: 1024 frames of 2 channels would need 2048
    // floats.
    std::vector<float> buffer(static_cast<size_t>(kChunkFrames) * channels, 0.0f);
    currentMovieIndex_.store(0);
    for (const auto& input : movies_) {
        if (statusType_.load() == Canceled || failed_.load())
            break;
        // Counts from 1 while an input is being encoded, and null inputs count too.
        ++currentMovieIndex_;
        if (input && input->movie())
            encodeInput(*input, buffer, channels);
    }
    qCInfo(lcExport).noquote() << QStringLiteral("encoded %1 frames; %2 s spent waiting for pictures")
                                      .arg(movieOutput_->writtenVideoFrames())
                                      .arg(static_cast<double>(pictureWaitMicroseconds_.load()) / 1e6, 0, 'f', 2);
}

void VCVideoConverter::waitForFrame()
{
    const auto start = std::chrono::steady_clock::now();
    // Takes nothing: the caller's next pass picks the frame up. A cancel or failure also ends the
    // wait, and that pass then leaves the loop.
    frameQueue_.waitForBuffered([this] { return statusType_.load() == Canceled || failed_.load(); });
    const auto waited =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    pictureWaitMicroseconds_ += waited;
    qCDebug(lcExportWaits).noquote() << QStringLiteral("waited %1 ms for frame %2")
                                            .arg(static_cast<double>(waited) / 1000.0, 0, 'f', 1)
                                            .arg(movieOutput_ ? movieOutput_->writtenVideoFrames() : 0);
}

void VCVideoConverter::encodeInput(VCConverterInput& input, std::vector<float>& buffer, int channels)
{
    CXMovieDecoder* decoder = input.movie();
    input.updateMovieWatermarkImageIfNeeded();
    const bool audio = hasAudio_.load(), video = hasVideo_.load();
    // Without sound the sample counter still runs, at this nominal rate, because the loop below
    // paces the pictures against it.
    int64_t audioRate = 100;
    if (audio) {
        audioRate = audioInputFormat_.sample_rate;
        decoder->configOutputFormat(audioInputFormat_);
    }
    const int64_t frameScale = video ? movieOutputFormat_.framerate : 1;
    const int64_t frameStep = video ? movieOutputFormat_.frameTime : 1;
    const int64_t trimStart = input.trimStart(), trimDuration = input.trimDuration();
    // Fades and length are converted from ticks to samples, the unit in which chunkGain compares
    // them.
    const auto fadeIn = static_cast<int64_t>(seconds(input.fadeIn()) * audioRate);
    const auto fadeOut = static_cast<int64_t>(seconds(input.fadeOut()) * audioRate);
    const auto total = static_cast<int64_t>(seconds(trimDuration) * audioRate);
    const int64_t timeBase = cx_default_time_base();
    int64_t samplesDone = 0, frameUnits = 0;

    // The decoder is switched to export and moved to the start of the used range before the first
    // request. The flush comes last, after the new position is set.
    decoder->setDisableVideo(!video);
    decoder->setExportMovie(true);
    decoder->setCurrentTime(trimStart);
    decoder->flushOperation();

    int pending = 0;
    for (;;) {
        const int64_t status = statusType_.load();
        if (status == Canceled || failed_.load())
            break;
        if (status != Running) {
            // Paused: until resumed or cancelled.
            std::unique_lock lock(stateMutex_);
            stateChanged_.wait(lock, [this] {
                const int64_t now = statusType_.load();
                return now == Running || now == Canceled || failed_.load();
            });
            continue;
        }
        // Computed from the running total, so rounding does not add up. With a time base of 1000,
        // a framerate of 30000 and a frameTime of 1001, the third frame is at 2002 * 1000 / 30000
        // = 66 ticks.
        const int64_t videoTime = frameUnits * timeBase / frameScale;
        const auto audioTime = static_cast<int64_t>(static_cast<double>(samplesDone)
                                                    / static_cast<double>(std::max<int64_t>(total, 1))
                                                    * static_cast<double>(trimDuration));
        bool wroteFrame = false;
        // At most one finished frame is written on each pass. Its picture goes back to the free
        // list even when writing failed, and only then does the pending count drop.
        if (CXVideoFrameRef frame = frameQueue_.takeBuffered()) {
            if (!movieOutput_->writeVideoFrame(*frame))
                fail(QStringLiteral("a frame could not be encoded"));
            frameQueue_.appendFree(frame);
            --pending;
            wroteFrame = true;
            if (failed_.load())
                break;
        }
        // The input ends when both clocks are past its length. Frames still being drawn are
        // collected first, or they would be missing from the end and turn up during the next
        // input.
        if (std::min(videoTime, audioTime) > trimDuration) {
            if (pending > 0) {
                if (!wroteFrame)
                    waitForFrame();
                continue;
            }
            break;
        }
        // The picture lies beyond what the decoder can deliver yet, and pictures are already ahead
        // of sound. Pending frames are collected first; with none left, the sound branch below
        // runs and moves the sound clock on.
        const bool blocked = videoTime + trimStart > decoder->currentVideoMediaMaxTime() && videoTime > audioTime;
        if (blocked && pending > 0) {
            if (!wroteFrame)
                waitForFrame();
            continue;
        }
        // Pictures may lead the sound by up to one time base, that is one second. Beyond that,
        // sound gets its turn.
        if (!blocked && videoTime <= audioTime + timeBase) {
            bool advance = true;
            // Past the end, or without a picture stream, the clock moves on without a request, so
            // that the end test above can be reached.
            if (video && videoTime < trimDuration) {
                if (pending < kMaxPendingFrames) {
                    ++pending;
                    decoder->decodeImageAtTime(videoTime + trimStart, this, false);
                } else {
                    // The picture clock stands still when the limit is reached, so the same frame
                    // is asked for on a later pass instead of being skipped.
                    advance = false;
                    if (!wroteFrame)
                        waitForFrame();
                }
            }
            if (advance) {
                frameUnits += frameStep;
                video_pts_ += frameStep;
            }
        } else {
            // Past the end of the input no sound is read or written, but the counters below still
            // advance.
            if (audio && audioTime < trimDuration) {
                readMovie(decoder, buffer.data(), kChunkFrames, channels, samplesDone, total, fadeIn, fadeOut);
                if (!movieOutput_->writeAudioData(reinterpret_cast<const uint8_t*>(buffer.data()), kChunkFrames)) {
                    fail(QStringLiteral("a sound chunk could not be encoded"));
                    break;
                }
            }
            convert_frames_ += kChunkFrames;
            samplesDone += kChunkFrames;
        }
    }

    // Undoes the export settings on every way out of the loop, cancel and failure included, and
    // leaves the decoder at the start of its range.
    decoder->setDisableVideo(false);
    decoder->setExportMovie(false);
    decoder->setCurrentTime(trimStart);
    decoder->flushOperation();
}

void VCVideoConverter::closeOutput()
{
    // Stopped after a cancel or failure as well, but after a cancel an unwritten ending is not
    // reported as an error.
    if (movieOutput_ && !movieOutput_->stopOutput() && statusType_.load() != Canceled)
        fail(QStringLiteral("the end of the movie could not be written"));
    imagePool_.clearPool();
    frameQueue_.clear();
    const bool wrote = movieOutput_ != nullptr;
    // The output object is released before its file is moved.
    movieOutput_.reset();
    if (wrote && !tempPath_.isEmpty() && !path_.isEmpty() && statusType_.load() != Canceled && !failed_.load()) {
        // The output folder is the caller's: a missing one is a failure, never made here.
        QString error;
        // Staging is done without the lock, so a cancel is not held up by it. Only the final
        // commit needs commitMutex_.
        ExportFiles::StagedFile staged = ExportFiles::stageMove(tempPath_, path_, &error);
        bool moved = false;
        if (staged.isValid()) {
            std::lock_guard guard(commitMutex_);
            if (statusType_.load() != Canceled) {
                moved = ExportFiles::commitMove(staged, path_, &error);
                committed_ = moved;
            } else {
                // A cancel during staging is not a failure, so no message may reach fail() below.
                error.clear();
            }
        }
        if (!moved && !error.isEmpty())
            fail(error);
    }
    // Reached on success, failure and cancel alike, so that no scratch file stays behind.
    if (!tempPath_.isEmpty())
        FileManagerExtention::removeItemNoFollow(tempPath_);
}

void VCVideoConverter::joinEncodeThread()
{
    std::thread encoder;
    {
        // The encode may end before the starting thread has stored its handle.
        std::lock_guard guard(threadMutex_);
        // Moved out under the lock and joined outside it. A second call finds an empty handle and
        // returns at once.
        encoder = std::move(thread_);
    }
    if (encoder.joinable())
        encoder.join();
}

void VCVideoConverter::finishOnMainThread()
{
    joinEncodeThread();
    {
        // The order of the tests sets the rank: a file in place is a success whatever else
        // happened, and a failure outranks a cancel. An encode that ended without a file and
        // without either flag counts as failed.
        std::lock_guard guard(commitMutex_);
        int64_t running = Running;
        statusType_.compare_exchange_strong(running, Finished);
        if (committed_)
            result_.store(VCConvertResult::Succeeded);
        else if (failed_.load())
            result_.store(VCConvertResult::Failed);
        else if (statusType_.load() == Canceled)
            result_.store(VCConvertResult::Cancelled);
        else
            result_.store(VCConvertResult::Failed);
        if (committed_)
            statusType_.store(Finished);
    }
    wakeWaiters();
    // Called last, with result and status settled, and nothing of this object is touched
    // afterwards.
    if (delegate_)
        delegate_->converterDidFinished(this);
}

void VCVideoConverter::movieMediaEffectImage(CXMovieDecoder* movie, const CIImage& picture)
{
    (void)movie;
    // The drawing is finished when this returns, so the picture can be captured by reference.
    fillImageBufferWithBlock([this, &picture](QImage& context) { drawImage(picture, context); });
}

// Takes a picture first and then a context, and returns the filled picture or null. On each
// failing path whatever was taken goes back to its free list, otherwise the lists would slowly run
// dry.
CXVideoFrameRef VCVideoConverter::drawFrame(const std::function<void(QImage& context)>& block)
{
    const auto stop = [this] { return stopDrawing(); };
    // A request is made only while a picture of the queue is free, so this wait is short.
    CXVideoFrameRef frame = frameQueue_.waitForFree(stop);
    if (!frame)
        return nullptr;
    CGContextRef context = imagePool_.waitForFreeImageContext(stop);
    if (!context || stopDrawing()) {
        // The context may be null here; appending null does nothing.
        imagePool_.appendFreeImageContext(context);
        frameQueue_.appendFree(frame);
        return nullptr;
    }
    if (block)
        block(*context);
    // Converted here, beside the encoder: the queue then holds finished pictures.
    const bool converted = frame->convertFrom(*context, converters_.get());
    // Returned right after the conversion, so a few contexts can serve a longer queue of pictures.
    imagePool_.appendFreeImageContext(context);
    if (!converted) {
        frameQueue_.appendFree(frame);
        fail(QStringLiteral("a frame could not be converted for the encoder"));
        return nullptr;
    }
    return frame;
}

// Queues in the order in which the drawings finish; callers that draw on several threads use
// fillImageBufferInTurn.
void VCVideoConverter::fillImageBufferWithBlock(const std::function<void(QImage& context)>& block)
{
    if (CXVideoFrameRef frame = drawFrame(block))
        frameQueue_.appendBuffered(frame);
}

void VCVideoConverter::fillImageBufferInTurn(int64_t turn, const std::function<void(QImage& context)>& block)
{
    // Drawn before turnMutex_ is taken, so that several threads can draw at once, and because
    // drawFrame may call fail(), which takes that lock.
    CXVideoFrameRef frame = drawFrame(block);
    {
        // Even a frame that was not drawn passes its turn: the later ones would wait for it.
        std::unique_lock lock(turnMutex_);
        turnChanged_.wait(lock, [&] { return queuedTurn_ == turn || stopDrawing(); });
        // If turn 5 is drawn before turn 4, its thread sleeps until queuedTurn_ is 5. After a
        // stop, a frame whose turn has not come goes back unused.
        if (queuedTurn_ == turn) {
            if (frame && !stopDrawing())
                frameQueue_.appendBuffered(frame);
            else
                frameQueue_.appendFree(frame);
            ++queuedTurn_;
        } else {
            frameQueue_.appendFree(frame);
        }
    }
    // All are woken, since only one particular waiter holds the next turn.
    turnChanged_.notify_all();
}

void VCVideoConverter::drawImage(const CIImage& picture, QImage& context) const
{
    // Contexts are reused, so the frame drawn before would show through without this.
    context.fill(Qt::black);
    if (picture.isNull() || picture.extent().width < 1 || picture.extent().isEmpty() || picture.extent().isInfinite())
        return; // black, as a 10 x 10 black picture stretched over the frame would be
    // The whole extent is mapped to the whole context, and proportions are not kept: 640 x 480
    // fills 1280 x 720.
    drawer_->drawImage(picture, context, CIRect(0, 0, context.width(), context.height()), picture.extent());
}

float VCVideoConverter::chunkGain(int64_t hasRead, int64_t total, int64_t fadeIn, int64_t fadeOut)
{
    float gain = 1.0f;
    // With 1000 samples in total and a fade-out of 200, a chunk starting at 900 gets (1000 - 900)
    // / 200 = 0.5.
    if (hasRead + fadeOut > total)
        gain = static_cast<float>(total - hasRead) / static_cast<float>(std::max<int64_t>(fadeOut, 1));
    // A fade-in replaces the fade-out where the two overlap: 100 samples into a fade of 400 gives
    // 0.25.
    if (fadeIn > hasRead)
        gain = static_cast<float>(hasRead) / static_cast<float>(std::max<int64_t>(fadeIn, 1));
    // Past the total the fade-out value turns negative, which would invert the sound.
    return std::max(gain, 0.0f);
}

bool VCVideoConverter::readMovie(CXMovieDecoder* movie, float* sample, int frame, int channels, int64_t hasRead,
                                 int64_t total, int64_t fadeIn, int64_t fadeOut)
{
    const size_t count = static_cast<size_t>(frame) * static_cast<size_t>(std::max(channels, 1));
    if (!movie || !movie->readSample(reinterpret_cast<uint8_t*>(sample), frame)) {
        // Silence, never what the buffer held from the chunk before.
        std::memset(sample, 0, count * sizeof(float));
        return false;
    }
    // One gain holds for the whole chunk, taken at its first sample, so a fade moves in steps of a
    // chunk. From 0.99 up the samples are left as they are.
    const float gain = chunkGain(hasRead, total, fadeIn, fadeOut);
    if (gain < 0.99f) {
        for (size_t i = 0; i < count; ++i)
            sample[i] *= gain;
    }
    return true;
}
