#pragma once
// The renderer of a slideshow composition ("Time" in template seconds, "BackgroundImage", "Images").
#include "render/PlenvorRenderer.h"

class SlideshowRenderer : public PlenvorRenderer {
public:
    static std::unique_ptr<SlideshowRenderer> initOffScreenWithSize(QSizeF size,
                                                                    std::shared_ptr<const QCComposition> composition)
    {
        return make<SlideshowRenderer>(size, std::move(composition));
    }

    void updateBackground(const CIImage& image);
    // The sharpened picture at a template time.
    CIImage snapshotCIImageAtTime(double time);

private:
    friend class PlenvorRenderer;
    using PlenvorRenderer::PlenvorRenderer;
};
