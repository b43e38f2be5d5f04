#pragma once
// A slideshow segment of the photo/video track: a group of photos and clips that a slideshow
// template animates over a background, entered through a transition. The photo list is not
// archived: the track entry puts its tiles' items back after reading.
//
// Threads: the render thread reads the segment while the main thread edits its records and
// the track entry changes its photo list; the list is handed out as a snapshot.
#include "foundation/KeyedArchiver.h"
#include "foundation/NotificationCenter.h"
#include "model/items/GuardedRecord.h"
#include "model/items/SlideshowBGItem.h"
#include "model/items/SlideshowItem.h"
#include "model/items/TransitionItem.h"
#include "picture/CIImage.h"

#include <QImage>
#include <QVariantMap>
#include <memory>
#include <vector>

class KeyedUnarchiver;
class PhotoLineItem;

class SlideLineItem : public Archivable, protected GuardedRecord {
public:
    using PhotoList = std::vector<std::shared_ptr<PhotoLineItem>>;

    // Observes "TransitionDurationApplyToAll"; new records with their defaults; no photos.
    SlideLineItem();
    // Reads the thumbnail and the records (a missing record is a new default one); no photos.
    explicit SlideLineItem(KeyedUnarchiver& coder);
    ~SlideLineItem() override;

    QImage imgTransitionThumb() const { return read(m_imgTransitionThumb); }
    void setImgTransitionThumb(const QImage& thumb) { write(m_imgTransitionThumb, thumb); }
    std::shared_ptr<SlideshowItem> oSlideshowItem() const { return read(m_oSlideshowItem); }
    std::shared_ptr<TransitionItem> oTransitionItem() const { return read(m_oTransitionItem); }
    std::shared_ptr<SlideshowBGItem> oSlideshowBGItem() const { return read(m_oSlideshowBGItem); }

    // The photos in playing order, as a snapshot.
    PhotoList mtAryPhotoLineItems() const { return read(m_mtAryPhotoLineItems); }
    void setMtAryPhotoLineItems(PhotoList photos);
    void addPhotoLineItem(std::shared_ptr<PhotoLineItem> photo);
    // At index (clamped to the list's end).
    void insertPhotoLineItem(std::shared_ptr<PhotoLineItem> photo, std::size_t index);
    void removePhotoLineItem(const std::shared_ptr<PhotoLineItem>& photo);
    void removeAllPhotoLineItems();
    std::size_t photoCount() const;

    bool canAcceptInfoDic(const QVariantMap& info) const;
    // Slideshow templates into the slideshow record (the maximum stays), transition templates
    // into the transition; others change nothing. Missing numbers read 0.
    void updateTheInfoDic(const QVariantMap& info);
    // NO for a text slide only.
    bool canAcceptPhotoLineItem(const PhotoLineItem& photo) const;

    // d x first ratio for the first photo, d x last ratio for the last (with more than one),
    // d for the others, plus the lengths of the clips.
    double slideshowDuration() const;
    double transitionDuration() const;
    double renderDuration() const;
    double slideshowMetaDuration() const;
    // Time per photo over the template's own: how far the template's time is stretched. A
    // standard duration of 0 (or one that is not finite) gives 1; the stored values stay.
    double slideshowMetaRatio() const;
    double slideshowFirstRatio() const;
    double slideshowLastRatio() const;
    double slideshowVideoStartRatio() const;
    QString slideshowName() const;

    bool isTransitionUsed() const;
    void useTransitionOrNot(bool used);
    QVariantMap transitionRenderInfoDic() const;
    // The transition thumbnail, covering 80 x 70 as the photo items' do.
    void updateTransitionThumbnail(const CIImage& picture);

    void transitionDurationApplyToAll(const Notification& notification);

    QString archiveClassName() const override { return QStringLiteral("SlideLineItem"); }
    void encodeWithCoder(KeyedArchiver& coder) override;

private:
    void observeTransitionDuration();

    QImage m_imgTransitionThumb;
    std::shared_ptr<SlideshowItem> m_oSlideshowItem;
    std::shared_ptr<TransitionItem> m_oTransitionItem;
    std::shared_ptr<SlideshowBGItem> m_oSlideshowBGItem;
    PhotoList m_mtAryPhotoLineItems;
    NotificationToken m_transitionObserver;
};
