/*
 * Stores the start and end key frames with the rotation, and fills them from an archive, from
 * template dictionaries or from two fixed vertical moves. Zooms are kept exactly as read, even 0;
 * code that divides by one passes it through usableZoomRatio() first. Changes to both key frames
 * happen under a single lock.
 */
#include "model/items/MotionStatusItem.h"

#include "foundation/KeyedUnarchiver.h"

#include <cmath>

double usableZoomRatio(double zoomRatio)
{
    // 0, NaN and infinity become 1; other values pass unchanged, negative ones included.
    return (zoomRatio == 0 || !std::isfinite(zoomRatio)) ? 1.0 : zoomRatio;
}

MotionStatusItem::MotionStatusItem()
{
    standardize();
}

MotionStatusItem::MotionStatusItem(KeyedUnarchiver& coder)
{
    m_start.dXRatio = coder.decodeDouble(QStringLiteral("MSI_StartXRatio"));
    m_start.dYRatio = coder.decodeDouble(QStringLiteral("MSI_StartYRatio"));
    // The zoom is archived under a WidthRatio key, at both the start and the end.
    m_start.dZoomRatio = coder.decodeDouble(QStringLiteral("MSI_StartWidthRatio"));
    m_end.dXRatio = coder.decodeDouble(QStringLiteral("MSI_EndXRatio"));
    m_end.dYRatio = coder.decodeDouble(QStringLiteral("MSI_EndYRatio"));
    m_end.dZoomRatio = coder.decodeDouble(QStringLiteral("MSI_EndWidthRatio"));
    m_enumRotationDegree = coder.decodeInt(QStringLiteral("MSI_RotationDegree"));
}

void MotionStatusItem::standardize()
{
    std::lock_guard<std::mutex> lock(recordMutex());
    // The struct's own default zoom is 0, so the 1 has to be given.
    m_start = {0, 0, 1};
    m_end = {0, 0, 1};
    m_enumRotationDegree = 0;
}

static _MotionStatus_ keyFrameFromInfo(const QVariantMap& info)
{
    return {info.value(QStringLiteral("X")).toDouble(), info.value(QStringLiteral("Y")).toDouble(),
            info.value(QStringLiteral("Zoom")).toDouble()};
}

void MotionStatusItem::updateWithStartInfo(const QVariantMap& startInfo, const QVariantMap& endInfo)
{
    // The maps are read before locking, so the lock covers just the two assignments.
    const _MotionStatus_ start = keyFrameFromInfo(startInfo);
    const _MotionStatus_ end = keyFrameFromInfo(endInfo);
    std::lock_guard<std::mutex> lock(recordMutex());
    m_start = start;
    m_end = end;
}

void MotionStatusItem::makeMotionUpToDown()
{
    std::lock_guard<std::mutex> lock(recordMutex());
    // Offsets count in half picture heights with y up, so the frame centre starts 0.975 picture
    // heights above the picture's centre and ends as far below it. The rotation stays.
    m_start = {0, 1.95, 1};
    m_end = {0, -1.95, 1};
}

void MotionStatusItem::makeMotionDownToUp()
{
    std::lock_guard<std::mutex> lock(recordMutex());
    m_start = {0, -1.95, 1};
    m_end = {0, 1.95, 1};
}

void MotionStatusItem::encodeWithCoder(KeyedArchiver& coder)
{
    std::lock_guard<std::mutex> lock(recordMutex());
    coder.encodeDouble(QStringLiteral("MSI_StartXRatio"), m_start.dXRatio);
    coder.encodeDouble(QStringLiteral("MSI_StartYRatio"), m_start.dYRatio);
    coder.encodeDouble(QStringLiteral("MSI_StartWidthRatio"), m_start.dZoomRatio);
    coder.encodeDouble(QStringLiteral("MSI_EndXRatio"), m_end.dXRatio);
    coder.encodeDouble(QStringLiteral("MSI_EndYRatio"), m_end.dYRatio);
    coder.encodeDouble(QStringLiteral("MSI_EndWidthRatio"), m_end.dZoomRatio);
    coder.encodeInt(QStringLiteral("MSI_RotationDegree"), m_enumRotationDegree);
}
