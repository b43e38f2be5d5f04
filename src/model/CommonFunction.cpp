/*
 * Stateless helpers for geometry, text, pictures, threads and timing. The fitting functions share
 * one convention: a scale is the source size over the frame size, so the source is divided by it
 * and a larger scale gives a smaller result. drawImage places its picture with scaleRect, while
 * the two functions that make pictures return new premultiplied images and refuse sides outside 1
 * to 16384.
 */
#include "model/CommonFunction.h"

#include "model/ModelLog.h"
#include "model/ToolControl.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>

QString CommonFunction::shaString(const QString& string)
{
    return QString::fromLatin1(QCryptographicHash::hash(string.toUtf8(), QCryptographicHash::Sha256).toHex());
}

namespace {

// Width and height ratios, each computed in double and narrowed to float.
std::pair<float, float> ratios(const Rect& rect, const Rect& frame)
{
    return {float(rect.size.width / frame.size.width), float(rect.size.height / frame.size.height)};
}

// For a 1920 x 1080 rect in a 1280 x 1280 frame the ratios are 1.5 and 0.84375. Scale 1.5 gives
// 1280 x 720 with 280 free below and above; 0.84375 gives about 2276 x 1280, which sticks out
// about 498 on the left and right.
Rect fitWithScale(const Rect& rect, const Rect& frame, float scale)
{
    // The floor limits enlargement to 100 times.
    if (!(scale >= 0.01f))
        scale = 0.01f; // also catches NaN from empty sizes
    const double w = rect.size.width / double(scale);
    const double h = rect.size.height / double(scale);
    return makeRect(frame.origin.x + (frame.size.width - w) / 2, frame.origin.y + (frame.size.height - h) / 2, w, h);
}

} // namespace

Rect CommonFunction::scaleRect(const Rect& rect, const Rect& frame)
{
    const auto [rw, rh] = ratios(rect, frame);
    return fitWithScale(rect, frame, std::max(rw, rh));
}

Rect CommonFunction::scaleRectFull(const Rect& rect, const Rect& frame)
{
    const auto [rw, rh] = ratios(rect, frame);
    return fitWithScale(rect, frame, std::min(rw, rh));
}

Rect CommonFunction::scaleRectContain(const Rect& rect, const Rect& frame)
{
    if (isEmptyRect(rect))
        return rect;
    const auto [rw, rh] = ratios(rect, frame);
    float scale = std::min(rw, rh);
    if (!(scale >= 0.01f))
        scale = 0.01f;
    // At 1 or above rect already covers the frame in both directions, so this function only ever
    // enlarges. A 400 x 300 rect in an 800 x 800 frame has the ratios 0.5 and 0.375 and grows to
    // about 1067 x 800.
    if (scale >= 1.0f)
        return rect;
    const double w = rect.size.width / double(scale);
    const double h = rect.size.height / double(scale);
    const Point c = centerForRect(rect);
    const Point fc = centerForRect(frame);
    // The scaled rectangle keeps rect's centre, then moves by the distance between the centres.
    return makeRect(c.x - w / 2 + (fc.x - c.x), c.y - h / 2 + (fc.y - c.y), w, h);
}

void CommonFunction::object(std::function<void()> operation)
{
    if (!operation)
        return;
    // The thread owns the operation but is detached, so nothing can wait for it: whatever the
    // operation refers to must outlive it. An exception that leaves a thread's function ends the
    // process, which is why standard ones are caught and logged inside.
    std::thread([op = std::move(operation)] {
        try {
            op();
        } catch (const std::exception& e) {
            qCWarning(lcModel).noquote() << "background operation failed:" << e.what();
        }
    }).detach();
}

QString CommonFunction::timeStrFromSecond(float seconds)
{
    // The fraction is dropped before splitting: 3725.9 becomes 3725 and reads 01:02:05.
    const int s = seconds < 0 ? 0 : int(seconds);
    return QString::asprintf("%02d:%02d:%02d", s / 3600, (s % 3600) / 60, s % 60);
}

QString CommonFunction::shortTimeStrFromSecond(float seconds)
{
    const int s = int(seconds);
    // Minutes do not carry into hours, so 3725 seconds read 62:05.
    return QString::asprintf("%02d:%02d", s / 60, s % 60);
}

Rect CommonFunction::rectForCenter(const Point& center, const Size& size)
{
    return makeRect(center.x - size.width / 2, center.y - size.height / 2, size.width, size.height);
}

Rect CommonFunction::rectForPoint(const Point& a, const Point& b)
{
    // Taking the minimum and maximum per axis lets the corners come in either order without a
    // negative size: (5, 1) and (2, 7) give origin (2, 1) and size 3 x 6.
    const float x0 = std::min(float(a.x), float(b.x));
    const float y0 = std::min(float(a.y), float(b.y));
    const float x1 = std::max(float(a.x), float(b.x));
    const float y1 = std::max(float(a.y), float(b.y));
    return makeRect(x0, y0, x1 - x0, y1 - y0);
}

Point CommonFunction::centerForRect(const Rect& rect)
{
    return makePoint(rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2);
}

float CommonFunction::minOfOne(float a, float b, float c, float d)
{
    return std::min({a, b, c, d});
}
float CommonFunction::maxOfOne(float a, float b, float c, float d)
{
    return std::max({a, b, c, d});
}

double CommonFunction::angleForPoint(const Point& p)
{
    double a = std::atan2(p.y, p.x);
    // atan2 answers negative angles below the x axis; a full turn moves them into range, so (0,
    // -1) goes from -pi/2 to 3 pi/2.
    if (a < 0)
        a += 2 * std::numbers::pi;
    return a;
}

Point CommonFunction::pointForLength(double length, double angle)
{
    return makePoint(length * std::cos(angle), length * std::sin(angle));
}

double CommonFunction::lengthForFixed(const Point& fixed, const Point& oldDrag, const Point& drag)
{
    const double dx = oldDrag.x - fixed.x;
    const double dy = oldDrag.y - fixed.y;
    const double len = std::hypot(dx, dy);
    // With both points equal there is no direction to measure along, and the division below would
    // be by zero.
    if (len <= 0)
        return 0;
    // The dot product with the unit direction is negative when the drag moves back towards fixed.
    // From fixed (0, 0), dragging (3, 4) to (6, 8) gives 25 / 5 = 5.
    return ((drag.x - oldDrag.x) * dx + (drag.y - oldDrag.y) * dy) / len;
}

void CommonFunction::drawImage(QPainter& painter, const QImage& image, const Rect& rect)
{
    if (image.isNull())
        return;
    const Rect fitted = scaleRect(makeRect(0, 0, image.width(), image.height()), rect);
    // The mode, opacity and transform set below would otherwise carry over into the caller's later
    // drawing.
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1.0);
    // The painter's y goes up; flip locally so the picture is not drawn upside down.
    painter.translate(fitted.origin.x, fitted.origin.y + fitted.size.height);
    painter.scale(1, -1);
    painter.drawImage(QRectF(0, 0, fitted.size.width, fitted.size.height), image);
    painter.restore();
}

QImage CommonFunction::rotateImage(const QImage& image, const Size& size, double degrees)
{
    const int w = int(size.width), h = int(size.height);
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384)
        return {};
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    // A null picture still yields a transparent image of the asked size; only a bad size yields a
    // null one.
    if (image.isNull())
        return out;
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // With the origin at the output's centre, the picture turns about its own middle. It is not
    // scaled to the size, so corners that turn past the edge are cut off.
    p.translate(w / 2.0, h / 2.0);
    p.rotate(-degrees); // counter-clockwise, as with y up
    p.drawImage(QPointF(-image.width() / 2.0, -image.height() / 2.0), image);
    return out;
}

QImage CommonFunction::getNoScaledImage(const QImage& image, const Size& size)
{
    const int w = int(size.width), h = int(size.height);
    if (image.isNull() || w <= 0 || h <= 0 || w > 16384 || h > 16384)
        return {};
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    // Division rounded up, so a partly visible last tile is drawn too: a width of 250 with a 100
    // wide picture gives 349 / 100 = 3 tiles, the third cut in half.
    const int nx = std::min(100, (w + image.width() - 1) / image.width());
    const int ny = std::min(100, (h + image.height() - 1) / image.height());
    for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x)
            p.drawImage(x * image.width(), y * image.height(), image);
    return out;
}

void CommonFunction::timeBlock(const std::function<void()>& block)
{
    QElapsedTimer timer;
    timer.start();
    if (block)
        block();
    qCInfo(lcModel).noquote() << QString::asprintf("%f", timer.nsecsElapsed() / 1e9);
}
