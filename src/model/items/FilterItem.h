#pragma once
// The colour adjustment of a photo or clip, fed to "CIColorControls".
#include "foundation/KeyedArchiver.h"
#include "model/items/GuardedRecord.h"

class KeyedUnarchiver;

class FilterItem : public Archivable, protected GuardedRecord {
public:
    // A new record: saturation 1, brightness 0, contrast 1 (the identity).
    FilterItem();
    explicit FilterItem(KeyedUnarchiver& coder);

    double dSaturation() const { return read(m_dSaturation); }
    void setDSaturation(double v) { write(m_dSaturation, v); }
    double dBrightness() const { return read(m_dBrightness); }
    void setDBrightness(double v) { write(m_dBrightness, v); }
    double dContrast() const { return read(m_dContrast); }
    void setDContrast(double v) { write(m_dContrast, v); }

    struct Values {
        double saturation = 1;
        double brightness = 0;
        double contrast = 1;
    };
    // The three numbers taken together, so a filter pass never mixes an old and a new value.
    Values values() const;
    // All three under one lock, for an editor that writes them together.
    void setValues(const Values& values);
    // Exactly (1, 0, 1): the picture passes unchanged.
    bool isIdentity() const;

    QString archiveClassName() const override { return QStringLiteral("FilterItem"); }
    void encodeWithCoder(KeyedArchiver& coder) override;

private:
    double m_dSaturation = 0;
    double m_dBrightness = 0;
    double m_dContrast = 0;
};
