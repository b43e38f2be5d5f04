#pragma once
// The renderer of a transition composition: "Time" 0..1 from "ImageA" to "ImageB".
#include "render/PlenvorRenderer.h"

class TransitionRenderer : public PlenvorRenderer {
public:
    static std::unique_ptr<TransitionRenderer> initOffScreenWithSize(QSizeF size,
                                                                     std::shared_ptr<const QCComposition> composition)
    {
        return make<TransitionRenderer>(size, std::move(composition));
    }

    void updateBackground(const CIImage& image);
    void updateImageA(const CIImage& image);
    void updateImageB(const CIImage& image);
    // The sharpened picture at a fraction 0..1 of the transition.
    CIImage snapshotCIImageAtTime(double time);

private:
    friend class PlenvorRenderer;
    using PlenvorRenderer::PlenvorRenderer;
};
