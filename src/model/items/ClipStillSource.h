#pragma once
// The stills of one clip, as the clip item needs them: its length and the full-size and
// preview pictures at a time. The clip item opens one per clip through the factory, which
// tests replace with a double; the application's factory reads the clip through VideoDecoding.
// One instance is not used by two threads at once (the clip item serialises its calls).
#include "picture/CIImage.h"

#include <QString>
#include <functional>
#include <memory>

class ClipStillSource {
public:
    virtual ~ClipStillSource() = default;

    // Seconds; 0 when nothing could be opened.
    virtual double videoLength() = 0;
    // No picture when nothing was decoded.
    virtual CIImage sourceImageAtTime(float seconds) = 0;
    virtual CIImage previewImageAtTime(float seconds) = 0;

    using Factory = std::function<std::unique_ptr<ClipStillSource>(const QString& path)>;
    // Opens the clip at the path with the current factory; null when it has none or the
    // clip cannot be opened.
    static std::unique_ptr<ClipStillSource> open(const QString& path);
    // Replaces the factory (an empty one restores the application's); returns the previous one.
    static Factory setFactory(Factory factory);
};
