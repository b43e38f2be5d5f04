#pragma once
// A bounded cache of the still pictures the renderers draw: each photo is decoded and run
// through its item's picture chain once, then kept flattened into a bitmap no larger than it
// must be to cover the size its user asks for (at most twice the output). Least recently used entries go first once the byte
// limit is passed. Several threads may use one cache; a picture handed out stays valid after
// its entry is dropped.
#include "foundation/Geometry.h"
#include "picture/CIImage.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>

#include <unordered_map>

class PictureCache {
public:
    static constexpr std::int64_t kDefaultByteLimit = 256ll * 1024 * 1024;

    explicit PictureCache(std::int64_t byteLimit = kDefaultByteLimit);
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The cache the renderers share.
    static PictureCache& shared();

    // A cached picture: as a lazy picture (for the motion renderer) and as the bitmap behind it
    // (for the compositions, which take bitmaps without converting them again).
    struct Entry {
        CIImage picture;
        QImage bitmap;
        explicit operator bool() const { return !picture.isNull(); }
    };

    // The entry under key; on a miss make() is called (outside the cache's lock), its picture
    // flattened by flatten() and stored. No picture from make() stores nothing. A thread that
    // misses a key another thread is making waits for that one instead of decoding it again.
    Entry pictureFor(const QString& key, const Size& coverSize, const std::function<CIImage()>& make);

    // The picture drawn into a bitmap, scaled down (never up) to the smallest size that still
    // covers coverSize; pictures of extreme proportions are held to 4 times its area. The
    // extent of the result starts at (0, 0). No picture, an empty or endless extent, or a
    // cover size that is not positive gives an empty entry.
    static Entry flatten(const CIImage& picture, const Size& coverSize);

    // What the cache counts for a picture whose bitmap has the size: its pixels and a third more
    // for its smaller levels.
    static double countedBytes(const Size& size) { return size.width * size.height * 4 * 4 / 3; }

    void setByteLimit(std::int64_t bytes);
    std::int64_t byteLimit() const;
    std::int64_t bytes() const;
    int count() const;
    // Misses since the cache was made (each one ran make()).
    int misses() const;
    void clear();

private:
    struct Slot {
        QString key;
        Entry entry;
        std::int64_t bytes = 0;
    };
    void trimLocked();

    mutable std::mutex m_mutex;
    // Keys a thread is making right now, with what it made once done.
    struct Making {
        bool done = false;
        Entry entry;
    };
    std::condition_variable m_made;
    std::unordered_map<QString, std::shared_ptr<Making>> m_making;
    std::list<Slot> m_lru; // most recently used first
    std::unordered_map<QString, std::list<Slot>::iterator> m_index;
    std::int64_t m_byteLimit;
    std::int64_t m_bytes = 0;
    int m_misses = 0;
};
