#pragma once
// Device-space pictures of one renderer, reused while what they were drawn from stays the
// same: a still photo in a slideshow is resampled once, not at every frame. Not thread-safe:
// each renderer owns one and renders on one thread at a time.
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QPair>
#include <QPoint>

#include <cstdint>
#include <functional>
#include <type_traits>

namespace composer {

class SpriteCache {
public:
    struct Sprite {
        QImage image; // null: nothing to draw
        QPoint origin;
    };

    // What remembering costs at most; beyond it new sprites are drawn but not kept.
    static constexpr qsizetype kMaxBytes = 96 * 1024 * 1024;

    // The sprite for key, made by make on a miss. source is kept with the entry so that its
    // cache key cannot be reused while the entry lives.
    const Sprite& sprite(const QByteArray& key, const QImage& source, const std::function<Sprite()>& make);

    // Ends a frame: a sprite used once (a moving draw) is dropped when this frame did not use it
    // again, so a moving photo holds at most two frames' sprites; one used more often goes after
    // kKeepFrames frames without use.
    static constexpr uint64_t kKeepFrames = 8;
    void endFrame();

    // Whether the draw of one copy of a layer stays put: key is kept, or that copy drew key at
    // the last frame too. A moving draw is cheaper made straight onto the frame than kept.
    bool isStill(const void* layer, int copy, const QByteArray& key);

    int size() const { return int(m_entries.size()); }

private:
    struct Entry {
        QImage source;
        Sprite sprite;
        uint64_t used = 0;
        uint64_t uses = 1;
    };
    struct Slot {
        QByteArray key;
        uint64_t frame = 0;
    };
    QHash<QByteArray, Entry> m_entries;
    QHash<QPair<quintptr, int>, Slot> m_slots;
    Sprite m_uncached;
    qsizetype m_bytes = 0;
    uint64_t m_frame = 0;
};

// A cache key from plain values, byte for byte.
class SpriteKey {
public:
    explicit SpriteKey(char kind) { m_bytes.append(kind); }
    template <typename T>
    SpriteKey& operator<<(const T& v)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        m_bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
        return *this;
    }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

} // namespace composer
