/*
 * Turns the items of the audio tracks into a flat list of pieces for the export. Each item is
 * first copied into plain values, then its used part is repeated along the track until its span is
 * filled. The lists of all items are joined track by track, in the order given.
 */
#include "timeline/MusicTrackExport.h"

#include "timeline/MusicItemModel.h"
#include "timeline/TimelineLog.h"

#include <algorithm>
#include <cmath>

namespace MusicTrackExport {

namespace {

// Filled by position in both returns of readItem, so the order of the fields must match there. The
// trims are positions in the file, start and end are positions on the track.
struct ItemValues {
    QString path;
    double trimStart = 0, trimEnd = 0, fadeIn = 0, fadeOut = 0, volume = 1, start = 0, end = 0;
};

// One consistent reading of the item, even while the main thread edits it.
ItemValues readItem(const MusicItemSource& item)
{
    if (const auto* model = dynamic_cast<const MusicItemModel*>(&item)) {
        const MusicItemModel::Values v = model->values();
        return {v.audioPath, v.trimStart, v.trimEnd, v.fadeIn, v.fadeOut, v.volume, v.itemStart, v.itemEnd};
    }
    return {item.audioPath(),    item.trimStart_(),  item.trimEnd_(),       item.fadeInTime_(),
            item.fadeOutTime_(), item.volumeValue(), item.itemStartTime_(), item.itemEndTime_()};
}

// NaN, infinite and negative values become 0, so a bad fade or volume does not drop the item, as a
// bad trim or span does.
double finiteNonNegative(double v)
{
    return std::isfinite(v) && v > 0 ? v : 0.0;
}

} // namespace

// Example: 4 s used, with a span from 2 to 12, gives pieces at 2, 6 and 10 lasting 4, 4 and 2 s.
std::vector<std::shared_ptr<TimelineOutputMusicItem>> piecesForItem(const MusicItemSource& source)
{
    const ItemValues v = readItem(source);
    const double used = v.trimEnd - v.trimStart;
    double remaining = v.end - v.start;
    if (v.path.isEmpty() || !std::isfinite(used) || used <= 0 || !std::isfinite(remaining) || remaining <= 0
        || !std::isfinite(v.start) || !std::isfinite(v.trimStart))
        return {};

    auto piece = TimelineOutputMusicItem::create();
    piece->setPath(v.path);
    piece->setMediaStart(std::max(0.0, v.trimStart));
    piece->setMediaDuration(used);
    piece->setStart(v.start);
    piece->setFadeIn(finiteNonNegative(v.fadeIn));
    piece->setFadeOut(finiteNonNegative(v.fadeOut));
    piece->setVolume(static_cast<float>(finiteNonNegative(v.volume)));

    std::vector<std::shared_ptr<TimelineOutputMusicItem>> pieces;
    // Strictly greater, so a span of 8 s with 4 s used ends in a full second piece and not in an
    // empty third.
    while (remaining > piece->mediaDuration()) {
        // One place is kept for the piece added after the loop, so the total stops at the limit
        // itself. This also bounds the loop when the used part is tiny.
        if (int(pieces.size()) + 1 >= kMaxPiecesPerItem) {
            qCWarning(lcTimeline) << "getMusicItemArrays: an item repeats more than" << kMaxPiecesPerItem
                                  << "times; the rest of its span stays silent";
            break;
        }
        pieces.push_back(piece);
        remaining -= piece->mediaDuration();
        // The stored piece is shared with the list, so the next repetition needs its own object
        // before its start is changed.
        auto next = piece->copy();
        next->setStart(piece->start() + piece->mediaDuration());
        piece = std::move(next);
    }
    piece->setMediaDuration(std::min(remaining, piece->mediaDuration()));
    // Only the final piece gets the minimum; earlier ones keep the item's own fade-out.
    piece->setFadeOut(std::max(piece->fadeOut(), kMinLastFadeOut));
    pieces.push_back(piece);
    return pieces;
}

std::vector<std::shared_ptr<TimelineOutputMusicItem>>
getMusicItemArrays(const std::vector<const MusicTrackSource*>& tracks)
{
    std::vector<std::shared_ptr<TimelineOutputMusicItem>> list;
    for (const MusicTrackSource* track : tracks) {
        if (!track)
            continue;
        // The returned vector lives until the loop ends and holds the items, even if the track
        // drops them meanwhile.
        for (const auto& item : track->aryMusicItems())
            if (item) {
                auto pieces = piecesForItem(*item);
                list.insert(list.end(), std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
            }
    }
    return list;
}

} // namespace MusicTrackExport
