/*
 * Fills in the default movie output format and translates between plain integers and FFmpeg's
 * codec ids, channel layouts and sample formats. Failed lookups answer 0 rather than raising an
 * error. Both time conversions share one tick constant, so they undo each other up to truncation.
 */
#include "corvix/CXFormat.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

#include <cstring>

namespace {
constexpr int64_t kTicksPerSecond = 1000000;
}

void cx_get_default_movie_file_ouput_format(CXFFMovieFileOutputFormat* format)
{
    if (!format)
        return;
    *format = CXFFMovieFileOutputFormat{};
    format->width = 1280;
    format->height = 720;
    format->video_codec = AV_CODEC_ID_H264;
    format->video_bitrate = 8000000;
    // One frame lasts framerate-scaled frameTime units, here 1/30 s; 30000 with 1001 would give
    // 29.97 frames a second.
    format->framerate = 30;
    format->frameTime = 1;
    format->aspect = 0.0f;
    format->channel_layout = AV_CH_LAYOUT_STEREO;
    format->sample_rate = 44100;
    format->audio_codec = AV_CODEC_ID_AAC;
    format->audio_bitrate = 128000;
}

CXFFMovieFileOutputFormat cx_get_default_movie_file_ouput_format()
{
    CXFFMovieFileOutputFormat f;
    cx_get_default_movie_file_ouput_format(&f);
    return f;
}

int32_t cx_get_codec_id_by_name(const char* name)
{
    if (!name)
        return AV_CODEC_ID_NONE;
    // FFmpeg's own name for this codec is "mpeg2video", so the lookup below would not find the
    // short one.
    if (std::strcmp(name, "mpeg2") == 0)
        return AV_CODEC_ID_MPEG2VIDEO;
    if (const AVCodecDescriptor* d = avcodec_descriptor_get_by_name(name))
        return d->id;
    return AV_CODEC_ID_NONE;
}

uint64_t cx_get_channel_layout_by_name(const char* name)
{
    if (!name)
        return 0;
    AVChannelLayout layout{};
    if (av_channel_layout_from_string(&layout, name) < 0)
        return 0;
    // Only a native-order layout is fully described by its mask; other orders give 0, as an
    // unknown name does.
    const uint64_t mask = layout.order == AV_CHANNEL_ORDER_NATIVE ? layout.u.mask : 0;
    av_channel_layout_uninit(&layout);
    return mask;
}

int cx_get_channel_layout_nb_channels(uint64_t layout)
{
    AVChannelLayout l{};
    // FFmpeg rejects an empty mask, so a layout of 0 counts as 0 channels.
    if (av_channel_layout_from_mask(&l, layout) < 0)
        return 0;
    const int n = l.nb_channels;
    av_channel_layout_uninit(&l);
    return n;
}

int32_t cx_get_default_sample_fmt()
{
    return AV_SAMPLE_FMT_FLT;
}

int64_t cx_default_time_base()
{
    return kTicksPerSecond;
}

double cx_ff_time_to_double(int64_t ticks)
{
    return static_cast<double>(ticks) / static_cast<double>(kTicksPerSecond);
}

int64_t cx_double_to_ff_time(double seconds)
{
    // The cast drops the fraction toward zero: 0.0000019 s becomes 1 tick, not 2.
    return static_cast<int64_t>(seconds * static_cast<double>(kTicksPerSecond));
}
