#pragma once
// Small media files the tests make for themselves: float WAV tones and clips made with the
// ffmpeg program, in the DVD format too.
#include <QString>
#include <QStringList>

#include <vector>

namespace testmedia {

// Runs the ffmpeg program quietly, overwriting its output; true on exit status 0.
bool runFfmpeg(const QStringList& args);

// As runFfmpeg (the last argument is the output), for a recipe that reads no file: the result
// is made once per build tree and kept in its media cache, keyed by the program and the
// recipe, then copied to the output. Every test runs in a process of its own, so this is what
// makes a fixture once for all of them. Test processes running at once may make one entry
// together: each writes a name of its own and renames it into place.
bool runFfmpegCached(const QStringList& args);
// The folder of that cache.
QString mediaCacheFolder();

// The ffprobe program the build found.
QString ffprobeProgram();

// A float WAV file; one vector per channel, all of one length.
void writeWav(const QString& path, int rate, const std::vector<std::vector<float>>& channels);

// A stereo float WAV of a sine (amp 0 gives silence).
void writeToneWav(const QString& path, int rate, double seconds, double freq, double amp);

// n samples of a sine at freq Hz and amplitude amp.
std::vector<float> sine(int rate, double seconds, double freq, double amp);
std::vector<float> silence(int rate, double seconds);

// RMS and peak of a channel between two times (in seconds).
double rms(const std::vector<float>& samples, int rate, double from, double to);
double peak(const std::vector<float>& samples, int rate, double from, double to);

// An MPEG-2 program stream in the DVD format (AC-3 48 kHz 448 kbit/s); silent and noVideo
// leave out a stream. Returns false when ffmpeg failed.
bool makeDvdVideo(const QString& path, double seconds, bool pal = false, bool wide = false, bool silent = false,
                  bool noVideo = false);

} // namespace testmedia
