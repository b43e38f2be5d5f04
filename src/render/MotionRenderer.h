#pragma once
// The pan and zoom of one photo or clip slide, drawn by the picture layer: at a ratio 0..1 of
// the motion the slide's picture is scaled, the chosen point of it is put on the centre of the
// output, laid over black, cut to the slide's mask and sharpened.
//
// The centre runs from the start key frame's point to the end key frame's, while the zoom runs
// from 1 / the end key frame's zoom ratio to 1 / the start key frame's: stored projects and the
// motion templates hold the records so.
//
// Used by one thread at a time (the render thread, or the main thread for the motion preview).
#include "foundation/Geometry.h"
#include "picture/CIImage.h"

#include <QVariantMap>
#include <memory>

class PhotoLineItem;
class RenderController;

class MotionRenderer {
public:
    MotionRenderer();

    // The renderer for a motion template (kind 1) with the display size set to the dictionary's
    // "RenderingWidth" x "RenderingHeight"; nothing for another kind or an unknown template.
    static std::unique_ptr<MotionRenderer> motionRenderWithInformation(const RenderController& store,
                                                                       const QVariantMap& info);

    Size szDisplaySize() const { return m_szDisplaySize; }
    void setSzDisplaySize(const Size& size);

    // Prepares the renderer for a slide: its mask, its picture at 0 s (render type 0 the small
    // picture, 1 the full-size one, any other keeps the previous picture), its motion duration
    // and its key frames. The slide is held until the next set-up.
    void setupWith(std::shared_ptr<PhotoLineItem> item, int renderType);
    // Replaces the picture by the clip's frame at seconds into the clip; key frames and mask stay.
    void updateVideoFrameAtTime(double seconds, const PhotoLineItem& item, int renderType);

    // The output picture at a ratio of the motion (clamped to 0..1; not a number counts as 0):
    // extent (0, 0, width, height) of the display size. Nothing for a display size of 0 x 0 or
    // without a picture.
    CIImage snapshotCIImageAtTime(double ratio) const;

    // The set-up's parts, for the callers and the tests.
    const CIImage& cimgDisplayImage() const { return m_cimgDisplayImage; }
    const CIImage& cimgMaskImage() const { return m_cimgMaskImage; }
    Size szImageSize() const { return m_szImageSize; }
    double dDuration() const { return m_dDuration; }
    const std::shared_ptr<PhotoLineItem>& oCurrentPhotoLineItem() const { return m_oCurrentPhotoLineItem; }
    Point centerForRatio(double ratio) const;
    double imageZoomForRatio(double ratio) const;
    // The smallest scale at which the picture covers the whole output; 0 without a picture.
    double preResizeRatio() const;

private:
    void makeMaskImageWith(const PhotoLineItem& item);
    void setupMotionStatusStart(const PhotoLineItem& item);
    void setDisplayImage(const CIImage& image);

    Size m_szDisplaySize;
    CIImage m_cimgMaskImage;
    CIImage m_cimgDisplayImage;
    Size m_szImageSize;
    double m_dDuration = 0;
    std::shared_ptr<PhotoLineItem> m_oCurrentPhotoLineItem;
    Point m_pntCenterStart;
    double m_dImageZoomStart = 1;
    Point m_pntCenterEnd;
    double m_dImageZoomEnd = 1;
};
