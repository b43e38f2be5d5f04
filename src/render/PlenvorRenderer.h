#pragma once
// The off-screen renderer of one template composition at a fixed pixel size. Each renderer
// owns its frame; renderers on different threads share only the immutable composition.
#include "composer/QCRenderer.h"
#include "picture/CIImage.h"

#include <QSizeF>
#include <memory>

class PlenvorRenderer : public QCRenderer {
public:
    // An off-screen renderer of the composition at size points. A width or height that is 0 (below one
    // whole pixel, or not a number) logs "Invilidate Size" and gives nothing; so does a
    // missing composition. The colour space is always generic RGB, so there is no argument.
    static std::unique_ptr<PlenvorRenderer> initOffScreenWithSize(QSizeF size,
                                                                  std::shared_ptr<const QCComposition> composition);

    // The picture passed through "CISharpenLuminance" at dSharpeness; no picture logs
    // "sharpenImageOn::Image is nil" and gives nothing.
    CIImage sharpenImageOn(const CIImage& image) const;

    // Sets "Time", renders at time 0 and takes a "CIImage" snapshot, not sharpened.
    CIImage plainSnapshotAtTime(double time);

    double dSharpeness() const { return m_dSharpeness; }

protected:
    PlenvorRenderer(QSize pixels, std::shared_ptr<const QCComposition> composition);

    // The shared checks of every factory: a whole-pixel size of at least 1 x 1 and a composition.
    static bool checkSize(QSizeF size, QSize* pixels);

    template <class R>
    static std::unique_ptr<R> make(QSizeF size, std::shared_ptr<const QCComposition> composition)
    {
        QSize pixels;
        if (!checkSize(size, &pixels) || !composition)
            return nullptr;
        return std::unique_ptr<R>(new R(pixels, std::move(composition)));
    }

private:
    double m_dSharpeness = 0.4;
};
