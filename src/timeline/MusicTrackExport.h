#pragma once
// The export's list of audio pieces from the audio tracks (music, the clips' sound, voice-over,
// in the order given): each item's used part laid at its start and repeated end to end until
// its span is filled, the last repetition cut at the item's end and faded out over at least
// 3 s. Items without sound to use (no file, no used length, a span of no length) give nothing.
//
// Threads: any; the export's audio thread calls it while the main thread may edit the tracks,
// which answer from published lists and guarded items.
#include "export/TimelineOutputMusicItem.h"
#include "render/TimelineSources.h"

#include <memory>
#include <vector>

namespace MusicTrackExport {

// A repetition longer than this many pieces is cut there.
constexpr int kMaxPiecesPerItem = 100000;
constexpr double kMinLastFadeOut = 3.0;

std::vector<std::shared_ptr<TimelineOutputMusicItem>> piecesForItem(const MusicItemSource& item);
std::vector<std::shared_ptr<TimelineOutputMusicItem>>
getMusicItemArrays(const std::vector<const MusicTrackSource*>& tracks);

} // namespace MusicTrackExport
