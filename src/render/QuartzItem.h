/*
 * A read-only record that QuartzController builds from one property list and shares through
 * pointers to const. Most accessors return references into the item, so a caller must keep the
 * item alive while using them, or copy the value.
 */
#pragma once
// One loaded template: its compositions, name, thumbnail and property list. Never changed
// after loading, so any thread may read it.
#include "composer/QCComposition.h"

#include <QImage>
#include <QString>
#include <QVariantMap>
#include <memory>

class QuartzItem {
public:
    QuartzItem(int type, std::shared_ptr<const QCComposition> composition,
               std::shared_ptr<const QCComposition> compositionIndexs, QString name, QImage thumbnail,
               double bestDuration, QVariantMap information);

    int enumQuartzType() const { return m_enumQuartzType; }
    const std::shared_ptr<const QCComposition>& oComposition() const { return m_oComposition; }
    // Null when the property list names no usable "QuartzIndex" file.
    const std::shared_ptr<const QCComposition>& oCompositionIndexs() const { return m_oCompositionIndexs; }
    const QString& strQuartzName() const { return m_strQuartzName; }
    // A null image when no thumbnail candidate could be loaded.
    const QImage& imgThumbnailImage() const { return m_imgThumbnailImage; }
    // 0 when "BestDuration" is missing or not a finite number.
    double dBestDuration() const { return m_dBestDuration; }
    const QVariantMap& dicInformation() const { return m_dicInformation; }

private:
    int m_enumQuartzType;
    std::shared_ptr<const QCComposition> m_oComposition;
    std::shared_ptr<const QCComposition> m_oCompositionIndexs;
    QString m_strQuartzName;
    QImage m_imgThumbnailImage;
    double m_dBestDuration;
    QVariantMap m_dicInformation;
};
