/*
 * Stores which slideshow template a segment uses and how its time is divided, and converts that
 * state to and from template dictionaries and archives. Applying a template replaces the names,
 * durations and ratios in one step; later edits to the duration leave the standard duration as the
 * reference for measuring the stretch. The render dictionaries carry only a type and a name, so
 * timing has to be read from the record.
 */
#include "model/items/SlideshowItem.h"

#include "foundation/KeyedUnarchiver.h"
#include "model/items/QuartzInfoKeys.h"

SlideshowItem::SlideshowItem()
    : m_dDuration(5), m_dStandardDuration(5), m_dMaxDuration(20), m_dFirstRatio(1), m_dLastRatio(1),
      m_dVideoStartRatio(0.5)
{
}

// Values are taken as stored, without range checks; SlideLineItem::slideshowMetaRatio() therefore
// guards against a zero standard duration itself.
SlideshowItem::SlideshowItem(KeyedUnarchiver& coder)
{
    m_strSlideshowName = coder.decodeString(QStringLiteral("SI_SlideName"));
    m_strValidIndexsName = coder.decodeString(QStringLiteral("SI_IndexName"));
    m_dDuration = coder.decodeDouble(QStringLiteral("SI_SlideDuration"));
    m_dStandardDuration = coder.decodeDouble(QStringLiteral("SI_BestDuration"));
    m_dMaxDuration = coder.decodeDouble(QStringLiteral("SI_MaxDuration"));
    m_dFirstRatio = coder.decodeDouble(QStringLiteral("SI_FirstRatio"));
    m_dLastRatio = coder.decodeDouble(QStringLiteral("SI_LastRatio"));
    m_dVideoStartRatio = coder.decodeDouble(QStringLiteral("SI_VideoStartRatio"));
}

void SlideshowItem::updateWithTemplateInfo(const QVariantMap& info)
{
    std::lock_guard<std::mutex> lock(recordMutex());
    m_strSlideshowName = info.value(QuartzInfoKeys::QuartzName).toString();
    m_strValidIndexsName = info.value(QuartzInfoKeys::QuartzIndex).toString();
    m_dDuration = info.value(QuartzInfoKeys::NormalDuration).toDouble();
    // Starting both durations equal means the template plays unstretched. With NormalDuration 4
    // both become 4; a later setDDuration(6) leaves the standard at 4, a stretch of 1.5. The new
    // duration is not limited to the kept maximum.
    m_dStandardDuration = m_dDuration;
    m_dFirstRatio = info.value(QuartzInfoKeys::FirstRatio).toDouble();
    m_dLastRatio = info.value(QuartzInfoKeys::LastRatio).toDouble();
    m_dVideoStartRatio = info.value(QuartzInfoKeys::VideoStartRatio).toDouble();
}

QVariantMap SlideshowItem::slideshowRenderInfoDic() const
{
    return {{QuartzInfoKeys::QuartzType, QuartzInfoKeys::TypeSlideshow},
            {QuartzInfoKeys::QuartzName, strSlideshowName()}};
}

QVariantMap SlideshowItem::validIndexsRenderInfoDic() const
{
    return {{QuartzInfoKeys::QuartzType, QuartzInfoKeys::TypeIndexs},
            {QuartzInfoKeys::QuartzName, strValidIndexsName()}};
}

void SlideshowItem::encodeWithCoder(KeyedArchiver& coder)
{
    // Held for the whole write, so an archive cannot mix values from before and after
    // updateWithTemplateInfo().
    std::lock_guard<std::mutex> lock(recordMutex());
    coder.encodeString(QStringLiteral("SI_SlideName"), m_strSlideshowName);
    coder.encodeString(QStringLiteral("SI_IndexName"), m_strValidIndexsName);
    coder.encodeDouble(QStringLiteral("SI_SlideDuration"), m_dDuration);
    // The key says "BestDuration" but holds the standard duration, which templates supply as
    // NormalDuration. The constructor reads the same key, so both must change together.
    coder.encodeDouble(QStringLiteral("SI_BestDuration"), m_dStandardDuration);
    coder.encodeDouble(QStringLiteral("SI_MaxDuration"), m_dMaxDuration);
    coder.encodeDouble(QStringLiteral("SI_FirstRatio"), m_dFirstRatio);
    coder.encodeDouble(QStringLiteral("SI_LastRatio"), m_dLastRatio);
    coder.encodeDouble(QStringLiteral("SI_VideoStartRatio"), m_dVideoStartRatio);
}
