#pragma once
// The encoder: writes one movie file from a list of inputs, one after another, on a thread of its
// own. Audio goes in chunks of 1024 sample frames interleaved with the pictures so that video
// leads audio by at most one second. Pictures are drawn into a few contexts of the image pool
// and converted there, on the drawing side, into a queue of finished pictures that the encode
// thread only hands on; at most kMaxPendingFrames requests are pending, one per picture of that
// queue, so the drawing side can work far enough ahead that the encoder does not wait for it.
// The file is written to a scratch file and moved to the output path only after an encode that
// was neither cancelled nor failed, and never over an existing file.
#include "corvix/CXFFMovieFileOutput.h"
#include "corvix/CXFormat.h"
#include "corvix/CXMovieDecoder.h"
#include "export/VCConverterInput.h"
#include "export/VCImagePool.h"
#include "picture/CIContext.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class VCVideoConverter;
namespace picture::detail {
class BandPool;
}

class VCVideoConverterDelegate {
public:
    virtual ~VCVideoConverterDelegate() = default;
    virtual void converterDidFinished(VCVideoConverter* converter) { (void)converter; }
    virtual void converterDidPaused(VCVideoConverter* converter) { (void)converter; }
    virtual void converterDidResume(VCVideoConverter* converter) { (void)converter; }
};

// How an encode ended, for callers that must tell a failure from a cancel.
enum class VCConvertResult { None, Succeeded, Failed, Cancelled };

class VCVideoConverter : public CXFFMovieProvider {
public:
    static constexpr int kChunkFrames = 1024;
    // A converted 1280 x 720 picture is 1.4 MB; a context 3.7 MB. While x264's threads hold every
    // core the drawing threads fall behind and the queue drains over some 40 frames, then refills
    // at once when the encoder waits: 16 pictures left it waiting for 4-6 % of an export, 32 for
    // 2-3 %, for 22 MB more.
    static constexpr int kMaxPendingFrames = 32;
    static constexpr int kDrawingContexts = 2;
    static constexpr int kConvertThreads = 3;

    enum Status : int64_t { Ready = 1, Paused = 2, Running = 4, Canceled = 8, Finished = 16 };

    VCVideoConverter();
    // Cancels a running encode and waits for its thread; the delegate is then not told.
    ~VCVideoConverter() override;
    VCVideoConverter(const VCVideoConverter&) = delete;
    VCVideoConverter& operator=(const VCVideoConverter&) = delete;

    void setDelegate(VCVideoConverterDelegate* delegate) { delegate_ = delegate; }
    VCVideoConverterDelegate* delegate() const { return delegate_; }
    void setPath(const QString& path) { path_ = path; }
    QString path() const { return path_; }
    void setMovieOutputFormat(const CXFFMovieFileOutputFormat& format) { movieOutputFormat_ = format; }
    CXFFMovieFileOutputFormat movieOutputFormat() const { return movieOutputFormat_; }
    void setMovies(std::vector<std::shared_ptr<VCConverterInput>> movies) { movies_ = std::move(movies); }
    const std::vector<std::shared_ptr<VCConverterInput>>& movies() const { return movies_; }

    // Returns at once. A second call only clears a pause.
    void startConvert();
    // Unless finished (or the file already moved into place): the encode stops at its next turn.
    void cancel();
    void pause();
    void resume();

    double progress() const;
    int64_t statusType() const { return statusType_.load(); }
    bool isReady() const { return (statusType_.load() & Ready) != 0; }
    bool isPaused() const { return (statusType_.load() & Paused) != 0; }
    bool isRunning() const { return statusType_.load() == Running; }
    bool isExecuting() const { return (statusType_.load() & Running) != 0; }
    bool isCanceled() const { return statusType_.load() == Canceled; }
    bool isFinished() const { return statusType_.load() == Finished; }
    bool isEncodingInSingleThread() const { return true; }
    void destroyImageContextPool() {}

    // Known once the finish step has run on the main thread.
    VCConvertResult result() const { return result_.load(); }
    // From another thread than the main one: waits until the encode is finished or cancelled.
    void waitUntilFinishedOrCanceled();
    // Waits until the result is known; false when the time ran out first.
    bool waitForResult(std::chrono::milliseconds timeout);
    // Why the encode failed; empty otherwise.
    QString errorMessage() const;

    int64_t duration() const { return duration_.load(); }
    int64_t convertFrames() const { return convert_frames_.load(); }
    int64_t videoPts() const { return video_pts_.load(); }
    bool hasAudio() const { return hasAudio_.load(); }
    bool hasVideo() const { return hasVideo_.load(); }
    int64_t currentMovieIndex() const { return currentMovieIndex_.load(); }
    double pictureWaitSeconds() const { return static_cast<double>(pictureWaitMicroseconds_.load()) / 1e6; }
    VCImagePool& imagePool() { return imagePool_; }
    VCFrameQueue& frameQueue() { return frameQueue_; }

    // CXFFMovieProvider: pictures of decoders and of sources that draw their own frames.
    void movieMediaEffectImage(CXMovieDecoder* movie, const CIImage& picture) override;
    // Waits for a free context, draws into it and queues it for writing; returns without drawing
    // when the encode is cancelled or over.
    void fillImageBufferWithBlock(const std::function<void(QImage& context)>& block) override;
    // Turns count up from 0 over the whole encode; call on the thread that requests the frames.
    int64_t reserveFrameTurn() override { return nextTurn_++; }
    // Draws and converts beside other turns; the frame joins the queue once the turns before it have.
    void fillImageBufferInTurn(int64_t turn, const std::function<void(QImage& context)>& block) override;
    // The picture stretched over the whole context on black; no picture (or one narrower than a
    // pixel) gives a black frame.
    void drawImage(const CIImage& picture, QImage& context) const;

    // The gain of a chunk whose first sample frame is `hasRead` of `total`: the fade-out, then
    // the fade-in where it applies (it wins), never below 0.
    static float chunkGain(int64_t hasRead, int64_t total, int64_t fadeIn, int64_t fadeOut);
    // Reads one chunk of interleaved float samples and applies its gain. A failed read leaves
    // silence in the buffer and answers false.
    static bool readMovie(CXMovieDecoder* movie, float* sample, int frame, int channels, int64_t hasRead, int64_t total,
                          int64_t fadeIn, int64_t fadeOut);

private:
    void computeContent();
    void encodeThreadMain();
    bool openOutput();
    void encode();
    void encodeInput(VCConverterInput& input, std::vector<float>& buffer, int channels);
    void closeOutput();
    void finishOnMainThread();
    void joinEncodeThread();
    void fail(const QString& message);
    bool stopDrawing() const;
    // Until a frame is queued for writing or the encode stops; the time counts as waiting.
    void waitForFrame();
    // After a change of status, failure or end that a waiting thread must see.
    void wakeWaiters();
    // Draws and converts one frame; null when the encode stopped or the conversion failed.
    CXVideoFrameRef drawFrame(const std::function<void(QImage& context)>& block);

    VCVideoConverterDelegate* delegate_ = nullptr;
    QString path_;
    QString tempPath_;
    CXFFMovieFileOutputFormat movieOutputFormat_{};
    std::vector<std::shared_ptr<VCConverterInput>> movies_;
    std::unique_ptr<CXFFMovieFileOutput> movieOutput_;
    CXFFAudioFormat audioInputFormat_{};
    VCImagePool imagePool_;
    VCFrameQueue frameQueue_;
    std::unique_ptr<CIContext> drawer_;
    std::unique_ptr<picture::detail::BandPool> converters_;

    std::atomic<int64_t> statusType_{Ready};
    std::atomic<int64_t> duration_{1};
    std::atomic<int64_t> convert_frames_{0};
    std::atomic<int64_t> video_pts_{0};
    std::atomic<bool> hasAudio_{false};
    std::atomic<bool> hasVideo_{false};
    std::atomic<bool> wantAudio_{false};
    std::atomic<bool> wantVideo_{false};
    std::atomic<int32_t> audioRate_{0};
    std::atomic<int64_t> currentMovieIndex_{0};
    std::atomic<bool> failed_{false};
    std::atomic<bool> encodeOver_{false};
    std::atomic<bool> outputOpened_{false};
    // Time the encode thread waited for the drawing side (a starved encoder shows here).
    std::atomic<int64_t> pictureWaitMicroseconds_{0};
    std::atomic<VCConvertResult> result_{VCConvertResult::None};

    // The next turn to hand out, and the next to join the frame queue.
    std::atomic<int64_t> nextTurn_{0};
    std::mutex turnMutex_;
    std::condition_variable turnChanged_;
    int64_t queuedTurn_ = 0;

    // Makes the final move and a cancel exclusive of each other.
    mutable std::mutex commitMutex_;
    bool committed_ = false;
    QString errorMessage_;

    // Paused encodes and waiters on the end sleep on this condition.
    std::mutex stateMutex_;
    std::condition_variable stateChanged_;

    // The encode thread: its handle is stored by the thread that starts the encode, after the
    // thread runs, and taken by the main thread once it ends; threadMutex_ orders the two.
    std::mutex threadMutex_;
    std::thread thread_;
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};
