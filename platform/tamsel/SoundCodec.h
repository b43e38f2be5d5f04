#pragma once
// The sound codecs the writers offer: AAC for files people keep, lossless ALAC for scratch mixes
// that are encoded again later.

namespace tamsel {

enum class SoundCodec { Aac, Alac };

} // namespace tamsel
