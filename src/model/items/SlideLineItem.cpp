/*
 * Holds a segment's photo list together with its slideshow, transition and background records, and
 * computes from them how long the segment plays. Template dictionaries are routed by their type
 * string to the slideshow or the transition record, and the duration methods read those records
 * afresh on each call, so nothing needs recalculating after an edit. Changes to the photo list
 * happen under the record mutex, while calculations work on a snapshot. A notification can set the
 * transition duration from outside.
 */
#include "model/items/SlideLineItem.h"

#include "foundation/KeyedUnarchiver.h"
#include "model/items/PhotoLineItem.h"
#include "model/items/PhotoLineItemText.h"
#include "model/items/QuartzInfoKeys.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace {
// Both constructors leave the three records non-null, because the methods below dereference them
// without checking.
template <class T>
std::shared_ptr<T> recordOrDefault(std::shared_ptr<T> record)
{
    return record ? record : std::make_shared<T>();
}
} // namespace

SlideLineItem::SlideLineItem()
    : m_oSlideshowItem(std::make_shared<SlideshowItem>()), m_oTransitionItem(std::make_shared<TransitionItem>()),
      m_oSlideshowBGItem(std::make_shared<SlideshowBGItem>())
{
    observeTransitionDuration();
}

SlideLineItem::SlideLineItem(KeyedUnarchiver& coder)
{
    m_imgTransitionThumb = coder.decodeImage(QStringLiteral("SLI_TransitionThumb"));
    m_oSlideshowItem = recordOrDefault(coder.decodeObject<SlideshowItem>(QStringLiteral("SLI_SlideshowItem")));
    m_oTransitionItem = recordOrDefault(coder.decodeObject<TransitionItem>(QStringLiteral("SLI_TransitionItem")));
    m_oSlideshowBGItem = recordOrDefault(coder.decodeObject<SlideshowBGItem>(QStringLiteral("SLI_SlideshowBGItem")));
    observeTransitionDuration();
}

SlideLineItem::~SlideLineItem() = default;

// Called by both constructors. The callback captures a plain this, so the registration must not
// outlive the segment. Its token is the last member declared and is therefore destroyed before the
// records the callback uses.
void SlideLineItem::observeTransitionDuration()
{
    m_transitionObserver = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("TransitionDurationApplyToAll"), nullptr,
        [this](const Notification& note) { transitionDurationApplyToAll(note); });
}

// The replaced list dies after the inner block, so photo destructors run without the mutex held.
// Entries must not be null, since slideshowDuration() dereferences each of them.
void SlideLineItem::setMtAryPhotoLineItems(PhotoList photos)
{
    PhotoList previous;
    {
        std::lock_guard<std::mutex> lock(recordMutex());
        previous = std::exchange(m_mtAryPhotoLineItems, std::move(photos));
    }
}

void SlideLineItem::addPhotoLineItem(std::shared_ptr<PhotoLineItem> photo)
{
    // A null photo is ignored, which keeps it out of the loop in slideshowDuration().
    if (!photo)
        return;
    std::lock_guard<std::mutex> lock(recordMutex());
    m_mtAryPhotoLineItems.push_back(std::move(photo));
}

void SlideLineItem::insertPhotoLineItem(std::shared_ptr<PhotoLineItem> photo, std::size_t index)
{
    if (!photo)
        return;
    std::lock_guard<std::mutex> lock(recordMutex());
    // With three photos, index 10 becomes 3 and the photo is appended; an iterator past the end
    // would be undefined behaviour.
    index = std::min(index, m_mtAryPhotoLineItems.size());
    m_mtAryPhotoLineItems.insert(m_mtAryPhotoLineItems.begin() + std::ptrdiff_t(index), std::move(photo));
}

void SlideLineItem::removePhotoLineItem(const std::shared_ptr<PhotoLineItem>& photo)
{
    // Released after the lock: the last owner's destructor must not run under it.
    std::shared_ptr<PhotoLineItem> removed;
    std::lock_guard<std::mutex> lock(recordMutex());
    // Matches by pointer, not by content, and removes the first match only; an unknown photo
    // changes nothing.
    auto it = std::find(m_mtAryPhotoLineItems.begin(), m_mtAryPhotoLineItems.end(), photo);
    if (it != m_mtAryPhotoLineItems.end()) {
        removed = std::move(*it);
        m_mtAryPhotoLineItems.erase(it);
    }
}

void SlideLineItem::removeAllPhotoLineItems()
{
    setMtAryPhotoLineItems({});
}

std::size_t SlideLineItem::photoCount() const
{
    std::lock_guard<std::mutex> lock(recordMutex());
    return m_mtAryPhotoLineItems.size();
}

// Accepts the same two types that updateTheInfoDic() handles, so a new type has to be added in
// both.
bool SlideLineItem::canAcceptInfoDic(const QVariantMap& info) const
{
    const QString type = info.value(QuartzInfoKeys::QuartzType).toString();
    return type == QuartzInfoKeys::TypeSlideshow || type == QuartzInfoKeys::TypeTransition;
}

void SlideLineItem::updateTheInfoDic(const QVariantMap& info)
{
    const QString type = info.value(QuartzInfoKeys::QuartzType).toString();
    if (type == QuartzInfoKeys::TypeSlideshow) {
        oSlideshowItem()->updateWithTemplateInfo(info);
    } else if (type == QuartzInfoKeys::TypeTransition) {
        const auto transition = oTransitionItem();
        transition->setStrTransitionName(info.value(QuartzInfoKeys::QuartzName).toString());
        // Transitions take their time from BestDuration, whereas the slideshow record reads
        // NormalDuration. Applying a transition template also switches the transition on.
        transition->setDDuration(info.value(QuartzInfoKeys::BestDuration).toDouble());
        transition->setBBeUsed(true);
    }
}

bool SlideLineItem::canAcceptPhotoLineItem(const PhotoLineItem& photo) const
{
    // Compares the exact dynamic type, so a class derived from PhotoLineItemText would be
    // accepted.
    return typeid(photo) != typeid(PhotoLineItemText);
}

// With d = 5, first ratio 0.5 and last ratio 2, three photos give 2.5 + 5 + 10 = 17.5 s, and a 12
// s clip among them raises that to 29.5 s. An empty list gives 0. Working on a snapshot means the
// record mutex is not held while videoLength() is called.
double SlideLineItem::slideshowDuration() const
{
    const PhotoList photos = mtAryPhotoLineItems();
    const auto slideshow = oSlideshowItem();
    const double d = slideshow->dDuration();
    const double first = slideshow->dFirstRatio();
    const double last = slideshow->dLastRatio();
    const std::size_t n = photos.size();
    double total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Tested before the last position, so a single photo gets the first ratio and not both.
        if (i == 0)
            total += d * first;
        else if (i == n - 1)
            total += d * last;
        else
            total += d;
        total += photos[i]->videoLength();
    }
    return total;
}

// An unused transition counts as 0 but keeps its stored duration, so switching it on again brings
// back the earlier time.
double SlideLineItem::transitionDuration() const
{
    const auto transition = oTransitionItem();
    return transition->bBeUsed() ? transition->dDuration() : 0.0;
}

double SlideLineItem::renderDuration() const
{
    return transitionDuration() + slideshowDuration();
}

double SlideLineItem::slideshowMetaDuration() const
{
    return oSlideshowItem()->dDuration();
}

// With 8 s per photo and a standard of 5 s the result is 1.6. Right after a template is applied
// both durations are equal and the result is 1.
double SlideLineItem::slideshowMetaRatio() const
{
    const auto slideshow = oSlideshowItem();
    const double standard = slideshow->dStandardDuration();
    // NaN is not equal to 0, so the separate finite test is what catches it before the division.
    if (standard == 0 || !std::isfinite(standard))
        return 1.0;
    return slideshow->dDuration() / standard;
}

double SlideLineItem::slideshowFirstRatio() const
{
    return oSlideshowItem()->dFirstRatio();
}

double SlideLineItem::slideshowLastRatio() const
{
    return oSlideshowItem()->dLastRatio();
}

double SlideLineItem::slideshowVideoStartRatio() const
{
    return oSlideshowItem()->dVideoStartRatio();
}

QString SlideLineItem::slideshowName() const
{
    return oSlideshowItem()->strSlideshowName();
}

bool SlideLineItem::isTransitionUsed() const
{
    return oTransitionItem()->bBeUsed();
}

void SlideLineItem::useTransitionOrNot(bool used)
{
    oTransitionItem()->setBBeUsed(used);
}

// Carries only type and name; the duration has to be read from transitionDuration().
QVariantMap SlideLineItem::transitionRenderInfoDic() const
{
    return {{QuartzInfoKeys::QuartzType, QuartzInfoKeys::TypeTransition},
            {QuartzInfoKeys::QuartzName, oTransitionItem()->strTransitionName()}};
}

void SlideLineItem::updateTransitionThumbnail(const CIImage& picture)
{
    setImgTransitionThumb(PhotoLineItem::thumbnailOfImage(picture, PhotoLineItem::ThumbnailFit::Cover));
}

void SlideLineItem::transitionDurationApplyToAll(const Notification& notification)
{
    bool ok = false;
    const double duration = notification.userInfo.value(QStringLiteral("TransitionDuration")).toDouble(&ok);
    // A missing or non-numeric value converts to 0 with ok false; without this test such a
    // notification would reset the duration to 0. The used flag is left alone, so an unused
    // transition takes the new duration too.
    if (ok)
        oTransitionItem()->setDDuration(duration);
}

// The keys must match those read by the unarchiving constructor.
void SlideLineItem::encodeWithCoder(KeyedArchiver& coder)
{
    coder.encodeImage(QStringLiteral("SLI_TransitionThumb"), imgTransitionThumb());
    coder.encodeObject(QStringLiteral("SLI_SlideshowItem"), oSlideshowItem());
    coder.encodeObject(QStringLiteral("SLI_TransitionItem"), oTransitionItem());
    coder.encodeObject(QStringLiteral("SLI_SlideshowBGItem"), oSlideshowBGItem());
}
