#pragma once
// Small media files made and read back by the recording framework's tests.
#include <QString>
#include <vector>

namespace fixtures {

// A float WAV file; one vector per channel, all of one length.
void writeWav(const QString& path, int rate, const std::vector<std::vector<float>>& channels);

// n samples of a sine at freq Hz and amplitude amp.
std::vector<float> sine(int rate, double seconds, double freq, double amp);
std::vector<float> silence(int rate, double seconds);
std::vector<float> concat(std::vector<float> a, const std::vector<float>& b);

// Runs the ffmpeg program with these arguments; true on exit status 0.
bool runFfmpeg(const QStringList& args);

struct Decoded {
    bool opened = false;
    int sampleRate = 0;
    int channels = 0;
    QString audioCodec;
    std::vector<float> left, right;
    QString videoCodec;
    int videoPackets = 0;
    double videoSeconds = 0;
};

// Decodes a file's first sound track to float and counts its picture packets.
Decoded decode(const QString& path);

// RMS of a channel between two times.
double rms(const std::vector<float>& samples, int rate, double from, double to);
double peak(const std::vector<float>& samples, int rate, double from, double to);

} // namespace fixtures
