#pragma once
// The slideshow template of a segment and its timing (seconds).
#include "foundation/KeyedArchiver.h"
#include "model/items/GuardedRecord.h"

#include <QString>
#include <QVariantMap>

class KeyedUnarchiver;

class SlideshowItem : public Archivable, protected GuardedRecord {
public:
    // 5 s per photo, standard 5, maximum 20, first and last ratios 1, video start 0.5.
    SlideshowItem();
    explicit SlideshowItem(KeyedUnarchiver& coder);

    QString strSlideshowName() const { return read(m_strSlideshowName); }
    void setStrSlideshowName(const QString& v) { write(m_strSlideshowName, v); }
    QString strValidIndexsName() const { return read(m_strValidIndexsName); }
    void setStrValidIndexsName(const QString& v) { write(m_strValidIndexsName, v); }
    double dDuration() const { return read(m_dDuration); }
    void setDDuration(double v) { write(m_dDuration, v); }
    double dStandardDuration() const { return read(m_dStandardDuration); }
    void setDStandardDuration(double v) { write(m_dStandardDuration, v); }
    double dMaxDuration() const { return read(m_dMaxDuration); }
    void setDMaxDuration(double v) { write(m_dMaxDuration, v); }
    double dFirstRatio() const { return read(m_dFirstRatio); }
    void setDFirstRatio(double v) { write(m_dFirstRatio, v); }
    double dLastRatio() const { return read(m_dLastRatio); }
    void setDLastRatio(double v) { write(m_dLastRatio, v); }
    double dVideoStartRatio() const { return read(m_dVideoStartRatio); }
    void setDVideoStartRatio(double v) { write(m_dVideoStartRatio, v); }

    // Takes a slideshow template: the names, "NormalDuration" as both durations and the three
    // ratios, under one lock; the maximum stays. Missing numbers read 0.
    void updateWithTemplateInfo(const QVariantMap& info);

    // {"QuartzType": "QuartzType_Slideshow", "QuartzName": the template name}.
    QVariantMap slideshowRenderInfoDic() const;
    // {"QuartzType": "QuartzType_Indexs", "QuartzName": the index composition's name}.
    QVariantMap validIndexsRenderInfoDic() const;

    QString archiveClassName() const override { return QStringLiteral("SlideshowItem"); }
    void encodeWithCoder(KeyedArchiver& coder) override;

private:
    QString m_strSlideshowName;
    QString m_strValidIndexsName;
    double m_dDuration = 0;
    double m_dStandardDuration = 0;
    double m_dMaxDuration = 0;
    double m_dFirstRatio = 0;
    double m_dLastRatio = 0;
    double m_dVideoStartRatio = 0;
};
