#pragma once
// Shared by the recording tests: a temporary folder standing in for g_TempPath, virtual
// devices, and a look at what a media file holds.
#include "library/record/RecordDeviceProvider.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace recordtest {

// g_TempPath points into a fresh folder while this lives.
class TempPathScope {
public:
    TempPathScope();
    ~TempPathScope();
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QString previous_;
};

AudioDevice toneDevice(double seconds = 30, const QString& name = QStringLiteral("Test tone"));
VideoDevice testCamera(double seconds = 30, const QString& name = QStringLiteral("Test camera"));
std::shared_ptr<FixedRecordDevices> devices(std::vector<AudioDevice> audio, std::vector<VideoDevice> video = {});

struct Streams {
    bool opened = false;
    int video = 0;
    int audio = 0;
    double seconds = 0;
};
// The streams of a file, read with libavformat.
Streams probe(const QString& path);

// Spins the event loop for ms.
void pump(int ms);

} // namespace recordtest
