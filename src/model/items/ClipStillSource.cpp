/*
 * Hands out still readers through a replaceable factory kept in one process-wide state under a
 * mutex. open() installs the application's factory if none is set; that factory wraps a
 * VideoDecoding loaded from the path.
 */
#include "model/items/ClipStillSource.h"

#include "model/VideoDecoding.h"

#include <mutex>

namespace {

// The application's reader: the media framework's stills of the file.
class VideoDecodingStills : public ClipStillSource {
public:
    bool open(const QString& path) { return m_decoding.loadMovieFromPath(path); }
    double videoLength() override { return m_decoding.videoLength(); }
    CIImage sourceImageAtTime(float seconds) override { return m_decoding.getSourceImageForTime(seconds); }
    CIImage previewImageAtTime(float seconds) override { return m_decoding.getPreviewImageForTime(seconds); }

private:
    VideoDecoding m_decoding;
};

struct FactoryState {
    std::mutex mutex;
    ClipStillSource::Factory factory;
};

FactoryState& factoryState()
{
    static FactoryState state;
    return state;
}

ClipStillSource::Factory applicationFactory()
{
    return [](const QString& path) -> std::unique_ptr<ClipStillSource> {
        auto stills = std::make_unique<VideoDecodingStills>();
        // A reader whose file failed to load is dropped here, so the caller gets null instead of a
        // source without a movie.
        if (!stills->open(path))
            return nullptr;
        return stills;
    };
}

} // namespace

std::unique_ptr<ClipStillSource> ClipStillSource::open(const QString& path)
{
    Factory factory;
    {
        FactoryState& s = factoryState();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.factory)
            s.factory = applicationFactory();
        // The copy is called after the lock is released, so a slow file open blocks no other
        // caller and a factory may itself call setFactory() without deadlock.
        factory = s.factory;
    }
    return factory ? factory(path) : nullptr;
}

ClipStillSource::Factory ClipStillSource::setFactory(Factory factory)
{
    FactoryState& s = factoryState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // This is empty if no factory was installed yet; passing it back later restores the
    // application's.
    Factory previous = std::move(s.factory);
    s.factory = factory ? std::move(factory) : applicationFactory();
    return previous;
}
