/*
 * Turns a named recipe into a playable WAV file. musicRecipe() builds the note list; musicFile()
 * then looks in the private folder and, only if no usable file is there, mixes the notes in memory
 * and writes them out. The file name carries the key alone, so changed notes need a new key or the
 * old file keeps being returned.
 */
#include "halvern/MenuMusicSynth.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QtEndian>
#include <cmath>
#include <mutex>
#include <numbers>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcHalvernMusic, "halvern.music")

namespace halvern {

namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;

// Equal temperament: twelve semitones double the frequency, so 0 gives 440 Hz, -12 gives 220 Hz
// and 3 gives about 523.25 Hz.
double noteHz(int semitonesFromA4)
{
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

void appendLE32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}
void appendLE16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

// Overlapping notes simply add up in an interleaved float buffer; clipping waits until the
// conversion to 16 bits, so the order of the notes does not affect where the sound is cut.
QByteArray synthesise(const MusicRecipe& recipe)
{
    const int frames = static_cast<int>(recipe.seconds * kRate);
    std::vector<float> mix(static_cast<size_t>(frames) * kChannels, 0.f);
    for (size_t n = 0; n < recipe.notes.size(); ++n) {
        const MusicNote& note = recipe.notes[n];
        const int first = std::max(0, static_cast<int>(note.start * kRate));
        const int count = static_cast<int>(note.length * kRate);
        // Spreads the notes across the stereo field by index: the value stays within 0.2 to 0.8,
        // and note 0 sits in the centre.
        const double pan = 0.5 + 0.3 * std::sin(static_cast<double>(n));
        for (int i = 0; i < count && first + i < frames; ++i) {
            const double t = static_cast<double>(i) / kRate;
            // A 20 ms fade in and an 80 ms fade out bring the note to zero at both ends, which
            // avoids clicks.
            const double attack = std::min(1.0, t / 0.02);
            const double release = std::min(1.0, (note.length - t) / 0.08);
            // The decay leaves about 22 % (e^-1.5) at the end of a note of 0.1 s or more; the 0.1
            // floor keeps the divisor above zero.
            const double env = attack * std::max(0.0, release) * std::exp(-1.5 * t / std::max(note.length, 0.1));
            const double w = 2 * std::numbers::pi * note.frequency * t;
            const double s = note.gain * env * (std::sin(w) + 0.3 * std::sin(2 * w) + 0.1 * std::sin(3 * w));
            const size_t at = static_cast<size_t>(first + i) * kChannels;
            mix[at] += static_cast<float>(s * (1.0 - pan));
            mix[at + 1] += static_cast<float>(s * pan);
        }
    }
    QByteArray data;
    // Two bytes per sample: 12 seconds make 576000 frames and 2304000 bytes.
    const quint32 dataBytes = static_cast<quint32>(frames) * kChannels * 2;
    data.reserve(static_cast<qsizetype>(44 + dataBytes));
    data.append("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, hence 44 - 8 = 36 header bytes plus the
    // samples.
    appendLE32(data, 36 + dataBytes);
    data.append("WAVEfmt ", 8);
    appendLE32(data, 16);
    // Format tag 1 is uncompressed PCM.
    appendLE16(data, 1);
    appendLE16(data, kChannels);
    appendLE32(data, kRate);
    appendLE32(data, kRate * kChannels * 2);
    appendLE16(data, kChannels * 2);
    appendLE16(data, 16);
    data.append("data", 4);
    appendLE32(data, dataBytes);
    for (float v : mix) {
        // Clamping before scaling keeps the result within -32767 to 32767, so the narrowing cast
        // cannot wrap.
        const int s = static_cast<int>(std::lround(std::clamp(v, -1.f, 1.f) * 32767.f));
        appendLE16(data, static_cast<quint16>(static_cast<qint16>(s)));
    }
    return data;
}

// Repeats the steps until the loop is full: 8 seconds at 0.25 per beat give 32 slots, so a list of
// 12 steps runs twice and then 8 steps more. A noteBeats above 1 makes neighbours overlap; steps
// must not be empty.
MusicRecipe makeRecipe(const QString& key, double seconds, double beat, const std::vector<int>& steps, double noteBeats,
                       double gain)
{
    MusicRecipe r;
    r.key = key;
    r.seconds = seconds;
    const int count = static_cast<int>(seconds / beat);
    for (int i = 0; i < count; ++i) {
        const int step = steps[static_cast<size_t>(i) % steps.size()];
        if (step == 99)
            continue; // a rest
        r.notes.push_back({i * beat, noteBeats * beat, noteHz(step), gain});
    }
    return r;
}

} // namespace

MusicRecipe musicRecipe(const QString& name)
{
    if (name == QLatin1String("pad")) {
        MusicRecipe r;
        r.key = name;
        r.seconds = 12;
        // Semitones from A4, three voices per chord; four chords of 3 seconds fill the 12 seconds
        // exactly.
        const int chords[4][3] = {{-9, -5, -2}, {-7, -4, 0}, {-12, -8, -5}, {-10, -7, -3}};
        for (int c = 0; c < 4; ++c)
            for (int v = 0; v < 3; ++v)
                r.notes.push_back({c * 3.0, 3.0, noteHz(chords[c][v]), 0.12});
        return r;
    }
    if (name == QLatin1String("arpeggio"))
        return makeRecipe(name, 8, 0.25, {-9, -5, -2, 3, -2, -5, -7, -4, 0, 3, 0, -4}, 1.8, 0.15);
    if (name == QLatin1String("bounce"))
        return makeRecipe(name, 10, 0.3125, {3, 99, 7, 10, 7, 99, 3, 5, 8, 99, 12, 8, 5, 3, 99, 0}, 0.9, 0.18);
    // An unknown name yields a recipe without a key, which musicFile() turns down.
    return {};
}

QString privateCacheFolder()
{
    const QString folder = QDir::tempPath() + QStringLiteral("/halvern-%1").arg(getuid());
    const QByteArray native = QFile::encodeName(folder);
    // A folder that already exists is no error here; the checks that follow decide whether it may
    // be used.
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat st {};
    // Refuse a folder someone else made, or a link in its place.
    if (lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return {};
    if ((st.st_mode & 077) != 0 && chmod(native.constData(), 0700) != 0)
        return {};
    return folder;
}

QString musicFile(const MusicRecipe& recipe)
{
    if (recipe.key.isEmpty() || recipe.seconds <= 0)
        return {};
    // Callers in this process take turns, so a second request for the same recipe finds the
    // finished file instead of synthesising it again.
    static std::mutex lock;
    std::lock_guard guard(lock);
    const QString folder = privateCacheFolder();
    if (folder.isEmpty())
        return {};
    const QString path = folder + QStringLiteral("/menu-music-%1.wav").arg(recipe.key);
    const QFileInfo info(path);
    // 44 bytes is the header alone, so a file without samples is made anew.
    if (info.isFile() && !info.isSymLink() && info.size() > 44)
        return path;
    QSaveFile out(path);
    // The chain stops at the first failure; without commit(), QSaveFile leaves the target path as
    // it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(synthesise(recipe)) < 0 || !out.commit()) {
        qCWarning(lcHalvernMusic) << "cannot write menu music" << path;
        return {};
    }
    return path;
}

} // namespace halvern
