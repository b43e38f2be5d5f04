/*
 * Supplies the recording tests with virtual devices, a private g_TempPath and a way to inspect
 * finished files. The devices are descriptions for libavformat's lavfi input, so capture runs
 * through ordinary demuxing without hardware.
 */
#include "RecordTestSupport.h"

#include "model/Globals.h"
#include "support/TestSupport.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace recordtest {

TempPathScope::TempPathScope() : previous_(g_TempPath())
{
    setG_TempPath(dir_.path());
}
TempPathScope::~TempPathScope()
{
    // Runs before dir_ is destroyed, so g_TempPath does not point at a removed folder.
    setG_TempPath(previous_);
}

AudioDevice toneDevice(double seconds, const QString& name)
{
    // The source ends after the given seconds, which lets a short duration imitate an unplugged
    // device.
    return AudioDevice{name, QStringLiteral("lavfi"), QStringLiteral("sine=frequency=440:duration=%1").arg(seconds)};
}

VideoDevice testCamera(double seconds, const QString& name)
{
    return VideoDevice{name, QStringLiteral("lavfi"),
                       QStringLiteral("testsrc=size=320x240:rate=30:duration=%1").arg(seconds)};
}

std::shared_ptr<FixedRecordDevices> devices(std::vector<AudioDevice> audio, std::vector<VideoDevice> video)
{
    return std::make_shared<FixedRecordDevices>(std::move(audio), std::move(video));
}

Streams probe(const QString& path)
{
    Streams s;
    AVFormatContext* ctx = nullptr;
    // On failure libavformat frees the context itself, so there is nothing to close and the
    // default Streams is returned.
    if (avformat_open_input(&ctx, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return s;
    if (avformat_find_stream_info(ctx, nullptr) >= 0) {
        s.opened = true;
        for (unsigned i = 0; i < ctx->nb_streams; ++i) {
            const AVMediaType type = ctx->streams[i]->codecpar->codec_type;
            s.video += type == AVMEDIA_TYPE_VIDEO;
            s.audio += type == AVMEDIA_TYPE_AUDIO;
        }
        // An unknown duration is negative and leaves seconds at 0. Known ones count in
        // microseconds: 1500000 gives 1.5.
        if (ctx->duration > 0)
            s.seconds = static_cast<double>(ctx->duration) / AV_TIME_BASE;
    }
    avformat_close_input(&ctx);
    return s;
}

void pump(int ms)
{
    // The condition is never met, so waitFor keeps serving events until the time is up.
    testsupport::waitFor([] { return false; }, ms);
}

} // namespace recordtest
