#pragma once
// A text slide: a text drawn on black as a picture. Only old projects hold one; the renderers
// draw no picture for it (the base's picture getters stay in place).
#include "model/items/PhotoLineItem.h"
#include "model/items/TextItem.h"

class PhotoLineItemText : public PhotoLineItem {
public:
    // A new text record holding the text at font size 25; type 2; motion maximum 20 s.
    explicit PhotoLineItemText(const QString& text);
    // Reads the text record (a new default one when missing) and rebuilds the thumbnail.
    explicit PhotoLineItemText(KeyedUnarchiver& coder);

    static std::shared_ptr<PhotoLineItemText> itemWithText(const QString& text);

    std::shared_ptr<TextItem> oTextItem() const { return read(m_oTextItem); }

    // The text at k times its font size, drawn from the bottom left on a black picture of the
    // measured size plus 1; none below 1 pixel (or absurdly large).
    QImage textImageOfResizeRatio(double k) const;
    QImage sourceImageAtTime(double t) const;
    QImage smallImageAtTime(double t) const;
    QImage smallFilterImageWith(int quarterTurns) const;
    QImage smallMotionImageAtTime(double t) const;
    QImage sourceMotionImageAtTime(double t) const;
    void updateTextThumb();

    // The text-scroll presets: the motion's timing and the matching vertical key frames.
    void makeMotionUpToDown();
    void makeMotionDownToUp();

    // Fits the picture inside the thumbnail.
    QImage thumbnailsOfImage(const CIImage& picture) const override;

    QString archiveClassName() const override { return QStringLiteral("PhotoLineItemText"); }
    void encodeWithCoder(KeyedArchiver& coder) override;

private:
    std::shared_ptr<TextItem> m_oTextItem;
};
