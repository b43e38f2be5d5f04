// What the record dialogs' level meter (every 0.02 s) and camera clock (every 0.13 s) cost the
// main thread while nothing is recorded: its CPU time over a few seconds of both running, as a
// share of one core. The microphone is a virtual source, so only the dialogs' own work counts
// on the main thread (the capture runs on the recorder's thread).
//
//   bench_library_record_idle [--seconds S]
#include "library/record/RecordAudioWndController.h"
#include "library/record/RecordDeviceProvider.h"
#include "library/record/RecordVideoWndController.h"
#include "library/record/TimeShowView.h"
#include "foundation/RunLoopTimer.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

double measure(double seconds)
{
    const double cpu0 = threadCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    // A plain event loop: the main thread sleeps between timer ticks, as in the application.
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    return (threadCpuSeconds() - cpu0) / (wall.nsecsElapsed() / 1e9);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    double seconds = 5;
    for (int i = 1; i + 1 < argc; i += 2)
        if (QString::fromLocal8Bit(argv[i]) == "--seconds")
            seconds = std::clamp(QString::fromLocal8Bit(argv[i + 1]).toDouble(), 0.5, 600.0);

    const AudioDevice tone{QStringLiteral("Test tone"), QStringLiteral("lavfi"), QStringLiteral("sine=frequency=440")};
    auto devices = std::make_shared<FixedRecordDevices>(std::vector<AudioDevice>{tone}, std::vector<VideoDevice>{});

    RecordAudioWndController voiceover;
    voiceover.setDeviceProvider(devices);
    voiceover.showWindow();
    voiceover.startGetLevel();
    const double meter = measure(seconds);
    voiceover.endGetLevel();
    voiceover.close();

    // The camera dialog's clock, as while recording, beside its meter; no camera picture.
    RecordVideoWndController camera;
    camera.setDeviceProvider(devices);
    camera.window();
    camera.microphonePopUp()->setCurrentIndex(1);
    camera.flushRecordDeviceSource();
    camera.showWindow();
    camera.startGetLevel();
    auto clock = RunLoopTimer::scheduledTimer(0.13, true, [&](RunLoopTimer&) { camera.showRecordTime(); });
    const double both = measure(seconds);
    clock.reset();
    camera.endGetLevel();
    camera.close();

    std::printf("voice-over level meter: %.2f %% of one core (goal < 2)\n", meter * 100);
    std::printf("camera meter and clock: %.2f %% of one core (goal < 2)\n", both * 100);
    return 0;
}
