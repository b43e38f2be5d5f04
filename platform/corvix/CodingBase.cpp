/*
 * Moves a record's state to and from archives, dictionaries and other records by walking
 * allCoderKeys() and going through the virtual valueForKey and setValueForKey, so properties a
 * subclass answers itself take part too. An invalid QVariant means "no value" on every path.
 */
#include "corvix/CodingBase.h"

#include "foundation/KeyedUnarchiver.h"

QVariant CodingBase::valueForKey(const QString& key) const
{
    return values_.value(key);
}

void CodingBase::setValueForKey(const QVariant& value, const QString& key)
{
    if (value.isValid())
        values_.insert(key, value);
    else
        values_.remove(key);
}

void CodingBase::encodeWithCoder(KeyedArchiver& coder)
{
    for (const QString& key : allCoderKeys()) {
        const QVariant v = valueForKey(key);
        if (v.isValid())
            coder.encodeValue(key, v);
    }
}

void CodingBase::initWithCoder(KeyedUnarchiver& coder)
{
    // A missing key is set to an invalid variant, not skipped, so a value held before the restore
    // does not linger.
    for (const QString& key : allCoderKeys())
        setValueForKey(coder.containsValueForKey(key) ? coder.decodeValue(key) : QVariant(), key);
}

QVariantMap CodingBase::coderValues() const
{
    QVariantMap values;
    for (const QString& key : allCoderKeys()) {
        const QVariant v = valueForKey(key);
        if (v.isValid())
            values.insert(key, v);
    }
    return values;
}

void CodingBase::setCoderValues(const QVariantMap& values)
{
    // A key missing from the map yields an invalid variant, which clears it here.
    for (const QString& key : allCoderKeys())
        setValueForKey(values.value(key), key);
}

void CodingBase::copyCoderValuesFrom(const CodingBase& other)
{
    for (const QString& key : allCoderKeys())
        setValueForKey(other.valueForKey(key), key);
}
