#pragma once
// Helpers of the windows and the timeline: time labels, fitting rectangles, telling pictures
// from clips, the digits-only test and the ordering of dropped indexes (no instances).
#include "foundation/Geometry.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class ToolControl {
public:
    ToolControl() = delete;

    // Minutes within the hour, two characters at least ("05").
    static QString getMinTimeString(qint64 seconds);
    // Seconds within the minute, padded the same way.
    static QString getSecTimeString(qint64 seconds);
    // Whole hours, padded the same way.
    static QString getHourTimeString(qint64 seconds);
    // "MM:SS" with the minutes within the hour: 3725 gives "02:05".
    static QString getTimeStringForMin(qint64 seconds);
    // Total minutes and seconds: 3725 gives "62:05".
    static QString getTimeString(qint64 seconds);
    static QString getTimeStringMinute(qint64 seconds) { return getTimeString(seconds); }
    // Ruler labels: "5s", "1:05s", "10:00s".
    static QString getTimeStringForLineScale(float seconds);

    // The rectangle of the size centred in rect, no scaling.
    static Rect sizeInMidSourceRect(const Rect& rect, const Size& size);
    // The largest rectangle of the size's aspect inside rect, centred.
    static Rect sizeMaxInSourceRect(const Rect& rect, const Size& size);
    // The smallest rectangle of the size's aspect covering rect, centred on it.
    static Rect sizeCenterFillSourceRect(const Rect& rect, const Size& size);

    // True when every character is an ASCII digit; true for the empty string.
    static bool isAllNumber(const QString& string);
    // False for the video extensions (all lower or all upper case); otherwise whether the file
    // loads as a picture.
    static bool isImageFromPath(const QString& path);
    // Whether the name has one of those video extensions.
    static bool isVideoFileName(const QString& path);
    // The numbers in ascending order of their integer values; equal values keep their order.
    static QVariantList sequAryByFrame(const QVariantList& numbers);
    static QList<int> sequAryByFrame(const QList<int>& numbers);

    // The path when its last component is "VIDEO_TS", the path / "VIDEO_TS" when that exists,
    // else empty.
    static QString isVIDEO_TS(const QString& path);
    // The path when its extension is "iso" (respectively "dmg") in any case, else empty.
    static QString isISO(const QString& path);
    static QString isDMG(const QString& path);
    // The first path whose extension is "iso" or "dmg" in any case, else empty.
    static QString getFirstImageFile(const QStringList& paths);
    // Total size under a folder (or of one file) in units of 1,000,000 bytes; totals of 11 to
    // 999,999 bytes count as 1. Symbolic links are not followed.
    static qint64 getDirectorySize(const QString& path);
    // Free space of the volume holding the path in units of 1,048,576 bytes; 0 when unknown.
    static qint64 getLocalSize(const QString& path);
    // The file's size in bytes, 0 when it cannot be read.
    static qint64 getFileSize(const QString& path);
    // Reveals the file in the desktop's file manager.
    static void openFile(const QString& path);
    // True when the string holds none of ":", "\" and "/".
    static bool isAvailable(const QString& string);
    // The image drawn rotated by whole degrees about its centre, on black, in its own size.
    static QImage rotateImage(int degrees, const QImage& image);
    // A black picture of the size with the image fitted inside by sizeMaxInSourceRect.
    static QImage createImageForImage(const QImage& image, const Size& size);
};
