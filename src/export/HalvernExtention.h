#pragma once
// Additions to the DVD project: the output format in which the timeline is rendered for a DVD
// and in which the DVD workflow encodes titles and menus.
#include "corvix/CXFormat.h"

class Halvern;

namespace HalvernExtention {

// MPEG-2 video of the project's size, frame rate and bit rate, its display aspect, and
// 48 kHz AC-3 sound at 448 kbit/s; every other field keeps the framework's default.
CXFFMovieFileOutputFormat dvdVideoFormat(const Halvern& dvd);

} // namespace HalvernExtention
