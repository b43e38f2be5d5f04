#pragma once

namespace corvix {
// FFmpeg's own log shows errors only: encoder banners and per-frame notes stay out of the program's output.
void quietFfmpegLog();
} // namespace corvix
