#pragma once
// Small media files made and read back by the recording framework's tests.
#include "support/TestMedia.h"

#include <QString>
#include <vector>

namespace fixtures {

using testmedia::peak;
using testmedia::rms;
using testmedia::runFfmpeg;
using testmedia::silence;
using testmedia::sine;
using testmedia::writeWav;

std::vector<float> concat(std::vector<float> a, const std::vector<float>& b);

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

} // namespace fixtures
