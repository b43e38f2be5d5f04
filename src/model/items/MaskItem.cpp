/*
 * Holds a mask rectangle of four numbers and carries it between the keyed archive, variant maps
 * and its accessors. The archive uses keys with an MI_ prefix, the maps the bare names, and each
 * reader has to match its writer. The whole-record methods hold recordMutex() throughout, so they
 * see or replace the four numbers together.
 */
#include "model/items/MaskItem.h"

#include "foundation/KeyedUnarchiver.h"

MaskItem::MaskItem() : m_dX(0), m_dY(0), m_dWidth(1), m_dHeight(1)
{
}

MaskItem::MaskItem(KeyedUnarchiver& coder)
{
    m_dX = coder.decodeDouble(QStringLiteral("MI_X"));
    m_dY = coder.decodeDouble(QStringLiteral("MI_Y"));
    m_dWidth = coder.decodeDouble(QStringLiteral("MI_Width"));
    m_dHeight = coder.decodeDouble(QStringLiteral("MI_Height"));
}

bool MaskItem::isMasked() const
{
    std::lock_guard<std::mutex> lock(recordMutex());
    // No tolerance here, unlike ImageCropItem::isCropped(): a width of 0.9999 is already a mask.
    return !(m_dX == 0) || !(m_dY == 0) || !(m_dWidth == 1) || !(m_dHeight == 1);
}

void MaskItem::keepTheSameFrom(const QVariantMap& info)
{
    std::lock_guard<std::mutex> lock(recordMutex());
    // An empty map gives (0, 0, 0, 0), which isMasked() reports as masked.
    m_dX = info.value(QStringLiteral("X")).toDouble();
    m_dY = info.value(QStringLiteral("Y")).toDouble();
    m_dWidth = info.value(QStringLiteral("Width")).toDouble();
    m_dHeight = info.value(QStringLiteral("Height")).toDouble();
}

QVariantMap MaskItem::makeInfoDictionary() const
{
    std::lock_guard<std::mutex> lock(recordMutex());
    return {{QStringLiteral("X"), m_dX},
            {QStringLiteral("Y"), m_dY},
            {QStringLiteral("Width"), m_dWidth},
            {QStringLiteral("Height"), m_dHeight}};
}

void MaskItem::encodeWithCoder(KeyedArchiver& coder)
{
    std::lock_guard<std::mutex> lock(recordMutex());
    coder.encodeDouble(QStringLiteral("MI_X"), m_dX);
    coder.encodeDouble(QStringLiteral("MI_Y"), m_dY);
    coder.encodeDouble(QStringLiteral("MI_Width"), m_dWidth);
    coder.encodeDouble(QStringLiteral("MI_Height"), m_dHeight);
}
