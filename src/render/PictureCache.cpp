/*
 * Keeps flattened pictures in a recency list, with an index from key to list node, both guarded by
 * one mutex that is released while a picture is decoded. pictureFor() finds a hit, joins a decode
 * of the same key already under way, or registers its own, flattens the result and stores it.
 * Adding an entry or changing the limit ends in trimLocked() with the mutex held, and m_bytes
 * stays the sum over the stored slots.
 */
#include "render/PictureCache.h"

#include "picture/CIContext.h"

#include <algorithm>
#include <cmath>

PictureCache::PictureCache(std::int64_t byteLimit) : m_byteLimit(std::max<std::int64_t>(0, byteLimit))
{
}

PictureCache& PictureCache::shared()
{
    static PictureCache cache;
    return cache;
}

PictureCache::Entry PictureCache::flatten(const CIImage& picture, const Size& coverSize)
{
    const CIRect extent = picture.extent();
    const double ow = coverSize.width, oh = coverSize.height;
    if (picture.isNull() || extent.isInfinite() || extent.isEmpty() || !std::isfinite(extent.width)
        || !std::isfinite(extent.height) || !(ow > 0) || !(oh > 0) || !std::isfinite(ow) || !std::isfinite(oh))
        return {};
    const double iw = extent.width, ih = extent.height;
    // A 4000 x 3000 picture covering 1920 x 1080 gets max(0.48, 0.36) = 0.48, so 1920 x 1440.
    double scale = std::min(1.0, std::max(ow / iw, oh / ih));
    const double areaLimit = 4 * ow * oh;
    // A 10000 x 1000 picture covering 1000 x 1000 would stay at scale 1 with 10 million pixels;
    // the limit of 4 million brings it to about 6325 x 632.
    if (iw * ih * scale * scale > areaLimit)
        scale = std::sqrt(areaLimit / (iw * ih));
    const double w = std::max(1.0, std::round(iw * scale));
    const double h = std::max(1.0, std::round(ih * scale));
    // Each axis is scaled by its rounded size, so the picture fills the bitmap exactly, without a
    // partly covered edge.
    const CIImage placed = picture.imageByTranslating(-extent.x, -extent.y).imageByScaling(w / iw, h / ih);
    CIContext context;
    Entry entry;
    entry.bitmap = context.createQImage(placed, CIRect(0, 0, w, h));
    if (entry.bitmap.isNull())
        return {};
    entry.picture = CIImage::imageWithQImage(entry.bitmap);
    return entry;
}

PictureCache::Entry PictureCache::pictureFor(const QString& key, const Size& coverSize,
                                             const std::function<CIImage()>& make)
{
    auto making = std::make_shared<Making>();
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        auto it = m_index.find(key);
        if (it != m_index.end()) {
            // Relinks the node without copying it, so the iterators in m_index stay valid.
            m_lru.splice(m_lru.begin(), m_lru, it->second);
            return it->second->entry;
        }
        auto other = m_making.find(key);
        if (other != m_making.end()) {
            // Another thread is decoding this very picture: its result is ours too.
            const std::shared_ptr<Making> theirs = other->second;
            // m_made serves all keys, so a wake-up may be for another picture; the predicate sorts
            // that out.
            m_made.wait(lock, [&] { return theirs->done; });
            // Empty when the other thread got no picture or its make() threw; there is no second
            // attempt here.
            return theirs->entry;
        }
        m_making.emplace(key, making);
        ++m_misses;
    }
    // However making ends, even by an exception, waiting threads are let go.
    struct Done {
        PictureCache& cache;
        const QString& key;
        Making& making;
        ~Done()
        {
            {
                std::lock_guard<std::mutex> lock(cache.m_mutex);
                making.done = true;
                cache.m_making.erase(key);
            }
            cache.m_made.notify_all();
        }
    } done{*this, key, *making};
    // Decoding takes long: other threads may use the cache meanwhile.
    Entry entry = flatten(make ? make() : CIImage(), coverSize);
    if (!entry)
        return {};
    // The picture shares the bitmap's pixels; its smaller levels add up to a third more.
    const std::int64_t bytes = std::int64_t(entry.bitmap.sizeInBytes()) * 4 / 3;
    // Declared after done, so this lock is released before ~Done() takes the mutex again. The
    // entry is also indexed before its key leaves m_making, so no thread can find the key in
    // neither map and decode it twice.
    std::lock_guard<std::mutex> lock(m_mutex);
    making->entry = entry;
    m_lru.push_front(Slot{key, entry, bytes});
    m_index.emplace(key, m_lru.begin());
    m_bytes += bytes;
    trimLocked();
    return entry;
}

void PictureCache::trimLocked()
{
    // The newest entry stays even when it alone is over the limit: it is in use right now.
    while (m_bytes > m_byteLimit && m_lru.size() > 1) {
        const Slot& last = m_lru.back();
        m_bytes -= last.bytes;
        // last refers into the list node, so the index entry goes before the node does.
        m_index.erase(last.key);
        m_lru.pop_back();
    }
}

void PictureCache::setByteLimit(std::int64_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_byteLimit = std::max<std::int64_t>(0, bytes);
    trimLocked();
}

std::int64_t PictureCache::byteLimit() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_byteLimit;
}

std::int64_t PictureCache::bytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bytes;
}

int PictureCache::count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_lru.size());
}

int PictureCache::misses() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_misses;
}

// A picture being made meanwhile is not cancelled: it is stored once finished. The miss count runs
// on.
void PictureCache::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lru.clear();
    m_index.clear();
    m_bytes = 0;
}
