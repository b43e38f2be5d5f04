#pragma once
// Builds the DVD-Video folder "dvd.dvdmedia" (VIDEO_TS, AUDIO_TS) in the work
// folder from the title files "title<i>.dvd" and menu files "menu<i>.dvd" placed there.
#include "halvern/Halvern.h"
#include "halvern/HalvernWork.h"

#include <memory>

class DVDFSMake : public HalvernWork {
public:
    DVDFSMake() = default;

    void dvd(std::shared_ptr<Halvern> project, const QString& work);

    // The authoring description handed to the tool: file names relative to the work folder.
    static QByteArray dvdauthorXml(const Halvern& project);
    static QString outputName() { return QStringLiteral("dvd.dvdmedia"); }

protected:
    bool run() override;

private:
    std::shared_ptr<Halvern> project_;
    QString work_;
};
