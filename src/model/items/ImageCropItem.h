#pragma once
// The crop of a photo or clip inside a slideshow segment: a rectangle of the rotated picture
// (centre and size as fractions of its width and height, origin at the bottom left), the
// rotation in quarter turns, and whether the crop editor leaves the proportions free.
#include "foundation/KeyedArchiver.h"
#include "model/items/GuardedRecord.h"

class KeyedUnarchiver;

class ImageCropItem : public Archivable, protected GuardedRecord {
public:
    // Centre (0.5, 0.5), size (1, 1), free, rotation 0.
    ImageCropItem();
    explicit ImageCropItem(KeyedUnarchiver& coder);

    int enumRotationDegree() const { return read(m_enumRotationDegree); }
    void setEnumRotationDegree(int quarterTurns) { write(m_enumRotationDegree, quarterTurns); }
    double dCenterXRatio() const { return read(m_dCenterXRatio); }
    void setDCenterXRatio(double v) { write(m_dCenterXRatio, v); }
    double dCenterYRatio() const { return read(m_dCenterYRatio); }
    void setDCenterYRatio(double v) { write(m_dCenterYRatio, v); }
    double dWidthRatio() const { return read(m_dWidthRatio); }
    void setDWidthRatio(double v) { write(m_dWidthRatio, v); }
    double dHeightRatio() const { return read(m_dHeightRatio); }
    void setDHeightRatio(double v) { write(m_dHeightRatio, v); }
    bool bIsFreeCroped() const { return read(m_bIsFreeCroped); }
    void setBIsFreeCroped(bool free) { write(m_bIsFreeCroped, free); }

    struct Rectangle {
        double centerX = 0.5;
        double centerY = 0.5;
        double width = 1;
        double height = 1;
    };
    // The four ratios taken together.
    Rectangle cropRectangle() const;

    // Centre, size and free flag back to their defaults; the rotation stays.
    void standardize();
    // Any of the four ratios further than 0.001 from its default (both ends count as equal).
    bool isCropped() const;

    static bool compareFloat(double value, double target, double tolerance);

    QString archiveClassName() const override { return QStringLiteral("ImageCropItem"); }
    void encodeWithCoder(KeyedArchiver& coder) override;

private:
    int m_enumRotationDegree = 0;
    double m_dCenterXRatio = 0;
    double m_dCenterYRatio = 0;
    double m_dWidthRatio = 0;
    double m_dHeightRatio = 0;
    bool m_bIsFreeCroped = false;
};
