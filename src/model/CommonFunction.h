#pragma once
// Shared helpers for geometry, strings, timing and threads (no instances).
#include "foundation/Geometry.h"

#include <QImage>
#include <QString>
#include <functional>

class QPainter;

class CommonFunction {
public:
    CommonFunction() = delete;

    // SHA-256 of the string's UTF-8 bytes as 64 lower-case hexadecimal digits.
    static QString shaString(const QString& string);

    // Fits rect's size into frame keeping its aspect (the larger ratio, at least 0.01) and centres it.
    static Rect scaleRect(const Rect& rect, const Rect& frame);
    // As scaleRect with the smaller ratio, so the result covers the frame.
    static Rect scaleRectFull(const Rect& rect, const Rect& frame);
    // When rect is not empty and max(smaller ratio, 0.01) is below 1: the size divided by that
    // scale, moved by the distance between the two centres; otherwise rect unchanged.
    static Rect scaleRectContain(const Rect& rect, const Rect& frame);

    // Runs the operation on a new background thread and returns at once.
    static void object(std::function<void()> operation);

    // Seconds (below 0 taken as 0, truncated) as "HH:MM:SS".
    static QString timeStrFromSecond(float seconds);
    // Seconds (truncated) as total minutes and seconds, "MM:SS".
    static QString shortTimeStrFromSecond(float seconds);

    static Rect rectForCenter(const Point& center, const Size& size);
    // The rectangle spanned by two corner points (computed in 32-bit float).
    static Rect rectForPoint(const Point& a, const Point& b);
    static Point centerForRect(const Rect& rect);

    static double convertLength(double length, double scale) { return length * scale; }
    static Size convertSize(const Size& s, double scale) { return {s.width * scale, s.height * scale}; }
    static Point convertPoint(const Point& p, double scale) { return {p.x * scale, p.y * scale}; }
    static Rect convertRect(const Rect& r, double scale)
    {
        return {convertPoint(r.origin, scale), convertSize(r.size, scale)};
    }

    static float minOfOne(float a, float b, float c, float d);
    static float maxOfOne(float a, float b, float c, float d);

    // The angle of the vector from the origin, 0 to 2 pi.
    static double angleForPoint(const Point& p);
    // The point at that distance and angle (radians) from the origin.
    static Point pointForLength(double length, double angle);
    // The length of a drag from oldDrag to drag measured along the direction from fixed to oldDrag.
    static double lengthForFixed(const Point& fixed, const Point& oldDrag, const Point& drag);

    // Draws image fitted by scaleRect into rect (bottom-left coordinates of a painter already
    // flipped so y goes up), source-over, full opacity.
    static void drawImage(QPainter& painter, const QImage& image, const Rect& rect);
    // A new image of the size with the image drawn rotated by degrees about its centre.
    static QImage rotateImage(const QImage& image, const Size& size, double degrees);
    // The image repeated side by side (up to 100 times per direction) to cover the size, cut to it.
    static QImage getNoScaledImage(const QImage& image, const Size& size);

    // Runs the block and logs the seconds it took.
    static void timeBlock(const std::function<void()>& block);
};
