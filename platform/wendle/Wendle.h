#pragma once
// The media browser of the user's Pictures, Music and Videos folders (the XDG folders through
// QStandardPaths). The application enables its sources once at start with the eight-flag call;
// on this platform the photo-library flags choose what the Pictures folder shows, the music
// flag the Music folder, and the movie flags the Videos folder:
//   Pictures: pictures when Photo_iPhoto or Photo_PhotoBooth, videos when Video_iPhoto or Video_PhotoBooth
//   Music:    when Audio_iTunes
//   Videos:   when Video_iTunes, Video_iMovie or Video_MovieFoler
// The application's own data folder (its recordings and projects) and everything under it never
// show up, whichever folder holds it.
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

struct WendleSource {
    QString group;       // "Photos", "Music", "Movies": the source list's main items
    QString title;       // the folder's own name as shown
    QString path;        // the folder listed
    QSet<QString> kinds; // "image", "audio", "video"
};

class Wendle {
public:
    static void enableFucntionOfPhoto_iPhoto(bool photoIPhoto, bool videoIPhoto, bool photoPhotoBooth,
                                             bool videoPhotoBooth, bool videoIMovie, bool videoMovieFoler,
                                             bool audioITunes, bool videoITunes);

    // The enabled sources, in the order Photos, Music, Movies.
    static std::vector<WendleSource> sources();

    // Folders that are never listed, nor anything under them. By default the data folder: the
    // Movies folder (links resolved) plus the bundle identifier.
    static QStringList excludedFolders();
    static void setExcludedFolders(const QStringList& folders);
    static bool isExcluded(const QString& path);
};
