/*
 * Turns a DVD project's settings into one encoder format by overwriting fields of the framework's
 * default.
 */
#include "export/HalvernExtention.h"

#include "halvern/Halvern.h"

namespace HalvernExtention {

CXFFMovieFileOutputFormat dvdVideoFormat(const Halvern& dvd)
{
    CXFFMovieFileOutputFormat format = cx_get_default_movie_file_ouput_format();
    const Size size = dvd.dvdVideoSize();
    format.width = static_cast<int32_t>(size.width);
    format.height = static_cast<int32_t>(size.height);
    format.video_codec = cx_get_codec_id_by_name("mpeg2");
    // Scaled by 1000 to bits per second, the unit of audio_bitrate below: 6000 becomes 6000000.
    format.video_bitrate = dvd.dvdBitrate() * 1000;
    const Size timebase = dvd.dvdVideoTimebase();
    // Height feeds framerate and width frameTime; the two must not be swapped.
    format.framerate = static_cast<int32_t>(timebase.height);
    format.frameTime = static_cast<int32_t>(timebase.width);
    // Any type other than 1 gets 4:3.
    format.aspect = dvd.aspectType() == 1 ? 16.0f / 9.0f : 4.0f / 3.0f;
    format.sample_rate = 48000;
    format.audio_codec = cx_get_codec_id_by_name("ac3");
    format.audio_bitrate = 448000;
    return format;
}

} // namespace HalvernExtention
