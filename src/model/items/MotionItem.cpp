/*
 * Maintains two sets of motion timing in one record: committed values, which timing() hands out,
 * and editor copies with UI in their names. standardize() derives both sets from the duration,
 * while checkMotionInfo() goes from the editor copies to the committed values and trims them on
 * the way. The presets and the clip rule overwrite both sides, so the two agree on duration and
 * end-at afterwards. Methods that touch several fields hold recordMutex() for the whole change.
 */
#include "model/items/MotionItem.h"

#include "foundation/KeyedUnarchiver.h"

#include <algorithm>

MotionItem::MotionItem()
{
    // The duration has to be set before standardizeLocked(), which copies it: end-at, editor
    // duration and editor end-at all become 5.
    m_dMaxDuration = 20;
    m_dDuration = 5;
    standardizeLocked();
}

MotionItem::MotionItem(KeyedUnarchiver& coder)
{
    m_enumMotionType = coder.decodeInt(QStringLiteral("MI_MotionType"));
    m_strMotionName = coder.decodeString(QStringLiteral("MI_MotionName"));
    m_dMaxDuration = coder.decodeDouble(QStringLiteral("MI_MaximumDuration"));
    m_dDuration = coder.decodeDouble(QStringLiteral("MI_WholeDuration"));
    m_dFadeInDuration = coder.decodeDouble(QStringLiteral("MI_FadeInDuration"));
    m_dFadeOutDuration = coder.decodeDouble(QStringLiteral("MI_FadeOutDuration"));
    // The end-at is stored under a FadeOutEndAt key; encodeWithCoder() writes it under the same
    // one.
    m_dMotionEndAt = coder.decodeDouble(QStringLiteral("MI_FadeOutEndAt"));
    m_dUIDuration = coder.decodeDouble(QStringLiteral("MI_UIDuration"));
    m_dUIFadeInDuration = coder.decodeDouble(QStringLiteral("MI_UIFadeInDuration"));
    m_dUIFadeOutDuration = coder.decodeDouble(QStringLiteral("MI_UIFadeOutDuration"));
    m_dUIMotionEndAt = coder.decodeDouble(QStringLiteral("MI_UIMotionEndAt"));
}

MotionItem::Timing MotionItem::timing() const
{
    std::lock_guard<std::mutex> lock(recordMutex());
    return {m_dDuration, m_dFadeInDuration, m_dFadeOutDuration, m_dMotionEndAt};
}

// The caller holds recordMutex(), except in the constructor, where no one else has the object yet.
// Committed values come first because the editor copies are taken from them.
void MotionItem::standardizeLocked()
{
    m_dFadeInDuration = 1;
    m_dFadeOutDuration = 1;
    m_dMotionEndAt = m_dDuration;
    m_dUIDuration = m_dDuration;
    m_dUIFadeInDuration = m_dFadeInDuration;
    m_dUIFadeOutDuration = m_dFadeOutDuration;
    m_dUIMotionEndAt = m_dMotionEndAt;
}

void MotionItem::standardize()
{
    std::lock_guard<std::mutex> lock(recordMutex());
    standardizeLocked();
}

void MotionItem::checkMotionInfo()
{
    std::lock_guard<std::mutex> lock(recordMutex());
    m_dDuration = m_dUIDuration;
    // Each limit uses the one before it, so the order matters. Editor values of duration 5, end-at
    // 7, ease-in 6 and ease-out 1 commit as 5, 5, 5 and 0. The editor copies keep what was typed.
    double endAt = m_dUIMotionEndAt;
    if (endAt > m_dDuration)
        endAt = m_dDuration;
    m_dMotionEndAt = endAt;
    double fadeIn = m_dUIFadeInDuration;
    if (fadeIn > endAt)
        fadeIn = endAt;
    m_dFadeInDuration = fadeIn;
    m_dFadeOutDuration = std::min(m_dUIFadeOutDuration, endAt - fadeIn);
}

void MotionItem::makeMotionCustom()
{
    // The setter locks by itself, so no lock may be held here. PhotoLineItem::isCustomMotion()
    // looks for this same string.
    setStrMotionName(QStringLiteral("Custom.qtz"));
}

void MotionItem::makeTextScrollPreset(const QString& name)
{
    std::lock_guard<std::mutex> lock(recordMutex());
    m_strMotionName = name;
    m_dMaxDuration = 20;
    m_dDuration = 5;
    // Calling standardize() here would lock the mutex a second time and hang.
    standardizeLocked();
}

void MotionItem::makeMotionUpToDown()
{
    makeTextScrollPreset(QStringLiteral("UpToDown"));
}

void MotionItem::makeMotionDownToUp()
{
    makeTextScrollPreset(QStringLiteral("DownToUp"));
}

void MotionItem::fixDurationForVideoLength(double length)
{
    std::lock_guard<std::mutex> lock(recordMutex());
    m_dDuration = length;
    m_dMaxDuration = length;
    // A clip of 12 s gets an end-at of 5, one of 3 s an end-at of 3. The eases stay as they are; a
    // later checkMotionInfo() fits them in, so 1 s each in a 1.5 s clip become 1 and 0.5.
    m_dMotionEndAt = std::min(5.0, length);
    m_dUIDuration = length;
    m_dUIMotionEndAt = m_dMotionEndAt;
}

void MotionItem::encodeWithCoder(KeyedArchiver& coder)
{
    std::lock_guard<std::mutex> lock(recordMutex());
    coder.encodeInt(QStringLiteral("MI_MotionType"), m_enumMotionType);
    coder.encodeString(QStringLiteral("MI_MotionName"), m_strMotionName);
    coder.encodeDouble(QStringLiteral("MI_MaximumDuration"), m_dMaxDuration);
    coder.encodeDouble(QStringLiteral("MI_WholeDuration"), m_dDuration);
    coder.encodeDouble(QStringLiteral("MI_FadeInDuration"), m_dFadeInDuration);
    coder.encodeDouble(QStringLiteral("MI_FadeOutDuration"), m_dFadeOutDuration);
    coder.encodeDouble(QStringLiteral("MI_FadeOutEndAt"), m_dMotionEndAt);
    coder.encodeDouble(QStringLiteral("MI_UIDuration"), m_dUIDuration);
    coder.encodeDouble(QStringLiteral("MI_UIFadeInDuration"), m_dUIFadeInDuration);
    coder.encodeDouble(QStringLiteral("MI_UIFadeOutDuration"), m_dUIFadeOutDuration);
    coder.encodeDouble(QStringLiteral("MI_UIMotionEndAt"), m_dUIMotionEndAt);
}
