#pragma once
// Writes the disc image "dvd.iso" (ISO 9660 + UDF, DVD-Video layout) of the
// work folder's "dvd.dvdmedia".
#include "halvern/HalvernWork.h"

class DVDImageMake : public HalvernWork {
public:
    DVDImageMake() = default;

    void volume(const QString& name, const QString& work);

    // A volume name of at most 32 characters of A-Z, 0-9 and "_"; "DVD" when nothing is left.
    static QString volumeName(const QString& name);
    static QString outputName() { return QStringLiteral("dvd.iso"); }

protected:
    bool run() override;

private:
    QString name_;
    QString work_;
};
