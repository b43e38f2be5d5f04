/*
 * Runs an export in two stages: a thread of its own mixes the sound, then a step posted to the
 * main thread joins that thread and starts the encoder. Early failures, cancels and the encoder's
 * own end all meet in converterDidFinished, which settles the result, drops the joiner and the
 * encoder and removes the scratch files. The joiner, the encoder and the messages each sit behind
 * a mutex, because the mix thread, the main thread and callers polling progress share them. A
 * cancel sets isCancel_ before it reaches for the workers, so that a joiner created later still
 * learns of it.
 */
#include "export/TimelineConverter.h"

#include "corvix/CXFFMovieFileOutput.h"
#include "export/ExportFiles.h"
#include "foundation/Bundle.h"
#include "foundation/MainThread.h"
#include "export/ExportLog.h"
#include "model/FileManagerExtention.h"
#include "model/VCMovie.h"
#include "tamsel/VideoJoiner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <chrono>

namespace {

// Empty when there is no scratch path, so callers test the result before they write; the suffix is
// not added to an empty base, which would otherwise look like a usable relative name.
QString audioTempPath()
{
    const QString base = FileManagerExtention::tempFilePath(QString::fromLatin1(TimelineConverter::kAudioTempPrefix));
    return base.isEmpty() ? QString() : base + QStringLiteral(".m4a");
}

// lstat looks at the link itself, so a symbolic link whose target is gone still counts as an
// existing entry; a test that follows links would report the path as free.
bool existsNoFollow(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

TimelineConverter::TimelineConverter()
{
    // startConverterMusic clears the converter's own flag, so a cancel that falls between two
    // pieces would be lost without this check. Capturing this is fine because the converter is a
    // member and neither class can be copied.
    musicConverter_.setCancelCheck([this] { return isCancel_.load(); });
    // The pieces and the mix are scratch files the movie's encoder reads again: kept lossless,
    // the sound is encoded once, and the mix costs little next to the pictures.
    CXFFMovieFileOutputFormat pieces = musicConverter_.movieFormat();
    pieces.audio_codec = cx_get_codec_id_by_name("alac");
    // movieFormat() returns a copy, so the changed codec takes effect only once it is set back.
    musicConverter_.setMovieFormat(pieces);
}

// The order matters. alive_ goes false first, so that a step already posted to the main thread
// returns without touching this object; the cancel then lets the mix thread end soon enough to be
// joined. The encoder is taken out under the lock but released outside it, with its delegate
// cleared so that it no longer calls back here. Scratch files are removed here only if an export
// was still under way.
TimelineConverter::~TimelineConverter()
{
    alive_->store(false);
    cancel();
    if (mixThread_.joinable())
        mixThread_.join();
    std::shared_ptr<VCVideoConverter> encoder;
    {
        std::lock_guard guard(encoderMutex_);
        encoder.swap(videoConverter_);
    }
    if (encoder) {
        encoder->setDelegate(nullptr);
        encoder.reset();
    }
    if (joinerHeld_.load())
        clearTempResource();
}

QString TimelineConverter::errorMessage() const
{
    std::lock_guard guard(errorMutex_);
    return errorMessage_;
}

// The first message wins: a later failure is often a consequence of the first one and must not
// hide it. exportToFile empties the message for the next run.
void TimelineConverter::setError(const QString& message)
{
    std::lock_guard guard(errorMutex_);
    if (errorMessage_.isEmpty())
        errorMessage_ = message;
}

// Hands out a shared pointer, so the encoder stays alive for the caller even if
// converterDidFinished drops the member meanwhile.
std::shared_ptr<VCVideoConverter> TimelineConverter::videoConverter() const
{
    std::lock_guard guard(encoderMutex_);
    return videoConverter_;
}

// The pointer is borrowed and ends with the next setJoiner. flatten replaces the joiner, so code
// that runs after it has to ask again.
VideoJoiner* TimelineConverter::audioJoiner() const
{
    std::lock_guard guard(joinerMutex_);
    return audioJoiner_.get();
}

// The old joiner is moved to a local declared outside the locked block, so it is destroyed after
// joinerMutex_ is released. Passing null only drops the current joiner.
void TimelineConverter::setJoiner(std::unique_ptr<VideoJoiner> joiner)
{
    std::unique_ptr<VideoJoiner> old;
    {
        std::lock_guard guard(joinerMutex_);
        old = std::move(audioJoiner_);
        audioJoiner_ = std::move(joiner);
        if (audioJoiner_)
            audioJoiner_->setSoundCodec(tamsel::SoundCodec::Alac);
        // cancel() sets isCancel_ before it takes this mutex. If it gets the lock first, the flag
        // is already seen here; if this method gets it first, cancel() finds the new joiner.
        // Either way the joiner is cancelled.
        if (audioJoiner_ && isCancel_.load())
            audioJoiner_->cancel();
    }
}

QString TimelineConverter::fillerPath()
{
    return Bundle::pathForResource(QStringLiteral("black_fill_movie_start"), QStringLiteral("mov"));
}

void TimelineConverter::exportToFile(const QString& path)
{
    // The thread test counts as well as the held flags: assigning to mixThread_ while it is still
    // joinable would terminate the program.
    if (!isConvertFinished() || mixThread_.joinable())
        return;
    isCancel_.store(false);
    allAudioTime_.store(0);
    convertedAudioTime_.store(0);
    convertingAudioTime_.store(0);
    videoGenerateProgress_.store(0);
    pictureWaitSeconds_.store(0);
    result_.store(VCConvertResult::None);
    {
        std::lock_guard guard(errorMutex_);
        errorMessage_.clear();
    }
    outputPath_ = path;

    auto movie = std::make_shared<TimelineOutputMovie>(videoDuration(), this);
    movie->setFrameTap(frameTap_);
    auto encoder = std::make_shared<VCVideoConverter>();
    encoder->setDelegate(this);
    encoder->setPath(path);
    encoder->setMovieOutputFormat(format_);
    {
        std::lock_guard guard(encoderMutex_);
        videoConverter_ = encoder;
    }
    // Both held flags are raised before the path is checked, so a rejected path takes the same way
    // out as a finished export: finishWithoutEncoding runs before this method returns, and the
    // flags drop again.
    encoderHeld_.store(true);

    const QString base = FileManagerExtention::tempFilePath(QString::fromLatin1(kTempPrefix));
    setJoiner(VideoJoiner::create());
    joinerHeld_.store(true);
    hasAudio_.store(true);
    hasVideo_.store(true);

    // An existing file at the path is never taken for the result, nor replaced.
    if (path.isEmpty() || existsNoFollow(path)) {
        finishWithoutEncoding(VCConvertResult::Failed, path.isEmpty()
                                                           ? QStringLiteral("no output path")
                                                           : QStringLiteral("a file is already at %1").arg(path));
        return;
    }
    if (!CXFFMovieFileOutput::writesContainerOf(path)) {
        finishWithoutEncoding(VCConvertResult::Failed,
                              QStringLiteral("The output name %1 has no known movie file extension (such as .mov)")
                                  .arg(QFileInfo(path).fileName()));
        return;
    }
    // A folder that cannot take the result is found before anything is rendered.
    QString folderError;
    if (!ExportFiles::checkWritableFolder(QFileInfo(path).absolutePath(), &folderError)) {
        finishWithoutEncoding(VCConvertResult::Failed, folderError);
        return;
    }
    if (base.isEmpty()) {
        finishWithoutEncoding(VCConvertResult::Failed, QStringLiteral("no scratch folder for the export"));
        return;
    }
    mixThread_ = std::thread(
        [this, movie, soundPath = base + QStringLiteral(".mov")] { mixAndStart(movie, soundPath); });
}

// Runs on mixThread_. It touches the encoder only through the step it posts, so the encoder is
// started, or the export ended, on the main thread.
void TimelineConverter::mixAndStart(std::shared_ptr<TimelineOutputMovie> movie, QString soundPath)
{
    const auto mixStart = std::chrono::steady_clock::now();
    const bool mixed = extractAudioFromTimeline(soundPath);
    qCInfo(lcExport).noquote()
        << QStringLiteral("sound mixed in %1 s")
               .arg(std::chrono::duration<double>(std::chrono::steady_clock::now() - mixStart).count(), 0, 'f', 2);
    // Without sound to mix (no piece made it in) a movie without sound is the right result;
    // with sound, a failed mix (a full scratch disk) fails the export instead of muting it.
    QString mixFailure;
    // Three outcomes: readable sound is attached to the movie; pieces that were mixed, or a
    // recorded error, without readable sound fail the export; neither of them gives a movie
    // without sound. After a cancel none of this matters, and the posted step ends the export.
    if (!isCancel_.load()) {
        auto sound = mixed ? VCMovie::movieWithPath(soundPath) : nullptr;
        if (sound && sound->hasAudio()) {
            sound->setTrimStart(0);
            movie->setAudio(sound);
        } else if (piecesMixed_.load() > 0 || !mixError().isEmpty()) {
            mixFailure = mixError();
            if (mixFailure.isEmpty())
                mixFailure = QStringLiteral("The mixed sound could not be read back from %1").arg(soundPath);
        } else {
            qCWarning(lcExport).noquote() << "There is no sound to mix; the movie is made without sound";
        }
    }
    std::weak_ptr<std::atomic<bool>> alive = alive_;
    // The posted step joins the thread that posts it, so the post must not wait for the step to
    // run: each side would then wait for the other. The token is tested before any member is used.
    performOnMainThread(
        [this, alive, movie, mixFailure] {
            const auto token = alive.lock();
            if (!token || !token->load())
                return;
            if (mixThread_.joinable())
                mixThread_.join();
            // Tested again here, because a cancel may have come between the end of the mix and
            // this step.
            if (isCancel_.load())
                finishWithoutEncoding(VCConvertResult::Cancelled, {});
            else if (!mixFailure.isEmpty())
                finishWithoutEncoding(VCConvertResult::Failed, mixFailure);
            else
                startEncoder(movie);
        },
        false);
}

void TimelineConverter::startEncoder(const std::shared_ptr<TimelineOutputMovie>& movie)
{
    // No encoder means that the export has already been ended and cleaned up, so nothing is
    // started.
    const auto encoder = videoConverter();
    if (!encoder)
        return;
    encoder->setMovies({movie});
    encoder->startConvert();
}

// Ends an export whose encoder was never started. The result is stored before the call because
// converterDidFinished keeps it as long as the encoder's own result is None. A cancel passes an
// empty message, so no error is recorded or logged.
void TimelineConverter::finishWithoutEncoding(VCConvertResult result, const QString& message)
{
    if (!message.isEmpty()) {
        setError(message);
        qCWarning(lcExport).noquote() << "Export failed:" << message;
    }
    result_.store(result);
    const auto encoder = videoConverter();
    converterDidFinished(encoder.get());
}

void TimelineConverter::converterDidFinished(VCVideoConverter* converter)
{
    std::shared_ptr<VCVideoConverter> encoder;
    {
        std::lock_guard guard(encoderMutex_);
        encoder.swap(videoConverter_);
    }
    if (converter)
        pictureWaitSeconds_.store(converter->pictureWaitSeconds());
    // The encoder's result counts only if it is the one this export held and it has one. Otherwise
    // a result stored earlier stands, and if there is none either, the cancel flag decides between
    // Cancelled and Failed.
    if (converter && encoder.get() == converter && converter->result() != VCConvertResult::None) {
        result_.store(converter->result());
        if (converter->result() == VCConvertResult::Failed)
            setError(converter->errorMessage());
    } else if (result_.load() == VCConvertResult::None) {
        result_.store(isCancel_.load() ? VCConvertResult::Cancelled : VCConvertResult::Failed);
    }
    if (frameTap_)
        frameTap_->close();
    setJoiner(nullptr);
    clearTempResource();
    // The held flags drop last: once isConvertFinished() turns true, the result is settled and the
    // scratch files have been dealt with, and a new export cannot start in the middle of the
    // cleanup.
    joinerHeld_.store(false);
    encoderHeld_.store(false);
    if (encoder) {
        // Called from inside the encoder's own finish step: release it on a later turn.
        encoder->setDelegate(nullptr);
        performOnMainThread([encoder] {}, false);
    }
}

void TimelineConverter::clearTempResource()
{
    FileManagerExtention::removeTempFile(QString::fromLatin1(kAudioTempPrefix));
    FileManagerExtention::removeTempFile(QString::fromLatin1(kTempPrefix));
    // The encoder removes its own scratch file; its folder goes once empty.
    const QString encoderFolder = FileManagerExtention::tempFileDirectory(QStringLiteral("vc-video-converter-temp"));
    if (!encoderFolder.isEmpty())
        QDir().rmdir(encoderFolder);
}

void TimelineConverter::cancel()
{
    // The flag comes first, so work that starts while the calls below are being made finds it set.
    isCancel_.store(true);
    if (frameTap_)
        frameTap_->close();
    musicConverter_.cancel();
    {
        std::lock_guard guard(joinerMutex_);
        if (audioJoiner_)
            audioJoiner_->cancel();
    }
    if (const auto encoder = videoConverter())
        encoder->cancel();
}

// Weighs pieces by their length. With pieces of 30 s and 10 s, the first done and the second half
// converted, this is (30 + 10 * 0.5) / 40 = 0.875. The floor of 0.1 avoids a division by zero when
// there are no pieces.
double TimelineConverter::audioProgress() const
{
    return (convertedAudioTime_.load() + convertingAudioTime_.load() * musicConverter_.progress())
           / std::max(allAudioTime_.load(), 0.1);
}

// The weights add up to 0.99, so 1.0 is kept for the moment when the cleanup is done too. With the
// mix finished and the encoder half way, this gives 0.445 + 0.1 = 0.545. Before the first export
// it also reads 1.0.
double TimelineConverter::progress() const
{
    if (isConvertFinished())
        return 1.0;
    const auto encoder = videoConverter();
    const double video = encoder ? encoder->progress() : 0.0;
    return 0.89 * video + 0.1 * audioProgress();
}

double TimelineConverter::videoDuration()
{
    return delegate_ ? delegate_->videoDuration() : 0.0;
}

CIImage TimelineConverter::getVideoImageAtTime(double seconds)
{
    return delegate_ ? delegate_->getVideoImageAtTime(seconds) : CIImage();
}

std::vector<std::shared_ptr<TimelineOutputMusicItem>> TimelineConverter::getMusicItemArrays()
{
    return delegate_ ? delegate_->getMusicItemArrays() : std::vector<std::shared_ptr<TimelineOutputMusicItem>>{};
}

void TimelineConverter::addAudio(const QString& path, VideoJoiner& joiner, double start)
{
    joiner.join(path, 0, QTMakeTimeRange(QTZeroTime, QTZeroTime), QTMakeTimeWithTimeInterval(start));
}

void TimelineConverter::addMovie(const QString& path, VideoJoiner& joiner, double start)
{
    addAudio(path, joiner, start);
}

// Exports all that has been joined so far to one file, converts that file to a fresh piece and
// makes it the only entry of a new joiner. It is laid at 0 because the starts of the earlier
// pieces are already part of its sound. The joiner is replaced only at the end, so a failure
// leaves the old one in place.
bool TimelineConverter::flatten(const QString& piecePath)
{
    VideoJoiner* joiner = audioJoiner();
    const QString mixed = audioTempPath();
    if (!joiner || mixed.isEmpty())
        return false;
    const QString filler = fillerPath();
    if (!filler.isEmpty())
        addMovie(filler, *joiner, 0);
    joiner->setPath(mixed);
    if (!joiner->exportMovie())
        return false;
    auto movie = VCMovie::movieWithPath(mixed);
    if (!movie || !movie->hasAudio())
        return false;
    const auto seconds = static_cast<float>(cx_ff_time_to_double(movie->movie()->duration()));
    // A fresh file beside the piece: nothing is written into a file in place.
    const QString flat = piecePath.isEmpty() ? audioTempPath() : piecePath;
    if (!musicConverter_.startConverterMusic(movie->movie(), 0, seconds, 0, 0, flat))
        return false;
    auto fresh = VideoJoiner::create();
    addAudio(flat, *fresh, 0);
    setJoiner(std::move(fresh));
    return true;
}

QString TimelineConverter::mixError() const
{
    std::lock_guard guard(errorMutex_);
    return mixError_;
}

void TimelineConverter::setMixError(const QString& message)
{
    qCWarning(lcExport).noquote() << message;
    std::lock_guard guard(errorMutex_);
    if (mixError_.isEmpty())
        mixError_ = message;
}

bool TimelineConverter::extractAudioFromTimeline(const QString& outputPath)
{
    piecesMixed_.store(0);
    {
        std::lock_guard guard(errorMutex_);
        mixError_.clear();
    }
    setJoiner(VideoJoiner::create());
    const auto items = getMusicItemArrays();
    double all = 0;
    // Null items are left out of the sum just as the loop below passes over them; pieces that fail
    // to open are counted in both, so the progress still reaches its end.
    for (const auto& item : items)
        if (item)
            all += item->mediaDuration();
    allAudioTime_.store(all);
    convertedAudioTime_.store(0);
    qCInfo(lcExport).noquote() << QStringLiteral("count %1").arg(static_cast<long>(items.size()));

    for (const auto& item : items) {
        if (isCancel_.load())
            break;
        if (!item)
            continue;
        convertingAudioTime_.store(item->mediaDuration());
        auto movie = VCMovie::movieWithPath(item->path());
        const QString piecePath = audioTempPath();
        if (!movie || !movie->hasAudio() || piecePath.isEmpty()) {
            qCWarning(lcExport).noquote() << "Skipping the audio piece" << item->path() << ": it cannot be opened";
        } else {
            CXFFMovie* decoder = movie->movie();
            // startConverterMusic has no volume parameter: the piece's volume has to be on the
            // decoder before the call, and it is put back to 1 afterwards whether or not the
            // conversion worked.
            decoder->setVolume(item->volume());
            decoder->setPlayVolume(1.0f);
            const bool converted = musicConverter_.startConverterMusic(
                decoder, static_cast<float>(item->mediaStart()),
                static_cast<float>(item->mediaStart() + item->mediaDuration()), static_cast<float>(item->fadeIn()),
                static_cast<float>(item->fadeOut()), piecePath);
            decoder->setVolume(1.0f);
            if (converted) {
                if (VideoJoiner* joiner = audioJoiner()) {
                    addAudio(piecePath, *joiner, item->start());
                    // Counted only once the piece is joined, since this number decides whether a
                    // later failure fails the export or just leaves the movie without sound.
                    ++piecesMixed_;
                }
            } else if (!isCancel_.load()) {
                // The piece opened: what failed is writing its scratch copy.
                setMixError(QStringLiteral("The sound of %1 could not be converted for the mix").arg(item->path()));
                break;
            }
        }
        convertedAudioTime_.store(convertedAudioTime_.load() + convertingAudioTime_.load());
        // At zero before flatten, whose own conversion runs the converter's progress from 0 again;
        // multiplied by zero, it does not move audioProgress().
        convertingAudioTime_.store(0);
        VideoJoiner* joiner = audioJoiner();
        // The limit is 20, so the 21st track triggers the flattening, after which the count starts
        // again from the one flattened file.
        if (!isCancel_.load() && joiner && joiner->tracks().size() > kMaxJoinedFiles) {
            if (!flatten(audioTempPath()) && !isCancel_.load()) {
                setMixError(QStringLiteral("The audio mix could not be flattened"));
                break;
            }
        }
    }
    allAudioTime_.store(1);
    convertedAudioTime_.store(1);
    if (isCancel_.load() || !mixError().isEmpty())
        return false;
    // Asked for again because flatten may have replaced the joiner during the loop.
    VideoJoiner* joiner = audioJoiner();
    if (!joiner)
        return false;
    const QString filler = fillerPath();
    if (filler.isEmpty())
        qCWarning(lcExport).noquote() << "The filler black_fill_movie_start is missing";
    else
        addMovie(filler, *joiner, 0);
    joiner->setPath(outputPath);
    if (!joiner->exportMovie()) {
        // With pieces in the mix this is an error that fails the export. With none, mixError stays
        // empty and mixAndStart goes on to make a movie without sound.
        if (!isCancel_.load() && piecesMixed_.load() > 0)
            setMixError(QStringLiteral("The sound could not be mixed: %1 could not be written").arg(outputPath));
        else if (!isCancel_.load())
            qCWarning(lcExport).noquote() << "The audio mix could not be written to" << outputPath;
        return false;
    }
    return true;
}
