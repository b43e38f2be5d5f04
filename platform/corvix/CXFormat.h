#pragma once
// Records and helper functions shared by the media framework's readers and writers.
#include <cstdint>

// The output format of a movie file writer. Callers usually set only size, codec, bit rate and frame rate,
// so the default filled by cx_get_default_movie_file_ouput_format must be complete on its own.
struct CXFFMovieFileOutputFormat {
    int32_t width = 0;
    int32_t height = 0;
    int32_t video_codec = 0;   // an FFmpeg codec id
    int32_t video_bitrate = 0; // bit/s
    int32_t framerate = 0;     // time scale
    int32_t frameTime = 0;     // one frame in that scale
    float aspect = 0.0f;       // display aspect; 0 means square pixels
    uint64_t channel_layout = 0;
    int32_t sample_rate = 0;
    int32_t audio_codec = 0;   // an FFmpeg codec id
    int32_t audio_bitrate = 0; // bit/s
};

// The format of samples handed to or read from the framework.
struct CXFFAudioFormat {
    int32_t sample_fmt = -1; // an FFmpeg sample format
    uint64_t channel_layout = 0;
    int32_t sample_rate = 0;
};

// The pixel format of a decoded frame buffer: an FFmpeg pixel format and the picture size.
struct CXFFVideoFormat {
    int32_t pix_fmt = 0;
    int32_t width = 0;
    int32_t height = 0;
};

void cx_get_default_movie_file_ouput_format(CXFFMovieFileOutputFormat* format);
CXFFMovieFileOutputFormat cx_get_default_movie_file_ouput_format();

// "h264", "mpeg2", "ac3", "aac"; 0 for an unknown name.
int32_t cx_get_codec_id_by_name(const char* name);
// "mono", "stereo", "5.1", ...; 0 for an unknown name.
uint64_t cx_get_channel_layout_by_name(const char* name);
int cx_get_channel_layout_nb_channels(uint64_t layout);
// Interleaved 32-bit float.
int32_t cx_get_default_sample_fmt();

// Media ticks per second. Every conversion between seconds and ticks goes through this.
int64_t cx_default_time_base();
double cx_ff_time_to_double(int64_t ticks);
int64_t cx_double_to_ff_time(double seconds);
