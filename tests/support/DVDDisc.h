#pragma once
// Reads a DVD-Video folder or disc image back with libdvdread, for the tests of the DVD
// framework and of the DVD export.
#include <QByteArray>
#include <QString>

namespace testmedia {

// What libdvdread finds in a DVD folder or image.
struct DiscInfo {
    bool opened = false;
    int titles = 0;
    double firstTitleSeconds = 0;
    bool hasMenu = false;
    bool menuLoops = false; // the menu's program chain ends by playing its first cell again
    int menuButtons = 0;    // buttons of the menu's first navigation packet
    QByteArray firstButtonCommand;
    int aspect = -1; // 0: 4:3, 3: 16:9
    // An image's ISO 9660 volume name (all 32 characters), else the UDF one (which may be cut short).
    QString volumeName;
};
DiscInfo readDisc(const QString& path);

} // namespace testmedia
