#pragma once
// The pan/zoom key frames of a single photo or clip and its rotation in quarter turns.
//
// The centre of the output frame moves from the start key frame's (dXRatio, dYRatio) to the
// end key frame's, while the magnification goes the other way: from the end key frame's
// dZoomRatio to the start key frame's. Motion templates, stored projects, the editor and the
// renderer all hold the records so.
#include "foundation/KeyedArchiver.h"
#include "model/items/GuardedRecord.h"

#include <QVariantMap>

class KeyedUnarchiver;

struct _MotionStatus_ {
    double dXRatio = 0;    // centre offset from the picture centre, in half picture widths
    double dYRatio = 0;    // the same vertically, in half picture heights, y up
    double dZoomRatio = 0; // frame size relative to the largest output-shaped frame in the picture
    friend bool operator==(const _MotionStatus_&, const _MotionStatus_&) = default;
};

// A zoom ratio as it may be divided by: 0 or a value that is not finite (a foreign archive or
// template without the number) counts as 1. The stored value stays as it is.
double usableZoomRatio(double zoomRatio);

class MotionStatusItem : public Archivable, protected GuardedRecord {
public:
    // Both key frames {0, 0, 1}, rotation 0.
    MotionStatusItem();
    // Absent keys read 0 (a zoom of 0 included).
    explicit MotionStatusItem(KeyedUnarchiver& coder);

    // Key frames are copied whole under the lock.
    _MotionStatus_ sMotionStatusStart() const { return read(m_start); }
    void setSMotionStatusStart(const _MotionStatus_& status) { write(m_start, status); }
    _MotionStatus_ sMotionStatusEnd() const { return read(m_end); }
    void setSMotionStatusEnd(const _MotionStatus_& status) { write(m_end, status); }
    int enumRotationDegree() const { return read(m_enumRotationDegree); }
    void setEnumRotationDegree(int quarterTurns) { write(m_enumRotationDegree, quarterTurns); }

    void standardize();
    // Start := the first dictionary's "X", "Y", "Zoom"; end := the second's; missing reads 0.
    // The rotation stays.
    void updateWithStartInfo(const QVariantMap& startInfo, const QVariantMap& endInfo);
    void makeMotionUpToDown();
    void makeMotionDownToUp();

    QString archiveClassName() const override { return QStringLiteral("MotionStatusItem"); }
    void encodeWithCoder(KeyedArchiver& coder) override;

private:
    _MotionStatus_ m_start;
    _MotionStatus_ m_end;
    int m_enumRotationDegree = 0;
};
