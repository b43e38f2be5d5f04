#pragma once
// The rectangle of the output frame in which a slide's picture is shown (fractions of the
// output size, origin at the bottom left); (0, 0, 1, 1) is no mask.
#include "foundation/KeyedArchiver.h"
#include "model/items/GuardedRecord.h"

#include <QVariantMap>

class KeyedUnarchiver;

class MaskItem : public Archivable, protected GuardedRecord {
public:
    MaskItem();
    explicit MaskItem(KeyedUnarchiver& coder);

    double dX() const { return read(m_dX); }
    void setDX(double v) { write(m_dX, v); }
    double dY() const { return read(m_dY); }
    void setDY(double v) { write(m_dY, v); }
    double dWidth() const { return read(m_dWidth); }
    void setDWidth(double v) { write(m_dWidth, v); }
    double dHeight() const { return read(m_dHeight); }
    void setDHeight(double v) { write(m_dHeight, v); }

    // By exact comparison with (0, 0, 1, 1); a NaN counts as different.
    bool isMasked() const;

    // {"X", "Y", "Width", "Height"} in and out; missing numbers read 0.
    void keepTheSameFrom(const QVariantMap& info);
    QVariantMap makeInfoDictionary() const;

    QString archiveClassName() const override { return QStringLiteral("MaskItem"); }
    void encodeWithCoder(KeyedArchiver& coder) override;

private:
    double m_dX = 0;
    double m_dY = 0;
    double m_dWidth = 0;
    double m_dHeight = 0;
};
