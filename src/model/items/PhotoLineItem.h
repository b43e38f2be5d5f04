#pragma once
// One picture of the photo/video track: a photo, a clip or (in old projects only) a text slide.
// It stands alone on the track, shown through its pan/zoom motion, or inside a slideshow
// segment, shown through its crop. It owns its transition, motion, key-frame, crop and mask
// records, knows its durations, takes motion and transition templates, makes its 80 x 70 track
// thumbnails, and while it is archived links or copies its media into the project folder under
// numbered names.
//
// Threads: the main thread edits the item and its records while the render thread reads them;
// every property is guarded and handed out as a copy.
#include "foundation/KeyedArchiver.h"
#include "foundation/NotificationCenter.h"
#include "model/items/FilterItem.h"
#include "model/items/GuardedRecord.h"
#include "model/items/ImageCropItem.h"
#include "model/items/MaskItem.h"
#include "model/items/MotionItem.h"
#include "model/items/MotionStatusItem.h"
#include "model/items/TransitionItem.h"
#include "picture/CIImage.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <mutex>

class CIFilter;
class KeyedUnarchiver;
class PhotoLineItemImage;
class PhotoLineItemText;
class PhotoLineItemVideo;

class PhotoLineItem : public Archivable, public std::enable_shared_from_this<PhotoLineItem>, protected GuardedRecord {
public:
    enum PhotoLineType { PhotoLineTypeImage = 0, PhotoLineTypeVideo = 1, PhotoLineTypeText = 2 };

    // Observes "TransitionDurationApplyToAll"; type 0, no thumbnails, both flags NO, the five
    // records with their defaults.
    PhotoLineItem();
    // Reads the type and the records; a record missing from the archive is a new default one.
    // The item then counts as lying in a project folder.
    explicit PhotoLineItem(KeyedUnarchiver& coder);
    ~PhotoLineItem() override;

    // The photo tile's factories.
    static std::shared_ptr<PhotoLineItemImage> itemWithSourceImagePath(const QString& sourceImagePath,
                                                                       const QString& smallImagePath);
    static std::shared_ptr<PhotoLineItemVideo> itemWithVideoPath(const QString& videoPath);
    static std::shared_ptr<PhotoLineItemText> itemWithText(const QString& text);

    // The folder archiving writes the media copies into.
    QString strProjectPath() const { return read(m_strProjectPath); }
    void setStrProjectPath(const QString& path) { write(m_strProjectPath, path); }
    int enumPhotoLineType() const { return read(m_enumPhotoLineType); }
    void setEnumPhotoLineType(int type) { write(m_enumPhotoLineType, type); }
    QImage imgPhotoLineThumb() const { return read(m_imgPhotoLineThumb); }
    void setImgPhotoLineThumb(const QImage& thumb) { write(m_imgPhotoLineThumb, thumb); }
    QImage imgTransitionThumb() const { return read(m_imgTransitionThumb); }
    void setImgTransitionThumb(const QImage& thumb) { write(m_imgTransitionThumb, thumb); }
    bool bItemIsInTheProject() const { return read(m_bItemIsInTheProject); }
    void setBItemIsInTheProject(bool v) { write(m_bItemIsInTheProject, v); }
    // YES: a slideshow picture is shown whole on black bars; NO: it is cut to 4:3 at the centre.
    bool bKeepStandardRatio() const { return read(m_bKeepStandardRatio); }
    void setBKeepStandardRatio(bool v) { write(m_bKeepStandardRatio, v); }

    std::shared_ptr<TransitionItem> oTransitionItem() const { return read(m_oTransitionItem); }
    std::shared_ptr<MotionStatusItem> oMotionStatusItem() const { return read(m_oMotionStatusItem); }
    std::shared_ptr<MotionItem> oMotionItem() const { return read(m_oMotionItem); }
    std::shared_ptr<ImageCropItem> oImageCropItem() const { return read(m_oImageCropItem); }
    std::shared_ptr<MaskItem> oMaskItem() const { return read(m_oMaskItem); }
    // The colour adjustment of a photo or clip; null for the base and the text slide.
    std::shared_ptr<FilterItem> oFilterItem() const { return read(m_oFilterItem); }

    // Durations in seconds.
    double motionDuration() const;
    // The transition's duration when it is in use, else 0.
    double transitionDuration() const;
    // The item's length on the track, its transition included.
    double renderDuration() const;
    // 0 for the base and the photo; a clip's length.
    virtual double videoLength() const { return 0; }
    // Nothing for the base and the photo; a clip fits its motion timing to its length.
    virtual void fixDuration() {}

    bool isTransitionUsed() const;
    void useTransitionOrNot(bool used);
    bool isCropFree() const;
    void setCropFreeOrNot(bool free);
    bool isMasked() const;
    bool isCustomMotion() const;
    bool isEqualMotionWith(const PhotoLineItem& other) const;
    bool isEqualTransitionWith(const PhotoLineItem& other) const;

    // Motion and transition templates; subtitle templates only for a text slide.
    bool canAcceptInfoDic(const QVariantMap& info) const;
    // Applies a template without asking canAcceptInfoDic() first; other kinds change nothing.
    void updateTheInfoDic(const QVariantMap& info);
    void updateMotionInfoDic(const QVariantMap& info);
    void updateTransitionInfoDic(const QVariantMap& info);
    QVariantMap motionRenderInfoDic() const;
    QVariantMap transitionRenderInfoDic() const;

    // Pictures for the renderers (t in seconds from the item's start); none from the base and
    // the text slide. Motion chain: rotated by the motion record, colour-adjusted. Slideshow
    // chain: rotated by the crop record, cropped, colour-adjusted and made 4:3.
    virtual CIImage sourceMotionCIImageAtTime(double t) const;
    virtual CIImage smallMotionCIImageAtTime(double t) const;
    virtual CIImage sourceSlideshowCIImageAtTime(double t) const;
    virtual CIImage smallSlideshowCIImageAtTime(double t) const;
    // The editors' picture: rotated by the given quarter turns and colour-adjusted, not cropped.
    virtual CIImage smallFilterCIImageWith(int quarterTurns) const;

    // 80 x 70 on black, the picture centred and scaled by aspect: covering the area (the excess
    // cut off) or fitting inside it (black bars). No picture gives no thumbnail.
    // Thumbnails are 80 x 70 on black.
    static constexpr int kThumbnailWidth = 80, kThumbnailHeight = 70;
    enum class ThumbnailFit { Cover, Fit };
    static QImage thumbnailOfImage(const CIImage& picture, ThumbnailFit fit);
    static QImage thumbnailOfImage(const QImage& picture, ThumbnailFit fit);
    // The kind's own thumbnail: covering for photos and clips, fitting for a text slide.
    virtual QImage thumbnailsOfImage(const CIImage& picture) const;
    void updateTransitionThumbnail(const CIImage& picture);
    // A bitmap of the picture at its own size; none for no picture or a side of 1 or less.
    static QImage NSImageFromCIImage(const CIImage& picture);

    // Saving a project. prepareToSave() starts a save: the photo and clip copies are numbered
    // from 1 again. A medium that could be neither linked nor copied is not named in the archive
    // and makes saveFailed() true; the store then abandons the save and calls revertSave(),
    // which puts every item's in-project names and paths back as they were before the save.
    static void prepareToSave();
    static bool saveFailed();
    static QStringList saveErrors();
    static void revertSave();

    // After decoding: rebuild the media paths inside the folder and reload thumbnail or decoder.
    virtual void updateProjectPathAfterIniting(const QString& folder);

    // "TransitionDurationApplyToAll": the transition takes the duration; its use stays.
    void transitionDurationApplyToAll(const Notification& notification);

    QString archiveClassName() const override { return QStringLiteral("PhotoLineItem"); }
    void encodeWithCoder(KeyedArchiver& coder) override;

protected:
    // The raw pictures of a photo or clip.
    virtual CIImage rawSourceImage(double) const { return {}; }
    virtual CIImage rawSmallImage(double) const { return {}; }
    CIImage motionChain(const CIImage& raw) const;
    CIImage slideshowChain(const CIImage& raw) const;
    // Colour-adjusts through the item's own filter object, one call at a time.
    CIImage applyFilter(const CIImage& picture) const;
    // The photo and clip kinds' filter record and "CIColorControls" object.
    void installFilter(std::shared_ptr<FilterItem> filterItem);
    void encodeFilter(KeyedArchiver& coder, const QString& itemKey, const QString& filterKey);
    // Links or copies one medium into the project folder; logs and records a failure.
    bool saveMediaFile(const QString& source, const QString& folder, const QString& name, const QString& what,
                       const QString& method);

private:
    void observeTransitionDuration();

    QString m_strProjectPath;
    int m_enumPhotoLineType = 0;
    QImage m_imgPhotoLineThumb;
    QImage m_imgTransitionThumb;
    bool m_bItemIsInTheProject = false;
    bool m_bKeepStandardRatio = false;
    std::shared_ptr<TransitionItem> m_oTransitionItem;
    std::shared_ptr<MotionStatusItem> m_oMotionStatusItem;
    std::shared_ptr<MotionItem> m_oMotionItem;
    std::shared_ptr<ImageCropItem> m_oImageCropItem;
    std::shared_ptr<MaskItem> m_oMaskItem;
    std::shared_ptr<FilterItem> m_oFilterItem;
    std::unique_ptr<CIFilter> m_oFilter;
    mutable std::mutex m_filterMutex;
    // Last, so it goes first: no notification reaches a half-destroyed item.
    NotificationToken m_transitionObserver;
};
