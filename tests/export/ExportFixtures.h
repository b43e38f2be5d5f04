#pragma once
// Small media files made and read back by the export tests.
#include "corvix/CXMovieDecoder.h"
#include "support/TestMedia.h"

#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <vector>

namespace exportfixtures {

using testmedia::rms;
using testmedia::writeToneWav;

struct Probe {
    bool opened = false;
    QString videoCodec;
    int width = 0, height = 0;
    int videoFrames = 0;
    // Mean luma (0..255) of each decoded picture.
    std::vector<double> frameLuma;
    QString audioCodec;
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> left;
    double audioSeconds() const { return sampleRate > 0 ? static_cast<double>(left.size()) / sampleRate : 0; }
};

// Decodes every picture and the first sound track of a file.
Probe probe(const QString& path, bool decodePictures = false);

// Names left in the process's temporary folder (recursively, relative).
QStringList scratchEntries();

// A decoder that hands out chunks of a constant value, counting reads; it can be told to fail.
class ConstantDecoder : public CXMovieDecoder {
public:
    explicit ConstantDecoder(float value, int channels = 2) : value_(value), channels_(channels) {}
    void decodeImageAtTime(int64_t, CXFFMovieProvider*, bool) override {}
    bool readSample(uint8_t* buffer, int frames) override;
    std::atomic<bool> fail{false};
    std::atomic<int> reads{0};

private:
    float value_;
    int channels_;
};

// Points the scratch folders at a fresh temporary folder for the life of the object.
class ScratchScope {
public:
    ScratchScope();
    ~ScratchScope();
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

} // namespace exportfixtures
