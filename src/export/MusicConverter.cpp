/*
 * Decodes a stretch of an opened movie chunk by chunk into a sound file, and removes that file
 * again when writing fails or a stop is asked for. The writer is set up first, because the movie
 * has to deliver its samples in the writer's input format; only then is the movie moved to the
 * start of the range. VCVideoConverter::readMovie fills each chunk and is given the fade lengths.
 * Progress and the cancel flag are atomics that other threads may use, and each conversion resets
 * them.
 */
#include "export/MusicConverter.h"

#include "corvix/CXFFMovieFileOutput.h"
#include "export/ExportLog.h"
#include "export/VCVideoConverter.h"
#include "model/FileManagerExtention.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

MusicConverter::MusicConverter() : movieFormat_(defaultFormat())
{
}

CXFFMovieFileOutputFormat MusicConverter::defaultFormat()
{
    CXFFMovieFileOutputFormat format = cx_get_default_movie_file_ouput_format();
    format.channel_layout = cx_get_channel_layout_by_name("stereo");
    format.sample_rate = 44100;
    format.audio_bitrate = 192000;
    return format;
}

bool MusicConverter::startConverterMusic(CXMovieDecoder* movie, float leftTrimTime, float rightTrimTime,
                                         float fadeInTime, float fadeOutTime, const QString& exportPath)
{
    FileManagerExtention::createDirectoryAtPathIfCan(QFileInfo(exportPath).absolutePath());
    progress_.store(0.0);
    cancel_.store(false);
    convertingTime_.store(0.0);
    if (!movie || exportPath.isEmpty())
        return false;

    CXFFMovieFileOutput writer;
    writer.setPath(exportPath);
    writer.setMovieFormat(movieFormat_);
    writer.openAudio();
    if (!writer.isAudioOpen()) {
        qCWarning(lcExport).noquote() << "The sound writer did not open for" << exportPath;
        return false;
    }
    CXFFAudioFormat input = writer.outputAudioFormat();
    input.sample_fmt = cx_get_default_sample_fmt();
    writer.setAudioInputFormat(input);
    if (!writer.startOutput()) {
        QFile::remove(exportPath);
        qCWarning(lcExport).noquote() << "The sound writer did not start for" << exportPath;
        return false;
    }

    const int chunk = VCVideoConverter::kChunkFrames;
    const int channels = std::max(cx_get_channel_layout_nb_channels(movieFormat_.channel_layout), 1);
    std::vector<float> buffer(static_cast<size_t>(chunk) * channels, 0.0f);
    const float rate = static_cast<float>(movieFormat_.sample_rate);
    movie->configOutputFormat(writer.audioInputFormat());

    // Times become sample frames at the output rate: at 44100 Hz a range from 2 s to 3 s gives a
    // total of 44100, and a fade of 0.5 s gives 22050. With chunks of 1024 the loop below then
    // writes 44 of them, 45056 frames, because the last chunk is written whole.
    const auto fadeIn = static_cast<int64_t>(fadeInTime * rate);
    const auto fadeOut = static_cast<int64_t>(fadeOutTime * rate);
    const auto total = static_cast<int64_t>((rightTrimTime - leftTrimTime) * rate);
    const double gapFrames = gap_ * movieFormat_.sample_rate;

    movie->setCurrentTime(static_cast<int64_t>(leftTrimTime * static_cast<float>(cx_default_time_base())));
    movie->flushOperation();

    bool ok = true;
    int64_t done = 0;
    while (!stopRequested() && done < total) {
        VCVideoConverter::readMovie(movie, buffer.data(), chunk, channels, done, total, fadeIn, fadeOut);
        if (!writer.writeAudioData(reinterpret_cast<const uint8_t*>(buffer.data()), chunk)) {
            ok = false;
            break;
        }
        done += chunk;
        convertingTime_.store(static_cast<double>(done / movieFormat_.sample_rate));
        progress_.store(static_cast<double>(done) / static_cast<double>(std::max<int64_t>(total, 1)));
    }
    std::fill(buffer.begin(), buffer.end(), 0.0f);
    for (int i = 0; ok && !stopRequested() && i < static_cast<int>(gapFrames / chunk); ++i)
        ok = writer.writeAudioData(reinterpret_cast<const uint8_t*>(buffer.data()), chunk);

    // The movie belongs to the caller, so it is rewound after success, failure and cancel alike.
    movie->setCurrentTime(0);
    movie->flushOperation();
    // stopOutput stands first so that it also runs after a failed chunk; with ok in front, the
    // short circuit would skip it.
    ok = writer.stopOutput() && ok;

    // The stop is tested once more, so a cancel that arrives after the last chunk still removes
    // the file and returns false.
    if (!ok || stopRequested()) {
        if (!ok)
            qCWarning(lcExport).noquote() << "A sound chunk could not be written to" << exportPath;
        QFile::remove(exportPath);
        return false;
    }
    return true;
}
