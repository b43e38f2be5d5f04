/*
 * Paints the main window's icons with QPainter, to stand in for pictures looked up by resource
 * name. imageNamed hands DrawnImages a callback; the callback reaches drawNamed, whose table pairs
 * a name with a glyph function and an ink, so the up and down states of a button share one
 * drawing. Glyphs work on a 24-unit grid with y pointing down, and drawGlyph alone knows the pixel
 * size. A glyph sets the pen and brush it needs itself, because the import icons run two glyphs on
 * one painter.
 */
#include "app/MainWndArtwork.h"

#include "foundation/DrawnImages.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace {

// Drawn at twice the size they are shown at, so they stay sharp on dense screens.
constexpr int kIconSide = 48;
// The inks tell the states apart: grey for a normal button, amber for its down picture, a darker
// grey for the track icons.
const QColor kUpInk(178, 178, 182);
const QColor kDownInk(255, 190, 70);
const QColor kTrackInk(150, 150, 156);

using Glyph = std::function<void(QPainter&, const QColor&)>;

QImage drawGlyph(const Glyph& glyph, const QColor& ink)
{
    QImage image = DrawnImages::canvas(kIconSide, kIconSide);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // 48 / 24 gives a factor of 2, so the grid's centre at 12, 12 lands on pixel 24, 24. Changing
    // kIconSide rescales the glyphs without touching their coordinates.
    p.scale(kIconSide / 24.0, kIconSide / 24.0); // glyphs are laid out on a 24-unit grid
    glyph(p, ink);
    return image;
}

// The width is in grid units and is scaled along with the glyph: 1.6 becomes 3.2 pixels.
QPen pen(const QColor& ink, double width = 1.6)
{
    return QPen(ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Two photos, the front one with a hill and a sun.
void slideGlyph(QPainter& p, const QColor& ink)
{
    p.setPen(pen(ink));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(6.5, 3.5, 14, 11), 1.5, 1.5);
    // The front photo is filled with a dark colour rather than left hollow, so it hides the corner
    // of the rear photo that it overlaps.
    p.setBrush(QColor(24, 24, 26));
    p.drawRoundedRect(QRectF(3.5, 8.5, 14, 11), 1.5, 1.5);
    QPainterPath hill;
    // The path is left open. Filling closes it along the base at y 18.5, while the pen draws just
    // the slopes.
    hill.moveTo(4.5, 18.5);
    hill.lineTo(9, 14);
    hill.lineTo(12, 16.5);
    hill.lineTo(14, 15);
    hill.lineTo(16.5, 18.5);
    p.setBrush(ink);
    p.drawPath(hill);
    p.drawEllipse(QPointF(13.5, 11.8), 1.3, 1.3);
}

// A frame zooming into a smaller one.
void motionGlyph(QPainter& p, const QColor& ink)
{
    p.setBrush(Qt::NoBrush);
    QPen dashed = pen(ink, 1.3);
    // Dash lengths count in pen widths: at a width of 1.3, 2 and 1.6 give dashes of 2.6 units and
    // gaps of about 2.1.
    dashed.setDashPattern({2, 1.6});
    p.setPen(dashed);
    p.drawRect(QRectF(2.5, 4.5, 19, 15));
    p.setPen(pen(ink, 1.8));
    p.drawRect(QRectF(10.5, 10.5, 9, 7));
    p.setPen(pen(ink, 1.4));
    // The arrow's shaft stops at 9.5, 9.8, just short of the inner frame's corner at 10.5, 10.5;
    // the two short strokes from that point are its head.
    p.drawLine(QPointF(4, 6), QPointF(9.5, 9.8));
    p.drawLine(QPointF(9.5, 9.8), QPointF(6.6, 9.6));
    p.drawLine(QPointF(9.5, 9.8), QPointF(8.6, 7.1));
}

// Two pictures crossing: one outlined, one filled, overlapping.
void transGlyph(QPainter& p, const QColor& ink)
{
    p.setPen(pen(ink));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3.5, 4.5, 11, 11), 1.5, 1.5);
    // Slightly transparent, so the outlined picture still shows through where the two overlap.
    QColor fill = ink;
    fill.setAlphaF(0.85f);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(9.5, 8.5, 11, 11), 1.5, 1.5);
}

// A capital T built from filled bars: the top, the stem and a thin foot.
void textGlyph(QPainter& p, const QColor& ink)
{
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRect(QRectF(5, 4, 14, 3));
    p.drawRect(QRectF(10.5, 4, 3, 15.5));
    p.drawRect(QRectF(8, 18, 8, 1.8));
}

// Track icons: the photo/video track's film frame, the text track's lines, a note, a microphone.
void videoTrackGlyph(QPainter& p, const QColor& ink)
{
    p.setPen(pen(ink));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3.5, 5.5, 17, 13), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // Four sprocket holes along each edge, at x 5.5, 9.1, 12.7 and 16.3. The last one ends at
    // 18.1, inside the frame's right side at 20.5.
    for (int i = 0; i < 4; ++i) {
        p.drawRect(QRectF(5.5 + 3.6 * i, 7, 1.8, 1.6));
        p.drawRect(QRectF(5.5 + 3.6 * i, 15.4, 1.8, 1.6));
    }
    QPainterPath play;
    play.moveTo(10.5, 9.6);
    play.lineTo(14.5, 12);
    play.lineTo(10.5, 14.4);
    play.closeSubpath();
    p.drawPath(play);
}

// A smaller T than textGlyph's, leaving room for two text lines on its right and one below.
void textTrackGlyph(QPainter& p, const QColor& ink)
{
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRect(QRectF(4, 5, 10, 2.4));
    p.drawRect(QRectF(7.8, 5, 2.4, 11));
    p.setPen(pen(ink, 1.4));
    p.drawLine(QPointF(15, 10.5), QPointF(20, 10.5));
    p.drawLine(QPointF(15, 14.5), QPointF(20, 14.5));
    p.drawLine(QPointF(4, 19), QPointF(20, 19));
}

void musicGlyph(QPainter& p, const QColor& ink)
{
    p.setPen(pen(ink, 1.8));
    p.drawLine(QPointF(10, 17), QPointF(10, 5));
    p.drawLine(QPointF(10, 5), QPointF(18, 3.5));
    p.drawLine(QPointF(18, 3.5), QPointF(18, 15.5));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // The heads sit to the left of their stems and just overlap them: 7.6 + 2.8 reaches 10.4, past
    // the stem at x 10.
    p.drawEllipse(QPointF(7.6, 17.4), 2.8, 2.2);
    p.drawEllipse(QPointF(15.6, 15.9), 2.8, 2.2);
}

void microphoneGlyph(QPainter& p, const QColor& ink)
{
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRoundedRect(QRectF(9, 3, 6, 11), 3, 3);
    p.setPen(pen(ink, 1.5));
    p.setBrush(Qt::NoBrush);
    // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock. Starting
    // at 180 degrees and sweeping 180 more draws the lower half, a cradle whose lowest point at y
    // 17 is where the stand begins.
    p.drawArc(QRectF(6, 6, 12, 11), 180 * 16, 180 * 16);
    p.drawLine(QPointF(12, 17), QPointF(12, 20.5));
    p.drawLine(QPointF(8.5, 20.5), QPointF(15.5, 20.5));
}

// A triangle pointing right.
void playGlyph(QPainter& p, const QColor& ink)
{
    QPainterPath path;
    path.moveTo(8, 5);
    path.lineTo(19, 12);
    path.lineTo(8, 19);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPath(path);
}

// Two bars.
void pauseGlyph(QPainter& p, const QColor& ink)
{
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRoundedRect(QRectF(7, 5, 4, 14), 1, 1);
    p.drawRoundedRect(QRectF(13, 5, 4, 14), 1, 1);
}

// A pencil.
void editGlyph(QPainter& p, const QColor& ink)
{
    p.setPen(pen(ink));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(5, 19);
    path.lineTo(6, 15);
    path.lineTo(15.5, 5.5);
    path.lineTo(18.5, 8.5);
    path.lineTo(9, 18);
    path.closeSubpath();
    p.drawPath(path);
    p.drawLine(QPointF(13.5, 7.5), QPointF(16.5, 10.5));
}

// A bin.
void deleteGlyph(QPainter& p, const QColor& ink)
{
    p.setPen(pen(ink));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(5, 7), QPointF(19, 7));
    p.drawLine(QPointF(10, 7), QPointF(10.5, 4.5));
    p.drawLine(QPointF(10.5, 4.5), QPointF(13.5, 4.5));
    p.drawLine(QPointF(13.5, 4.5), QPointF(14, 7));
    // Open at the top, since the lid line at y 7 already closes the shape.
    QPainterPath body;
    body.moveTo(6.5, 7);
    body.lineTo(7.5, 19.5);
    body.lineTo(16.5, 19.5);
    body.lineTo(17.5, 7);
    p.drawPath(body);
    p.drawLine(QPointF(10.5, 10), QPointF(10.5, 17));
    p.drawLine(QPointF(13.5, 10), QPointF(13.5, 17));
}

// A small plus at the lower right, over another glyph.
void plusBadge(QPainter& p, const QColor& ink)
{
    p.setPen(Qt::NoPen);
    // The dark disc goes down first to clear a space in the glyph underneath, so the badge has to
    // be drawn after that glyph.
    p.setBrush(QColor(24, 24, 26));
    p.drawEllipse(QPointF(18, 18), 5, 5);
    p.setPen(pen(ink, 1.8));
    p.drawLine(QPointF(18, 15), QPointF(18, 21));
    p.drawLine(QPointF(15, 18), QPointF(21, 18));
}

// A film camera.
void cameraGlyph(QPainter& p, const QColor& ink)
{
    p.setPen(pen(ink));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3.5, 7.5, 12, 10), 2, 2);
    // The side at x 15.5 stays open because the camera body's own edge runs there.
    QPainterPath lens;
    lens.moveTo(15.5, 11);
    lens.lineTo(20.5, 8);
    lens.lineTo(20.5, 17);
    lens.lineTo(15.5, 14);
    p.drawPath(lens);
    p.setPen(Qt::NoPen);
    // The recording dot keeps its red whatever ink is passed in.
    p.setBrush(QColor(230, 70, 60));
    p.drawEllipse(QPointF(7, 10.5), 1.4, 1.4);
}

QImage drawNamed(const QString& name)
{
    struct Entry {
        const char* name;
        Glyph glyph;
        QColor ink;
    };
    // Built once, on the first call. Names match exactly, including case, and a name outside the
    // table gives a null image. In the combined entries the comma operator runs the base glyph
    // before the badge, which must end up on top.
    static const Entry entries[] = {
        {"SlideImage1.png", slideGlyph, kUpInk},
        {"SlideImage2.png", slideGlyph, kDownInk},
        {"MotionImage1.png", motionGlyph, kUpInk},
        {"MotionImage2.png", motionGlyph, kDownInk},
        {"TransImage1.png", transGlyph, kUpInk},
        {"TransImage2.png", transGlyph, kDownInk},
        {"TextImage1.png", textGlyph, kUpInk},
        {"TextImage2.png", textGlyph, kDownInk},
        {"VideoTrack.png", videoTrackGlyph, kTrackInk},
        {"TextTrack.png", textTrackGlyph, kTrackInk},
        {"ImportAudioTrack.png", musicGlyph, kTrackInk},
        {"RecordAudioTrack.png", microphoneGlyph, kTrackInk},
        {"Play.png", playGlyph, kUpInk},
        {"Pause.png", pauseGlyph, kUpInk},
        {"EditImage.png", editGlyph, kUpInk},
        {"EditImageDown.png", editGlyph, kDownInk},
        {"DeleteImage.png", deleteGlyph, kUpInk},
        {"ImportPhoto.png", [](QPainter& p, const QColor& ink) { slideGlyph(p, ink), plusBadge(p, ink); }, kUpInk},
        {"ImportAudio.png", [](QPainter& p, const QColor& ink) { musicGlyph(p, ink), plusBadge(p, ink); }, kUpInk},
        {"AddText.png", [](QPainter& p, const QColor& ink) { textGlyph(p, ink), plusBadge(p, ink); }, kUpInk},
        {"RecordVoiceover.png", microphoneGlyph, kUpInk},
        {"RecordVideo.png", cameraGlyph, kUpInk},
    };
    for (const Entry& e : entries)
        if (name == QLatin1String(e.name))
            return drawGlyph(e.glyph, e.ink);
    return {};
}

} // namespace

namespace MainWndArtwork {

QImage imageNamed(const QString& name)
{
    static DrawnImages drawn;
    // The callback holds name by reference, so it may run only while this call lasts.
    return drawn.imageNamed(name, [&] { return drawNamed(name); });
}

} // namespace MainWndArtwork
