/*
 * WAV files are assembled byte by byte from float samples, while every other clip comes from
 * running ffmpeg through testsupport::runProgram. sine and silence supply samples for writeWav,
 * and rms and peak measure samples over a time window. makeDvdVideo only composes an argument list
 * and hands it to runFfmpegCached, which runs ffmpeg on a cache miss and otherwise just copies the
 * stored file.
 */
#include "TestMedia.h"
#include "TestSupport.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cstdio>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace testmedia {

namespace {
// Appends the bytes in the machine's own order, which on a little-endian host is the order RIFF
// wants.
void put32(QByteArray& b, uint32_t v)
{
    b.append(reinterpret_cast<const char*>(&v), 4);
}
void put16(QByteArray& b, uint16_t v)
{
    b.append(reinterpret_cast<const char*>(&v), 2);
}
} // namespace

bool runFfmpeg(const QStringList& args)
{
    // -nostdin keeps ffmpeg from waiting on the terminal and -y from asking before it overwrites.
    // A crash or a timeout gives exit code -1, so both count as failure.
    return testsupport::runProgram(QStringLiteral(TEST_MEDIA_FFMPEG),
                                   QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-y"} + args)
               .exitCode
           == 0;
}

bool runFfmpegCached(const QStringList& args)
{
    // last() below needs at least one argument.
    if (args.isEmpty())
        return false;
    const QString output = args.last();
    const QStringList recipe = args.mid(0, args.size() - 1);
    // ffmpeg picks the container by the output's extension unless the recipe names it.
    const QString suffix = QFileInfo(output).completeSuffix();
    QCryptographicHash key(QCryptographicHash::Sha256);
    key.addData(QByteArrayLiteral(TEST_MEDIA_FFMPEG));
    for (const QString& arg : recipe) {
        // The zero byte marks where an argument starts, so "ab", "c" and "a", "bc" give different
        // keys. The output path is left out, which lets two tests with one recipe share an entry.
        key.addData(QByteArrayView("\0", 1));
        key.addData(arg.toUtf8());
    }
    const QDir cache(mediaCacheFolder());
    // Without a cache folder the clip is still made, straight into the output.
    if (!cache.mkpath(QStringLiteral(".")))
        return runFfmpeg(args);
    // For an output clip.mpg the entry is 32 hex digits plus ".mpg", so one recipe written to two
    // extensions makes two entries.
    const QString name = QString::fromLatin1(key.result().toHex().left(32)) + QLatin1Char('.') + suffix;
    const QString entry = cache.filePath(name);
    if (!QFileInfo::exists(entry)) {
        // The process id and a random number keep the name unique. It lies in the cache folder so
        // that the rename stays on one file system, and it keeps the suffix so that ffmpeg picks
        // the same container.
        const QString part = cache.filePath(QStringLiteral(".%1-%2-%3.%4")
                                                .arg(name.section(QLatin1Char('.'), 0, 0))
                                                .arg(QCoreApplication::applicationPid())
                                                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                                                .arg(suffix));
        // A failed run leaves no entry behind, so the next call tries again.
        if (!runFfmpeg(recipe + QStringList{part})) {
            QFile::remove(part);
            return false;
        }
        // rename() replaces atomically: a process racing on the same entry leaves an equal file.
        if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(entry).constData()) != 0) {
            QFile::remove(part);
            return false;
        }
    }
    // QFile::copy refuses to replace an existing file.
    QFile::remove(output);
    return QFile::copy(entry, output);
}

QString mediaCacheFolder()
{
    return QStringLiteral(TEST_MEDIA_CACHE_DIR);
}

QString ffprobeProgram()
{
    return QStringLiteral(TEST_MEDIA_FFPROBE);
}

// Needs at least one channel, since the first one sets the frame count. Two channels of 100 frames
// give 800 data bytes, a RIFF size of 836 and a file of 844 bytes.
void writeWav(const QString& path, int rate, const std::vector<std::vector<float>>& channels)
{
    const uint16_t nch = static_cast<uint16_t>(channels.size());
    const uint32_t frames = static_cast<uint32_t>(channels.front().size());
    const uint32_t dataBytes = frames * nch * 4;
    QByteArray b;
    b.append("RIFF");
    put32(b, 36 + dataBytes);
    b.append("WAVEfmt ");
    put32(b, 16);
    put16(b, 3); // IEEE float
    put16(b, nch);
    put32(b, static_cast<uint32_t>(rate));
    // Bytes per second, then bytes per frame: 48000 Hz stereo gives 384000 and 8.
    put32(b, static_cast<uint32_t>(rate) * nch * 4);
    put16(b, static_cast<uint16_t>(nch * 4));
    put16(b, 32);
    b.append("data");
    put32(b, dataBytes);
    // Samples are interleaved: one from each channel in turn, frame by frame.
    for (uint32_t i = 0; i < frames; ++i)
        for (const auto& ch : channels)
            b.append(reinterpret_cast<const char*>(&ch[i]), 4);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(b);
}

void writeToneWav(const QString& path, int rate, double seconds, double freq, double amp)
{
    const std::vector<float> tone = sine(rate, seconds, freq, amp);
    writeWav(path, rate, {tone, tone});
}

std::vector<float> sine(int rate, double seconds, double freq, double amp)
{
    // Rounding keeps a product that falls just under a whole number from losing a sample.
    std::vector<float> v(static_cast<size_t>(std::llround(seconds * rate)));
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<float>(amp * std::sin(2 * M_PI * freq * static_cast<double>(i) / rate));
    return v;
}

std::vector<float> silence(int rate, double seconds)
{
    return std::vector<float>(static_cast<size_t>(std::llround(seconds * rate)), 0.0f);
}

double rms(const std::vector<float>& s, int rate, double from, double to)
{
    // The window is half open and cut at the end of the samples: at rate 1000, 0.5 to 1.5 s of
    // 1200 samples covers 500 to 1199. An empty window returns 0, which also avoids dividing by
    // zero.
    const size_t a = static_cast<size_t>(from * rate), b = std::min(s.size(), static_cast<size_t>(to * rate));
    if (b <= a)
        return 0;
    double sum = 0;
    for (size_t i = a; i < b; ++i)
        sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(b - a));
}

double peak(const std::vector<float>& s, int rate, double from, double to)
{
    // An empty window skips the loop and gives 0.
    const size_t a = static_cast<size_t>(from * rate), b = std::min(s.size(), static_cast<size_t>(to * rate));
    double m = 0;
    for (size_t i = a; i < b; ++i)
        m = std::max(m, static_cast<double>(std::fabs(s[i])));
    return m;
}

bool makeDvdVideo(const QString& path, double seconds, bool pal, bool wide, bool silent, bool noVideo)
{
    const QString size = pal ? QStringLiteral("720x576") : QStringLiteral("720x480");
    const QString rate = pal ? QStringLiteral("25") : QStringLiteral("30000/1001");
    QStringList args;
    if (!noVideo)
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("testsrc=size=%1:rate=%2").arg(size, rate);
    if (!silent)
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=frequency=440:sample_rate=48000");
    // Placed after the inputs, -t limits the output. The generated sources have no end of their
    // own, so this is what stops ffmpeg.
    args << QStringLiteral("-t") << QString::number(seconds) << QStringLiteral("-target")
         << (pal ? QStringLiteral("pal-dvd") : QStringLiteral("ntsc-dvd"));
    if (!noVideo)
        args << QStringLiteral("-aspect") << (wide ? QStringLiteral("16:9") : QStringLiteral("4:3"));
    else
        args << QStringLiteral("-vn");
    if (silent)
        args << QStringLiteral("-an");
    else
        args << QStringLiteral("-ac") << QStringLiteral("2") << QStringLiteral("-b:a") << QStringLiteral("448k");
    // The path must come last, where runFfmpegCached looks for the output.
    args << QStringLiteral("-f") << QStringLiteral("dvd") << path;
    return runFfmpegCached(args);
}

} // namespace testmedia
