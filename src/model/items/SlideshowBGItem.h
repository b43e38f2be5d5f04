#pragma once
// The background of a slideshow segment: none, one colour, a gradient, or a picture file that
// stays where the user chose it (its absolute path is archived; the file is not copied).
#include "foundation/Geometry.h"
#include "foundation/KeyedArchiver.h"
#include "model/items/GuardedRecord.h"
#include "picture/CIImage.h"

#include <QColor>
#include <QString>

class KeyedUnarchiver;

class SlideshowBGItem : public Archivable, protected GuardedRecord {
public:
    // Type 0, colour type 0 (no background); black, yellow and green; no picture file.
    SlideshowBGItem();
    explicit SlideshowBGItem(KeyedUnarchiver& coder);

    int enumBackgroundType() const { return read(m_enumBackgroundType); }
    void setEnumBackgroundType(int v) { write(m_enumBackgroundType, v); }
    int enumColorType() const { return read(m_enumColorType); }
    void setEnumColorType(int v) { write(m_enumColorType, v); }
    QColor clSingleColor() const { return read(m_clSingleColor); }
    void setClSingleColor(const QColor& c) { write(m_clSingleColor, c); }
    QColor clGradientColorFrom() const { return read(m_clGradientColorFrom); }
    void setClGradientColorFrom(const QColor& c) { write(m_clGradientColorFrom, c); }
    QColor clGradientColorTo() const { return read(m_clGradientColorTo); }
    void setClGradientColorTo(const QColor& c) { write(m_clGradientColorTo, c); }
    QString strImagePath() const { return read(m_strImagePath); }
    void setStrImagePath(const QString& path) { write(m_strImagePath, path); }

    // Type 0: colorImageOfSize(); type 1: pathImageOfSize(); otherwise no picture.
    CIImage backgroundImageOfSize(const Size& size) const;
    // A size x size picture of the colour or gradient (2: start colour at the top; any other
    // gradient type: start colour at the left); none for colour type 0 or a side below 1.
    CIImage colorImageOfSize(const Size& size) const;
    // The file's centred part with the requested proportions, in the file's own pixels (the
    // caller scales it); none when the file cannot be read.
    CIImage pathImageOfSize(const Size& size) const;

    QString archiveClassName() const override { return QStringLiteral("SlideshowBGItem"); }
    void encodeWithCoder(KeyedArchiver& coder) override;

private:
    int m_enumBackgroundType = 0;
    int m_enumColorType = 0;
    QColor m_clSingleColor;
    QColor m_clGradientColorFrom;
    QColor m_clGradientColorTo;
    QString m_strImagePath;
};
