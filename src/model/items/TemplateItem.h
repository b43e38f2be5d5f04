#pragma once
// The text template of a text-track item, the item's length and its move-in and move-out times.
#include "foundation/KeyedArchiver.h"
#include "model/items/GuardedRecord.h"

#include <QString>

class KeyedUnarchiver;

class TemplateItem : public Archivable, protected GuardedRecord {
public:
    // No name, 6 s, then standardize().
    TemplateItem();
    explicit TemplateItem(KeyedUnarchiver& coder);

    QString strTemplateName() const { return read(m_strTemplateName); }
    void setStrTemplateName(const QString& v) { write(m_strTemplateName, v); }
    double dDuration() const { return read(m_dDuration); }
    void setDDuration(double v) { write(m_dDuration, v); }
    double dMoveInDuration() const { return read(m_dMoveInDuration); }
    void setDMoveInDuration(double v) { write(m_dMoveInDuration, v); }
    double dMoveOutDuration() const { return read(m_dMoveOutDuration); }
    void setDMoveOutDuration(double v) { write(m_dMoveOutDuration, v); }

    // Move-in and move-out back to 1 s; name and duration stay.
    void standardize();

    QString archiveClassName() const override { return QStringLiteral("TemplateItem"); }
    void encodeWithCoder(KeyedArchiver& coder) override;

private:
    QString m_strTemplateName;
    double m_dDuration = 0;
    double m_dMoveInDuration = 0;
    double m_dMoveOutDuration = 0;
};
