/*
 * Sets FFmpeg's process-wide log level, at most once.
 */
#include "corvix/CXLog.h"

extern "C" {
#include <libavutil/log.h>
}

#include <mutex>

void corvix::quietFfmpegLog()
{
    // Concurrent callers wait until the level is set.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_ERROR); });
}
