#pragma once
// The timing of a photo-track item's pan/zoom motion: the values the renderer goes by and
// the editor copies that the motion panel edits and checkMotionInfo() commits.
#include "foundation/KeyedArchiver.h"
#include "model/items/GuardedRecord.h"

#include <QString>

class KeyedUnarchiver;

class MotionItem : public Archivable, protected GuardedRecord {
public:
    // A new record: type 0, no name, maximum 20 s, duration 5 s, then standardize().
    MotionItem();
    explicit MotionItem(KeyedUnarchiver& coder);

    int enumMotionType() const { return read(m_enumMotionType); }
    void setEnumMotionType(int type) { write(m_enumMotionType, type); }
    QString strMotionName() const { return read(m_strMotionName); }
    void setStrMotionName(const QString& name) { write(m_strMotionName, name); }
    double dMaxDuration() const { return read(m_dMaxDuration); }
    void setDMaxDuration(double v) { write(m_dMaxDuration, v); }
    double dDuration() const { return read(m_dDuration); }
    void setDDuration(double v) { write(m_dDuration, v); }
    double dFadeInDuration() const { return read(m_dFadeInDuration); }
    void setDFadeInDuration(double v) { write(m_dFadeInDuration, v); }
    double dFadeOutDuration() const { return read(m_dFadeOutDuration); }
    void setDFadeOutDuration(double v) { write(m_dFadeOutDuration, v); }
    double dMotionEndAt() const { return read(m_dMotionEndAt); }
    void setDMotionEndAt(double v) { write(m_dMotionEndAt, v); }
    double dUIDuration() const { return read(m_dUIDuration); }
    void setDUIDuration(double v) { write(m_dUIDuration, v); }
    double dUIFadeInDuration() const { return read(m_dUIFadeInDuration); }
    void setDUIFadeInDuration(double v) { write(m_dUIFadeInDuration, v); }
    double dUIFadeOutDuration() const { return read(m_dUIFadeOutDuration); }
    void setDUIFadeOutDuration(double v) { write(m_dUIFadeOutDuration, v); }
    double dUIMotionEndAt() const { return read(m_dUIMotionEndAt); }
    void setDUIMotionEndAt(double v) { write(m_dUIMotionEndAt, v); }

    // The committed timing as one consistent set, for the renderer.
    struct Timing {
        double duration = 0;
        double fadeIn = 0;
        double fadeOut = 0;
        double motionEndAt = 0;
    };
    Timing timing() const;

    // Ease-in and ease-out 1 s, end-at the duration, and the editor copies set to those;
    // name, type and maximum stay.
    void standardize();
    // Commits the editor copies: end-at at most the duration, ease-in at most the end-at,
    // ease-out at most what the end-at leaves after the ease-in. No lower bound.
    void checkMotionInfo();
    void makeMotionCustom();
    void makeMotionUpToDown();
    void makeMotionDownToUp();
    // The clip rule: duration, maximum and editor duration := length; end-at := min(5, length).
    void fixDurationForVideoLength(double length);

    QString archiveClassName() const override { return QStringLiteral("MotionItem"); }
    void encodeWithCoder(KeyedArchiver& coder) override;

private:
    void standardizeLocked();
    void makeTextScrollPreset(const QString& name);

    int m_enumMotionType = 0;
    QString m_strMotionName;
    double m_dMaxDuration = 0;
    double m_dDuration = 0;
    double m_dFadeInDuration = 0;
    double m_dFadeOutDuration = 0;
    double m_dMotionEndAt = 0;
    double m_dUIDuration = 0;
    double m_dUIFadeInDuration = 0;
    double m_dUIFadeOutDuration = 0;
    double m_dUIMotionEndAt = 0;
};
