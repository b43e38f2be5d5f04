#pragma once
// The renderer of a text composition: the text ports of a text-track item.
#include "render/PlenvorRenderer.h"

#include <QColor>
#include <QString>

class TextLineItem;

class TextRenderer : public PlenvorRenderer {
public:
    static std::unique_ptr<TextRenderer> initOffScreenWithSize(QSizeF size,
                                                               std::shared_ptr<const QCComposition> composition)
    {
        return make<TextRenderer>(size, std::move(composition));
    }

    // The port values of one text item.
    struct TextPorts {
        QString content;
        QString fontName;
        double fontSize = 0;
        QColor fontColor;
        double moveInDuration = 0, moveOutDuration = 0, templateDuration = 0;
        double x = 0.5, y = 0.5;
    };

    // "MoveIn" = move-in / duration, at most 1; "MoveOut" = 1 - move-out / duration, at least
    // "MoveIn". A duration of 0 (or one that is not a number) gives 1 and 1.
    static std::pair<double, double> moveRatios(double moveIn, double moveOut, double duration);

    // setupWith:Type: (the render type is not used).
    void setupWith(const TextLineItem& item, int type);
    void setupWith(const TextPorts& ports);

    // The picture at a fraction 0..1 of the item's duration, not sharpened.
    CIImage snapshotCIImageAtTime(double time);

private:
    friend class PlenvorRenderer;
    using PlenvorRenderer::PlenvorRenderer;
};
