/*
 * Keeps drawn sprites within a byte budget and tells still draws from moving ones. Lookups, slots
 * and ageing share the counter m_frame, which endFrame advances, so ages are counted in rendered
 * frames.
 */
#include "composer/SpriteCache.h"

namespace composer {

// The result refers into the hash or to m_uncached; another call may move or overwrite it, so use
// it before then.
const SpriteCache::Sprite& SpriteCache::sprite(const QByteArray& key, const QImage& source,
                                               const std::function<Sprite()>& make)
{
    auto it = m_entries.find(key);
    if (it != m_entries.end()) {
        // Counts frames, not calls: three draws within one frame add at most one use.
        if (it->used != m_frame)
            ++it->uses;
        it->used = m_frame;
        return it->sprite;
    }
    Sprite made = make();
    const qsizetype bytes = made.image.sizeInBytes();
    // Room is made by dropping what went longest unused, never what this frame drew.
    while (m_bytes + bytes > kMaxBytes) {
        auto oldest = m_entries.end();
        for (auto e = m_entries.begin(); e != m_entries.end(); ++e)
            if (e->used != m_frame && (oldest == m_entries.end() || e->used < oldest->used))
                oldest = e;
        // Only this frame's sprites remain, so the new one goes uncached.
        if (oldest == m_entries.end())
            break;
        m_bytes -= oldest->sprite.image.sizeInBytes();
        m_entries.erase(oldest);
    }
    if (m_bytes + bytes > kMaxBytes) {
        m_uncached = std::move(made);
        return m_uncached;
    }
    m_bytes += bytes;
    it = m_entries.insert(key, Entry{source, std::move(made), m_frame, 1});
    return it->sprite;
}

bool SpriteCache::isStill(const void* layer, int copy, const QByteArray& key)
{
    if (m_entries.contains(key))
        return true;
    Slot& slot = m_slots[qMakePair(quintptr(layer), copy)];
    // A key recorded in frame 4 is still in frame 5, but not in frame 6 if frame 5 skipped it.
    const bool still = slot.key == key && slot.frame + 1 == m_frame;
    slot.key = key;
    slot.frame = m_frame;
    return still;
}

void SpriteCache::endFrame()
{
    for (auto it = m_slots.begin(); it != m_slots.end();)
        it = m_frame - it->frame >= kKeepFrames ? m_slots.erase(it) : std::next(it);
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const uint64_t idle = m_frame - it->used;
        // A sprite made in frame 5 and not drawn again goes at the end of frame 6.
        if (idle >= kKeepFrames || (idle >= 1 && it->uses <= 1)) {
            m_bytes -= it->sprite.image.sizeInBytes();
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    m_uncached = Sprite();
    ++m_frame;
}

} // namespace composer
