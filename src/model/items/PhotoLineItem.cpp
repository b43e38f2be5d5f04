/*
 * Joins the records of one photo track item (transition, motion, key frames, crop, mask, filter)
 * and derives durations, pictures, thumbnails and archive entries from them. A template dictionary
 * enters through updateTheInfoDic(), which spreads its values over the records. Pictures start
 * from the raw image of the concrete item and pass through rotation and filter, for the slideshow
 * also through crop and ratio. During a save, prepareToSave() opens the session in which
 * saveMediaFile() logs its failures for saveFailed() and saveErrors().
 */
#include "model/items/PhotoLineItem.h"

#include "foundation/KeyedUnarchiver.h"
#include "model/ModelLog.h"
#include "model/PictureFunctions.h"
#include "model/items/FilterItem.h"
#include "model/items/MediaSaveSession.h"
#include "model/items/PhotoLineItemImage.h"
#include "model/items/PhotoLineItemText.h"
#include "model/items/PhotoLineItemVideo.h"
#include "model/items/QuartzInfoKeys.h"
#include "picture/CIContext.h"
#include "picture/CIFilter.h"

#include <QDir>
#include <typeinfo>

namespace {

const CIContext& thumbnailContext()
{
    // One context serves all thumbnails and is built when the first is drawn.
    static const CIContext context;
    return context;
}

// An absent mask, for example, becomes a new MaskItem of (0, 0, 1, 1), which masks nothing.
template <class T>
std::shared_ptr<T> recordOrDefault(std::shared_ptr<T> record)
{
    return record ? record : std::make_shared<T>();
}

} // namespace

PhotoLineItem::PhotoLineItem()
    : m_oTransitionItem(std::make_shared<TransitionItem>()), m_oMotionStatusItem(std::make_shared<MotionStatusItem>()),
      m_oMotionItem(std::make_shared<MotionItem>()), m_oImageCropItem(std::make_shared<ImageCropItem>()),
      m_oMaskItem(std::make_shared<MaskItem>())
{
    observeTransitionDuration();
}

PhotoLineItem::PhotoLineItem(KeyedUnarchiver& coder)
{
    m_enumPhotoLineType = coder.decodeInt(QStringLiteral("BPI_PhotoLineType"));
    // Readers take the records for granted: a foreign archive without one gets a new record.
    m_oTransitionItem = recordOrDefault(coder.decodeObject<TransitionItem>(QStringLiteral("BPI_TransitionItem")));
    m_oMotionStatusItem = recordOrDefault(coder.decodeObject<MotionStatusItem>(QStringLiteral("BPI_MotionStatusItem")));
    m_oMotionItem = recordOrDefault(coder.decodeObject<MotionItem>(QStringLiteral("BPI_MotionItem")));
    // The crop's key starts with IPI_, not BPI_ like its neighbours; encodeWithCoder() writes it
    // the same way.
    m_oImageCropItem = recordOrDefault(coder.decodeObject<ImageCropItem>(QStringLiteral("IPI_ImageCropItem")));
    m_oMaskItem = recordOrDefault(coder.decodeObject<MaskItem>(QStringLiteral("BPI_MaskItem")));
    m_bItemIsInTheProject = true;
    // Both constructors have to register, or the item would miss duration changes meant for all.
    // The filter isn't set here: until installFilter() runs, the motion and slideshow pictures
    // come out null.
    observeTransitionDuration();
}

PhotoLineItem::~PhotoLineItem() = default;

void PhotoLineItem::observeTransitionDuration()
{
    // The callback captures this, so the registration held in m_transitionObserver must not
    // outlive the item.
    m_transitionObserver = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("TransitionDurationApplyToAll"), nullptr,
        [this](const Notification& note) { transitionDurationApplyToAll(note); });
}

std::shared_ptr<PhotoLineItemImage> PhotoLineItem::itemWithSourceImagePath(const QString& sourceImagePath,
                                                                           const QString& smallImagePath)
{
    return PhotoLineItemImage::itemWithSourceImagePath(sourceImagePath, smallImagePath);
}

std::shared_ptr<PhotoLineItemVideo> PhotoLineItem::itemWithVideoPath(const QString& videoPath)
{
    return PhotoLineItemVideo::itemWithVideoPath(videoPath);
}

std::shared_ptr<PhotoLineItemText> PhotoLineItem::itemWithText(const QString& text)
{
    return PhotoLineItemText::itemWithText(text);
}

// ---- durations ----

double PhotoLineItem::motionDuration() const
{
    return oMotionItem()->dDuration();
}

double PhotoLineItem::transitionDuration() const
{
    // Fetched once, so the flag and the duration come from the same record. A transition that is
    // switched off keeps its stored duration but counts as 0.
    const auto transition = oTransitionItem();
    return transition->bBeUsed() ? transition->dDuration() : 0.0;
}

double PhotoLineItem::renderDuration() const
{
    // A 2 s transition before a 5 s motion gives 7; with the transition off it is 5.
    return transitionDuration() + motionDuration();
}

bool PhotoLineItem::isTransitionUsed() const
{
    return oTransitionItem()->bBeUsed();
}

void PhotoLineItem::useTransitionOrNot(bool used)
{
    oTransitionItem()->setBBeUsed(used);
}

bool PhotoLineItem::isCropFree() const
{
    return oImageCropItem()->bIsFreeCroped();
}

void PhotoLineItem::setCropFreeOrNot(bool free)
{
    oImageCropItem()->setBIsFreeCroped(free);
}

bool PhotoLineItem::isMasked() const
{
    return oMaskItem()->isMasked();
}

bool PhotoLineItem::isCustomMotion() const
{
    // The same string that MotionItem::makeMotionCustom() sets; the two have to change together.
    return oMotionItem()->strMotionName() == QLatin1String("Custom.qtz");
}

bool PhotoLineItem::isEqualMotionWith(const PhotoLineItem& other) const
{
    // Only the names count: items with different timings are equal here, and so are two without a
    // name.
    return oMotionItem()->strMotionName() == other.oMotionItem()->strMotionName();
}

bool PhotoLineItem::isEqualTransitionWith(const PhotoLineItem& other) const
{
    return oTransitionItem()->strTransitionName() == other.oTransitionItem()->strTransitionName();
}

// ---- templates ----

bool PhotoLineItem::canAcceptInfoDic(const QVariantMap& info) const
{
    const QString type = info.value(QuartzInfoKeys::QuartzType).toString();
    if (type == QuartzInfoKeys::TypeMotion || type == QuartzInfoKeys::TypeTransition)
        return true;
    // typeid compares the exact dynamic type, so a class derived from PhotoLineItemText would be
    // turned down.
    if (type == QuartzInfoKeys::TypeSubtitle)
        return typeid(*this) == typeid(PhotoLineItemText);
    return false;
}

void PhotoLineItem::updateTheInfoDic(const QVariantMap& info)
{
    // The item's kind isn't checked here, so a caller should ask canAcceptInfoDic() first.
    // Subtitle templates carry the same data as motion templates and take the same path; an
    // unknown type changes nothing.
    const QString type = info.value(QuartzInfoKeys::QuartzType).toString();
    if (type == QuartzInfoKeys::TypeMotion || type == QuartzInfoKeys::TypeSubtitle)
        updateMotionInfoDic(info);
    else if (type == QuartzInfoKeys::TypeTransition)
        updateTransitionInfoDic(info);
}

void PhotoLineItem::updateMotionInfoDic(const QVariantMap& info)
{
    const auto motion = oMotionItem();
    motion->setStrMotionName(info.value(QuartzInfoKeys::QuartzName).toString());
    // standardize() derives the end-at and the editor copies from the duration, so the duration
    // goes in first. A BestDuration of 8 gives an end-at of 8 and eases of 1 s. fixDuration()
    // follows last, since standardize() would overwrite what it sets.
    motion->setDDuration(info.value(QuartzInfoKeys::BestDuration).toDouble());
    motion->standardize();
    fixDuration();

    const QVariantMap arguments = info.value(QuartzInfoKeys::DefaultArguments).toMap();
    // A missing FromInfo or ToInfo arrives as an empty map and gives a key frame of zeros.
    oMotionStatusItem()->updateWithStartInfo(arguments.value(QuartzInfoKeys::FromInfo).toMap(),
                                             arguments.value(QuartzInfoKeys::ToInfo).toMap());
    // A template without a mask rectangle leaves the picture unmasked rather than hidden.
    if (arguments.contains(QuartzInfoKeys::MaskInfo)) {
        const QVariantMap mask = arguments.value(QuartzInfoKeys::MaskInfo).toMap();
        const auto maskItem = oMaskItem();
        maskItem->setDX(mask.value(QStringLiteral("X")).toDouble());
        maskItem->setDY(mask.value(QStringLiteral("Y")).toDouble());
        maskItem->setDWidth(mask.value(QStringLiteral("Width")).toDouble());
        maskItem->setDHeight(mask.value(QStringLiteral("Height")).toDouble());
    }
}

void PhotoLineItem::updateTransitionInfoDic(const QVariantMap& info)
{
    const auto transition = oTransitionItem();
    transition->setStrTransitionName(info.value(QuartzInfoKeys::QuartzName).toString());
    transition->setDDuration(info.value(QuartzInfoKeys::BestDuration).toDouble());
    // Applying a template also switches the transition on, so its duration now counts in
    // renderDuration().
    transition->setBBeUsed(true);
}

QVariantMap PhotoLineItem::motionRenderInfoDic() const
{
    // Text slides ask for a subtitle template, matching the kind that canAcceptInfoDic() reserves
    // for them.
    const bool textSlide = typeid(*this) == typeid(PhotoLineItemText);
    return {{QuartzInfoKeys::QuartzType, textSlide ? QuartzInfoKeys::TypeSubtitle : QuartzInfoKeys::TypeMotion},
            {QuartzInfoKeys::QuartzName, oMotionItem()->strMotionName()}};
}

QVariantMap PhotoLineItem::transitionRenderInfoDic() const
{
    return {{QuartzInfoKeys::QuartzType, QuartzInfoKeys::TypeTransition},
            {QuartzInfoKeys::QuartzName, oTransitionItem()->strTransitionName()}};
}

// ---- pictures ----

CIImage PhotoLineItem::sourceMotionCIImageAtTime(double t) const
{
    // Without a filter record the item isn't set up yet, so the raw picture isn't even asked for.
    // The three methods below keep the same rule.
    return m_oFilterItem ? motionChain(rawSourceImage(t)) : CIImage();
}

CIImage PhotoLineItem::smallMotionCIImageAtTime(double t) const
{
    return m_oFilterItem ? motionChain(rawSmallImage(t)) : CIImage();
}

CIImage PhotoLineItem::sourceSlideshowCIImageAtTime(double t) const
{
    return m_oFilterItem ? slideshowChain(rawSourceImage(t)) : CIImage();
}

CIImage PhotoLineItem::smallSlideshowCIImageAtTime(double t) const
{
    return m_oFilterItem ? slideshowChain(rawSmallImage(t)) : CIImage();
}

CIImage PhotoLineItem::smallFilterCIImageWith(int) const
{
    return {};
}

CIImage PhotoLineItem::applyFilter(const CIImage& picture) const
{
    // The one filter object has its inputs set from the record at every use, so two threads
    // drawing at once would otherwise mix their settings.
    std::lock_guard<std::mutex> lock(m_filterMutex);
    return filterCIImage(picture, m_oFilterItem.get(), m_oFilter.get());
}

CIImage PhotoLineItem::motionChain(const CIImage& raw) const
{
    // The motion picture turns by the key frame record's rotation and ignores the crop;
    // slideshowChain() turns by the crop record's own rotation.
    const CIImage turned = rotateCIImage(raw, static_cast<unsigned>(oMotionStatusItem()->enumRotationDegree()));
    return applyFilter(turned);
}

CIImage PhotoLineItem::slideshowChain(const CIImage& raw) const
{
    const auto crop = oImageCropItem();
    // The crop ratios are fractions of the turned picture, so turning has to come before cropping.
    // With a quarter turn applied afterwards, a crop narrow in width would take its strip from the
    // wrong axis.
    const CIImage turned = rotateCIImage(raw, static_cast<unsigned>(crop->enumRotationDegree()));
    const CIImage cropped = cropCIImage(turned, crop.get());
    const CIImage filtered = applyFilter(cropped);
    // Both branches aim at kStandardRatio: one keeps the whole picture and fills up with black,
    // the other cuts off what doesn't fit.
    if (bKeepStandardRatio())
        return standardRatioFilledCIImage(filtered, kStandardRatio, QColor(Qt::black));
    return standardRatioCuttedCIImage(filtered, kStandardRatio);
}

void PhotoLineItem::installFilter(std::shared_ptr<FilterItem> filterItem)
{
    // Set while the item is made, before any other thread sees it.
    m_oFilterItem = filterItem ? std::move(filterItem) : std::make_shared<FilterItem>();
    // Both members are set together, and a null argument gets a default record, so the null checks
    // in the picture methods pass from here on.
    m_oFilter = CIFilter::filterWithName(QStringLiteral("CIColorControls"));
}

void PhotoLineItem::encodeFilter(KeyedArchiver& coder, const QString& itemKey, const QString& filterKey)
{
    coder.encodeObject(itemKey, m_oFilterItem);
    // Every use sets the filter's inputs from the record, so its kind and settings are kept
    // for the record only.
    QVariantMap filter{{QStringLiteral("FilterName"), QStringLiteral("CIColorControls")}};
    // Without a record the dictionary holds the filter name alone. values() returns the three
    // settings in one call.
    if (m_oFilterItem) {
        const FilterItem::Values v = m_oFilterItem->values();
        filter.insert(QStringLiteral("inputSaturation"), v.saturation);
        filter.insert(QStringLiteral("inputBrightness"), v.brightness);
        filter.insert(QStringLiteral("inputContrast"), v.contrast);
    }
    coder.encodeDictionary(filterKey, filter);
}

// ---- thumbnails ----

QImage PhotoLineItem::thumbnailOfImage(const CIImage& picture, ThumbnailFit fit)
{
    if (picture.isNull())
        return {};
    const CIRect extent = picture.extent();
    // The ratio below divides by the height, and an unbounded picture has no size to scale from.
    if (extent.isEmpty() || extent.isInfinite())
        return {};
    constexpr double kWidth = kThumbnailWidth, kHeight = kThumbnailHeight;
    constexpr double kRatio = kWidth / kHeight;
    const double r = extent.width / extent.height;
    double w = kWidth, h = kHeight;
    const bool wider = r > kRatio;
    const bool taller = r < kRatio;
    // Cover enlarges the side that would fall short, the other mode shrinks the side that would
    // stick out. If the thumbnail were 160 by 90, a 2:1 picture would be drawn 180 by 90 with
    // Cover and 160 by 80 without. At equal ratios neither branch applies and the picture fills
    // the thumbnail exactly.
    if (fit == ThumbnailFit::Cover) {
        if (wider) {
            w = kHeight * r;
        } else if (taller) {
            h = kWidth / r;
        }
    } else {
        if (wider) {
            h = kWidth / r;
        } else if (taller) {
            w = kHeight * r;
        }
    }
    QImage thumb(int(kWidth), int(kHeight), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the bars beside a shrunken picture show this fill.
    thumb.fill(Qt::black);
    // Half the difference centres the picture. In the 160 by 90 example Cover starts at x = -10
    // and loses 10 on either side, while the shrunken picture starts at y = 5 between two bars.
    thumbnailContext().drawImage(picture, thumb, CIRect((kWidth - w) / 2, (kHeight - h) / 2, w, h), extent);
    return thumb;
}

QImage PhotoLineItem::thumbnailOfImage(const QImage& picture, ThumbnailFit fit)
{
    return thumbnailOfImage(CIImage::imageWithQImage(picture), fit);
}

QImage PhotoLineItem::thumbnailsOfImage(const CIImage& picture) const
{
    return thumbnailOfImage(picture, ThumbnailFit::Cover);
}

void PhotoLineItem::updateTransitionThumbnail(const CIImage& picture)
{
    setImgTransitionThumb(thumbnailsOfImage(picture));
}

QImage PhotoLineItem::NSImageFromCIImage(const CIImage& picture)
{
    if (picture.isNull())
        return {};
    const CIRect extent = picture.extent();
    // Written as negations so that a NaN size is refused too. A side of exactly 1 is also refused.
    if (!(extent.width > 1) || !(extent.height > 1) || extent.isInfinite())
        return {};
    return thumbnailContext().createQImage(picture);
}

// ---- saving ----

void PhotoLineItem::prepareToSave()
{
    // Has to run before the first saveMediaFile() of a save, because it clears the failures and
    // undo steps of the last one.
    MediaSaveSession::begin();
}

bool PhotoLineItem::saveFailed()
{
    return MediaSaveSession::failed();
}

QStringList PhotoLineItem::saveErrors()
{
    return MediaSaveSession::failures();
}

void PhotoLineItem::revertSave()
{
    MediaSaveSession::revert();
}

bool PhotoLineItem::saveMediaFile(const QString& source, const QString& folder, const QString& name,
                                  const QString& what, const QString& method)
{
    QString error;
    // An empty folder gives an empty target, which linkOrCopy() refuses. Plain joining would yield
    // "/name", a file in the root directory.
    const QString target = folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
    if (MediaSaveSession::linkOrCopy(source, target, &error))
        return true;
    const QString line = QStringLiteral("\nError In: %1\nItem Copy %2\n%3").arg(method, what, error);
    // noquote() prints the line breaks in the message as they are instead of escaping them.
    qCWarning(lcModel).noquote() << line;
    // Recorded as well as returned, so saveFailed() reports the loss even when a caller goes on
    // with the next file.
    MediaSaveSession::recordFailure(line);
    return false;
}

void PhotoLineItem::updateProjectPathAfterIniting(const QString&)
{
}

void PhotoLineItem::transitionDurationApplyToAll(const Notification& notification)
{
    bool ok = false;
    // A missing or non-numeric value clears ok and leaves the duration alone; a real 0 is applied.
    const double duration = notification.userInfo.value(QStringLiteral("TransitionDuration")).toDouble(&ok);
    if (ok)
        oTransitionItem()->setDDuration(duration);
}

void PhotoLineItem::encodeWithCoder(KeyedArchiver& coder)
{
    // Mirrors the decoding constructor key for key. The filter isn't among these entries, as
    // encodeFilter() writes it under keys its caller chooses. The in-project flag isn't written
    // either: decoding sets it to true.
    coder.encodeInt(QStringLiteral("BPI_PhotoLineType"), enumPhotoLineType());
    coder.encodeObject(QStringLiteral("BPI_TransitionItem"), oTransitionItem());
    coder.encodeObject(QStringLiteral("BPI_MotionStatusItem"), oMotionStatusItem());
    coder.encodeObject(QStringLiteral("BPI_MotionItem"), oMotionItem());
    coder.encodeObject(QStringLiteral("IPI_ImageCropItem"), oImageCropItem());
    coder.encodeObject(QStringLiteral("BPI_MaskItem"), oMaskItem());
}
