#pragma once
// The transition played into a photo-track item or a slideshow segment.
#include "foundation/KeyedArchiver.h"
#include "model/items/GuardedRecord.h"

#include <QString>

class KeyedUnarchiver;

class TransitionItem : public Archivable, protected GuardedRecord {
public:
    // A new record: no name, 3 s, in use.
    TransitionItem();
    // Decoding starts from an empty record: absent keys read 0, NO and no name.
    explicit TransitionItem(KeyedUnarchiver& coder);

    QString strTransitionName() const { return read(m_strTransitionName); }
    void setStrTransitionName(const QString& name) { write(m_strTransitionName, name); }
    double dDuration() const { return read(m_dDuration); }
    void setDDuration(double seconds) { write(m_dDuration, seconds); }
    bool bBeUsed() const { return read(m_bBeUsed); }
    void setBBeUsed(bool used) { write(m_bBeUsed, used); }

    QString archiveClassName() const override { return QStringLiteral("TransitionItem"); }
    void encodeWithCoder(KeyedArchiver& coder) override;

private:
    QString m_strTransitionName;
    double m_dDuration = 0;
    bool m_bBeUsed = false;
};
