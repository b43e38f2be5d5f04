/*
 * Keeps three colour numbers behind the record's lock and moves them as one set: isIdentity() and
 * encodeWithCoder() work on a values() snapshot, so neither sees a half-finished setValues().
 */
#include "model/items/FilterItem.h"

#include "foundation/KeyedUnarchiver.h"

FilterItem::FilterItem() : m_dSaturation(1), m_dBrightness(0), m_dContrast(1)
{
}

FilterItem::FilterItem(KeyedUnarchiver& coder)
{
    m_dSaturation = coder.decodeDouble(QStringLiteral("FI_Saturation"));
    m_dBrightness = coder.decodeDouble(QStringLiteral("FI_Brightness"));
    m_dContrast = coder.decodeDouble(QStringLiteral("FI_Contrast"));
}

FilterItem::Values FilterItem::values() const
{
    // The fields are read directly because dSaturation() and the other getters take this same
    // non-recursive mutex and would deadlock.
    std::lock_guard<std::mutex> lock(recordMutex());
    return {m_dSaturation, m_dBrightness, m_dContrast};
}

void FilterItem::setValues(const Values& values)
{
    std::lock_guard<std::mutex> lock(recordMutex());
    m_dSaturation = values.saturation;
    m_dBrightness = values.brightness;
    m_dContrast = values.contrast;
}

bool FilterItem::isIdentity() const
{
    const Values v = values();
    return v.saturation == 1 && v.brightness == 0 && v.contrast == 1;
}

void FilterItem::encodeWithCoder(KeyedArchiver& coder)
{
    // The lock is already released when the coder runs. The keys must match those the decoding
    // constructor reads.
    const Values v = values();
    coder.encodeDouble(QStringLiteral("FI_Saturation"), v.saturation);
    coder.encodeDouble(QStringLiteral("FI_Brightness"), v.brightness);
    coder.encodeDouble(QStringLiteral("FI_Contrast"), v.contrast);
}
