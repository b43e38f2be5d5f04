#pragma once
// Archiving base: a subclass lists its archived properties in allCoderKeys and answers them through
// key-value access; the base archives, restores and copies a record by those keys.
#include "foundation/KeyedArchiver.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class KeyedUnarchiver;

class CodingBase : public Archivable {
public:
    virtual QStringList allCoderKeys() const { return {}; }

    // Subclasses answer their own properties and call these for the rest; unknown keys live in a plain store.
    virtual QVariant valueForKey(const QString& key) const;
    virtual void setValueForKey(const QVariant& value, const QString& key);

    // Writes every coder key that has a value.
    void encodeWithCoder(KeyedArchiver& coder) override;
    // Restores every coder key; a key absent from the archive reads as nothing.
    void initWithCoder(KeyedUnarchiver& coder);

    // The same by plain dictionaries.
    QVariantMap coderValues() const;
    void setCoderValues(const QVariantMap& values);
    // Copies every coder key of another record into this one.
    void copyCoderValuesFrom(const CodingBase& other);

private:
    QVariantMap values_;
};
