/*
 * Mixes the joined files block by block and feeds the result to a MediaFileWriter. join() merely
 * notes the requests; exportMovie() opens them as JoinSources, adds the output streams, then
 * repeats one cycle: sum each source's samples for the block, pass on the picture packets due by
 * its end, and write the mix. The sample position outPos is the common clock for sound, picture
 * and progress. The canceled_ flag is checked before each file is opened and before each block.
 */
#include "tamsel/VideoJoiner.h"

#include "tamsel/JoinSource.h"
#include "tamsel/MediaFileWriter.h"

#include <algorithm>
#include <cmath>

using namespace tamsel;

namespace {

// Samples per cycle, about 23 ms at 44.1 kHz: also the grain of cancelling, progress and
// interleaving.
constexpr int kBlock = 1024;

struct ActiveSource {
    std::unique_ptr<JoinSource> source;
    // Concerns the sound alone; the picture of the same source may still be running.
    bool finished = false;
};

} // namespace

void VideoJoiner::join(const QString& path, std::optional<int> track, QTTimeRange range, QTTime position)
{
    tracks_.push_back(Track{path, track, range, position});
}

// The writer is local, so its destructor removes the scratch file on every early return.
bool VideoJoiner::exportMovie()
{
    communication_.setProgress(0);
    if (path_.isEmpty()) {
        qCWarning(lcTamsel, "VideoJoiner: no output path");
        return false;
    }
    const std::string outPath = path_.toStdString();
    MediaFileWriter writer;
    if (!writer.begin(outPath))
        return false;

    // One picture at most: the first whole-file join that has one.
    std::vector<ActiveSource> sources;
    // Borrowed from sources. Growing the vector moves the unique_ptrs, not the objects they own,
    // so the pointer stays valid.
    JoinSource* picture = nullptr;
    for (const Track& t : tracks_) {
        if (canceled_.load())
            return false;
        const bool wantPicture = !picture && !writer.isAudioOnly() && !t.track;
        auto s = JoinSource::open(t, wantPicture);
        if (!s)
            continue;
        if (s->hasPicture())
            picture = s.get();
        sources.push_back(ActiveSource{std::move(s), false});
    }
    if (sources.empty()) {
        qCWarning(lcTamsel, "VideoJoiner: nothing to export to %s", outPath.c_str());
        return false;
    }

    int pictureStream = -1;
    if (picture) {
        pictureStream = writer.addCopiedStream(picture->pictureStream());
        if (pictureStream < 0)
            return false;
    }
    const int soundStream = writer.addSoundStream(soundCodec_);
    if (soundStream < 0 || !writer.start())
        return false;

    // Starts at 1 because the progress below divides by it.
    int64_t expectedEnd = 1;
    for (const auto& a : sources)
        expectedEnd = std::max(expectedEnd, a.source->expectedEndSample());

    std::vector<float> mix[kChannels];
    std::vector<float> piece[kChannels];
    for (int c = 0; c < kChannels; ++c) {
        mix[c].resize(kBlock);
        piece[c].resize(kBlock);
    }

    int64_t outPos = 0;
    int64_t latestEnd = 0;
    bool pictureDone = picture == nullptr;
    while (true) {
        if (canceled_.load()) {
            writer.abort();
            qCInfo(lcTamsel, "VideoJoiner: export to %s cancelled", outPath.c_str());
            return false;
        }
        std::fill(mix[0].begin(), mix[0].end(), 0.0f);
        std::fill(mix[1].begin(), mix[1].end(), 0.0f);
        const int64_t blockEnd = outPos + kBlock;
        bool audioPending = false;
        for (auto& a : sources) {
            if (a.finished)
                continue;
            JoinSource& s = *a.source;
            if (!s.hasAudio()) {
                a.finished = true;
                continue;
            }
            // Not reached yet. Counting it as pending keeps the loop writing silence across the
            // gap.
            if (s.startSample() >= blockEnd) {
                audioPending = true;
                continue;
            }
            // A source starting inside the block is mixed in from there: start 1500 with outPos
            // 1024 gives offset 476 and want 548. In later blocks the offset is 0.
            const int offset = static_cast<int>(std::max<int64_t>(0, s.startSample() - outPos));
            const int want = kBlock - offset;
            const int got = s.readAudio(piece[0].data(), piece[1].data(), want);
            for (int c = 0; c < kChannels; ++c) {
                float* dst = mix[c].data() + offset;
                const float* src = piece[c].data();
                for (int i = 0; i < got; ++i)
                    dst[i] += src[i];
            }
            // A short read is the only sign of the end. A source ending exactly on a block edge
            // reads in full, then returns 0 next time, which yields the same end.
            if (got < want) {
                a.finished = true;
                latestEnd = std::max(latestEnd, outPos + offset + got);
            } else {
                audioPending = true;
            }
        }

        // Pictures go out as the sound reaches them, so the file interleaves.
        while (!pictureDone) {
            AVPacket* p = picture->peekPicture();
            if (!p) {
                pictureDone = true;
                latestEnd = std::max(latestEnd,
                                     static_cast<int64_t>(std::llround(picture->pictureEnd() * kSampleRate)));
                break;
            }
            const AVRational tb = picture->pictureStream()->time_base;
            // Decode time comes first because packets are stored in that order. One with no
            // timestamp goes out at once.
            const int64_t ts = p->dts != AV_NOPTS_VALUE ? p->dts : p->pts;
            if (ts != AV_NOPTS_VALUE && av_rescale_q(ts, tb, AVRational{1, kSampleRate}) >= blockEnd)
                break;
            // The queue drops its packet in popPicture() and writePacket() uses up what it is
            // given, so this holds a separate reference.
            PacketPtr owned = makePacket();
            av_packet_ref(owned.get(), p);
            picture->popPicture();
            if (!writer.writePacket(owned.get(), pictureStream, tb)) {
                writer.abort();
                return false;
            }
        }

        const bool last = !audioPending && pictureDone;
        int length = kBlock;
        // Cuts the last block to the true end: latestEnd 2500 with outPos 2048 leaves 452 samples.
        // If the picture ends further on, full blocks of silence follow until it is reached.
        if (last)
            length = static_cast<int>(std::clamp<int64_t>(latestEnd - outPos, 0, kBlock));
        for (int c = 0; c < kChannels; ++c) {
            // Clamped after all sources are summed, since clamping each one would not bound the
            // sum.
            for (int i = 0; i < length; ++i)
                mix[c][i] = std::clamp(mix[c][i], -1.0f, 1.0f);
        }
        const float* planes[kChannels] = {mix[0].data(), mix[1].data()};
        if (!writer.writeSamples(planes, length)) {
            writer.abort();
            return false;
        }
        outPos += length;
        // A picture may end after its last packet's decode time: silence runs on to its end.
        if (last && outPos >= latestEnd)
            break;
        // Held at 0.99 because the expected end may be too low and finish() can still fail; 1.0 is
        // reported after the rename.
        communication_.setProgress(std::min(0.99, static_cast<double>(outPos) / static_cast<double>(expectedEnd)));
    }
    if (!writer.finish())
        return false;
    communication_.setProgress(1.0);
    return true;
}
