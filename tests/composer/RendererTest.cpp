/*
 * Renders small inline compositions and compares pixels, output ports and snapshots with values
 * worked out by hand. A test sets values on a renderer's input ports, renders, then reads the
 * frame or the outputs; port values persist between renders, so later steps in a test build on
 * earlier ones. Animation is driven through the declared Time port, while the time passed to the
 * render call stays 0. Two compositions are shared as constants: a replicator used for index and
 * threading checks, and a text layer used for placement and threading checks.
 */
#include "ComposerTestUtil.h"

#include "composer/CompositionPainter.h"
#include "picture/CIContext.h"
#include "picture/CIImage.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <thread>

namespace {

bool near(QColor a, QColor b, int tolerance = 3)
{
    // Alpha is compared as well, so a half-transparent pixel does not pass for an opaque one of
    // the same colour.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// The bounding box of pixels with any alpha.
QRect opaqueBounds(const QImage& img)
{
    // Starts null, and uniting a null rectangle with another gives the other. An image with
    // nothing to find therefore returns an empty box, which callers test for before using its
    // edges.
    QRect box;
    for (int y = 0; y < img.height(); ++y) {
        // The cast holds only for 32-bit pixel formats that carry alpha in the QRgb layout.
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        // Alpha has to exceed 40 to count, so the faintest antialiased edge pixels do not widen
        // the box.
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(line[x]) > 40)
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

TEST(RendererPorts, UnknownKeysAndMismatchedValuesAreIgnored)
{
    const auto c = compositionFrom(R"({"format": "composer/1",
        "inputs": {"Time": {"type": "number"}, "Info": {"type": "dictionary"}, "Images": {"type": "array"},
                   "Tint": {"type": "color"}, "Picture": {"type": "image"}}})");
    QCRenderer r(QSize(8, 8), c);
    EXPECT_FALSE(r.setValue(1.0, QStringLiteral("NotAPort")));
    EXPECT_FALSE(r.valueForInputKey(QStringLiteral("NotAPort")).isValid());
    EXPECT_TRUE(r.setValue(0.5, QStringLiteral("Time")));
    // Text and NaN are both refused for a number port, and a refused value must leave the earlier
    // one in place: the read below still gives 0.5.
    EXPECT_FALSE(r.setValue(QStringLiteral("soon"), QStringLiteral("Time")));
    EXPECT_FALSE(r.setValue(std::numeric_limits<double>::quiet_NaN(), QStringLiteral("Time")));
    EXPECT_DOUBLE_EQ(r.valueForInputKey(QStringLiteral("Time")).toDouble(), 0.5);
    EXPECT_FALSE(r.setValue(3, QStringLiteral("Info")));
    EXPECT_FALSE(r.setValue(QVariantMap(), QStringLiteral("Images")));
    EXPECT_FALSE(r.setValue(QStringLiteral("not a colour"), QStringLiteral("Tint")));
    EXPECT_FALSE(r.setValue(42, QStringLiteral("Picture")));
    // An invalid QVariant is accepted by a picture port, unlike the number 42 just above.
    EXPECT_TRUE(r.setValue(QVariant(), QStringLiteral("Picture")));
    EXPECT_TRUE(r.renderAtTime(0));
}

TEST(RendererCurves, KeyFramesEasingAndKeyShaping)
{
    using namespace composer;
    // The outputs carry one curve or key shaping each, so a failing row names the feature at
    // fault. The inputs In and Info are used through their defaults until the end of the test.
    const auto c = compositionFrom(R"({"format": "composer/1",
        "inputs": {"Time": {"type": "number"}, "In": {"type": "number", "default": 0.2},
                   "Info": {"type": "dictionary", "default": {"Zoom": 4, "X": 1}}},
        "outputs": {
          "linear": {"type": "number", "value": {"key": "Time", "frames": [[0, 0], [1, 10]]}},
          "easeIn": {"type": "number", "value": {"key": "Time", "ease": "in", "frames": [[0, 0], [1, 10]]}},
          "easeOut": {"type": "number", "value": {"key": "Time", "ease": "out", "frames": [[0, 0], [1, 10]]}},
          "inOut": {"type": "number", "value": {"key": "Time", "ease": "inOut", "frames": [[0, 0], [1, 10]]}},
          "hold": {"type": "number", "value": {"key": "Time", "frames": [[0, 1, "hold"], [1, 2]]}},
          "clamped": {"type": "number", "value": {"key": "Time", "frames": [[0.6, 5], [0.8, 7]]}},
          "ramp": {"type": "number", "value": {"key": "Time", "rampFrom": 0, "rampTo": {"input": "In"}}},
          "mod": {"type": "number", "value": {"key": "Time", "scale": 1, "div": 0.25, "mod": 3}},
          "inverse": {"type": "number", "value": {"input": "Info.Zoom", "invert": true}},
          "fallback": {"type": "number", "value": {"input": "Info.X"}},
          "nested": {"type": "number", "value": {"key": "Time", "frames": [[0, {"input": "Info.Zoom"}], [1, 0]]}}
        }})");
    QCRenderer r(QSize(4, 4), c);
    struct Row {
        double time;
        const char* out;
        double expected;
    };
    // At 0.5, ease in gives 0.5² × 10 = 2.5 and ease out (1 − 0.5²) × 10 = 7.5. At 0.25, inOut
    // gives 3t² − 2t³ = 0.15625, times 10. The ramp runs from 0 to In = 0.2, so 0.1 is halfway and
    // 0.5 stops at 1. For mod, 1.1 / 0.25 = 4.4, which reduces to the whole number 1 modulo 3.
    // Nested starts at Zoom = 4 and is halfway to 0, at 2.
    const Row rows[] = {
        {0.5, "linear", 5}, {0.5, "easeIn", 2.5}, {0.5, "easeOut", 7.5},  {0.25, "inOut", 1.5625}, {0.5, "hold", 1},
        {1.0, "hold", 2},   {0.1, "clamped", 5},  {0.9, "clamped", 7},    {0.7, "clamped", 6},     {0.1, "ramp", 0.5},
        {0.5, "ramp", 1},   {1.1, "mod", 1},      {0.3, "inverse", 0.25}, {0.5, "nested", 2},
    };
    for (const Row& row : rows) {
        // The row's time goes in through the port, and the outputs are read only after the render
        // that follows.
        r.setValue(row.time, QStringLiteral("Time"));
        r.renderAtTime(0);
        EXPECT_NEAR(r.valueForOutputKey(QString::fromLatin1(row.out)).toDouble(), row.expected, 1e-9)
            << row.out << " at " << row.time;
    }
    // A dictionary that lacks a key falls back to the port's default.
    r.setValue(QVariantMap{{QStringLiteral("Zoom"), 2.0}}, QStringLiteral("Info"));
    // The new dictionary has Zoom 2, so the inverse becomes 1 / 2, while X is absent and comes
    // from the default as 1.
    r.renderAtTime(0);
    EXPECT_DOUBLE_EQ(r.valueForOutputKey(QStringLiteral("inverse")).toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(r.valueForOutputKey(QStringLiteral("fallback")).toDouble(), 1.0);
}

TEST(RendererGeometry, SameCompositionAtEverySize)
{
    // A red square in the middle, a blue band along the bottom, over green.
    const auto c = compositionFrom(R"({"format": "composer/1", "background": "#00ff00", "layers": [
        {"type": "solid", "frame": [0.25, 0.25, 0.5, 0.5], "color": "#ff0000"},
        {"type": "solid", "frame": [0, 0, 1, 0.1], "color": "#0000ff"}]})");
    // Frames are fractions of the canvas, so the same probes must hit the same shapes at any
    // aspect. At 32 x 32 the square spans pixels 8 to 24 and the probe at 0.8 reads column 25,
    // just outside; the band starts at row 28.8 and the probe at 0.03 reads row 31.
    for (QSize size : {QSize(100, 75), QSize(32, 32), QSize(1280, 720), QSize(3000, 3000)}) {
        QCRenderer r(size, c);
        const QImage img = renderNow(r);
        ASSERT_EQ(img.size(), size);
        EXPECT_EQ(probe(img, 0.5, 0.5), QColor(Qt::red)) << size.width();
        EXPECT_EQ(probe(img, 0.1, 0.9), QColor(Qt::green)) << size.width();
        EXPECT_EQ(probe(img, 0.5, 0.03), QColor(Qt::blue)) << size.width();
        EXPECT_EQ(probe(img, 0.8, 0.5), QColor(Qt::green)) << size.width();
    }
}

TEST(RendererGeometry, TransformsFollowTime)
{
    // The square slides from the left half to the right half and fades out on the way.
    const auto c = compositionFrom(R"({"format": "composer/1", "inputs": {"Time": {"type": "number"}},
        "background": "#000000", "layers": [
        {"type": "solid", "frame": [0, 0.25, 0.5, 0.5], "color": "#ffffff",
         "translateX": {"key": "Time", "frames": [[0, 0], [1, 0.5]]},
         "opacity": {"key": "Time", "frames": [[0, 1], [1, 0.5]]}}]})");
    // At Time 0 the square covers x from 0 to 0.5. At Time 1 it is shifted by 0.5 and covers 0.5
    // to 1.
    QCRenderer r(QSize(200, 100), c);
    r.setValue(0.0, QStringLiteral("Time"));
    QImage img = renderNow(r);
    EXPECT_EQ(probe(img, 0.25, 0.5), QColor(Qt::white));
    EXPECT_EQ(probe(img, 0.75, 0.5), QColor(Qt::black));
    r.setValue(1.0, QStringLiteral("Time"));
    img = renderNow(r);
    EXPECT_EQ(probe(img, 0.25, 0.5), QColor(Qt::black));
    // White at opacity 0.5 over black is 127.5, so the tolerance absorbs the rounding either way.
    EXPECT_TRUE(near(probe(img, 0.75, 0.5), QColor(128, 128, 128), 2));
}

TEST(RendererPictures, FillFocusZoomAndCrop)
{
    // Left half red, right half blue.
    QImage pic(200, 100, QImage::Format_RGB32);
    pic.fill(Qt::red);
    // The temporary painter is destroyed at the end of this statement, which finishes the painting
    // before the picture is handed on.
    QPainter(&pic).fillRect(100, 0, 100, 100, Qt::blue);
    const auto c = compositionFrom(R"({"format": "composer/1", "background": "#000000",
        "inputs": {"Image": {"type": "image"}, "F": {"type": "number"}, "Z": {"type": "number", "default": 1},
                   "CropR": {"type": "number"}},
        "layers": [{"type": "image", "source": {"input": "Image"}, "fit": "fill",
                    "focusX": {"input": "F"}, "zoom": {"input": "Z"}, "crop": [0, 0, {"input": "CropR"}, 0]}]})");
    // Covering 100 x 100 with a 200 x 100 picture needs scale 1 and shows columns 50 to 150, which
    // puts the red and blue border in the middle.
    QCRenderer r(QSize(100, 100), c); // square: the 2:1 picture is cut at the sides
    r.setValue(pic, QStringLiteral("Image"));
    QImage img = renderNow(r);
    EXPECT_EQ(probe(img, 0.25, 0.5), QColor(Qt::red));
    EXPECT_EQ(probe(img, 0.75, 0.5), QColor(Qt::blue));
    // The focus moves by half the distance from centre to edge, so the window shows picture
    // columns 0 to 100, all of them red.
    r.setValue(-0.5, QStringLiteral("F")); // the centre of the red half goes to the middle
    img = renderNow(r);
    EXPECT_EQ(probe(img, 0.9, 0.5), QColor(Qt::red));
    // The focus is put back first, since the renderer keeps it and the zoom check relies on a
    // centred picture. At zoom 0.5 the picture is 100 x 50, leaving 25 rows of background above
    // and below it.
    r.setValue(0.0, QStringLiteral("F"));
    r.setValue(0.5, QStringLiteral("Z")); // half the covering scale: black bands above and below
    img = renderNow(r);
    EXPECT_EQ(probe(img, 0.5, 0.1), QColor(Qt::black));
    EXPECT_EQ(probe(img, 0.25, 0.5), QColor(Qt::red));
    r.setValue(1.0, QStringLiteral("Z"));
    // With zoom back at 1, cutting 0.5 from the right leaves columns 0 to 50, so only the red half
    // remains over black.
    r.setValue(0.5, QStringLiteral("CropR")); // the right half of the window is cut away
    img = renderNow(r);
    EXPECT_EQ(probe(img, 0.25, 0.5), QColor(Qt::red));
    EXPECT_EQ(probe(img, 0.75, 0.5), QColor(Qt::black));
}

TEST(RendererPictures, CIImageInAndOut)
{
    const auto c = compositionFrom(R"({"format": "composer/1", "inputs": {"Image": {"type": "image"}},
        "layers": [{"type": "image", "source": {"input": "Image"}}]})");
    QCRenderer r(QSize(40, 30), c);
    r.setValue(QVariant::fromValue(CIImage::imageWithQImage(solidPicture(QSize(10, 10), Qt::yellow))),
               QStringLiteral("Image"));
    r.renderAtTime(0);
    const CIImage out = r.snapshotCIImage();
    // The extent follows the renderer's size, not the 10 x 10 picture that went in.
    EXPECT_EQ(out.extent().width, 40);
    EXPECT_EQ(out.extent().height, 30);
    const QImage drawn = CIContext().createQImage(out);
    EXPECT_EQ(probe(drawn, 0.5, 0.5), QColor(Qt::yellow));
    EXPECT_TRUE(r.createSnapshotImageOfType(QStringLiteral("CIImage")).isValid());
    // A type name the renderer does not offer yields an invalid QVariant.
    EXPECT_FALSE(r.createSnapshotImageOfType(QStringLiteral("GLTexture")).isValid());
}

TEST(RendererLayers, ClipsMasksAndGradients)
{
    // The probes are chosen so that one layer answers for each. The point (0.3, 0.2) lies about
    // 0.36 from the circle's centre, beyond its radius of 0.2, so only a leaking mask could colour
    // it. The gradient has its own strip from x = 0.9.
    const auto c = compositionFrom(R"({"format": "composer/1", "background": "#000000", "layers": [
        {"type": "solid", "color": "#ffffff", "clip": {"shape": "circle", "cx": 0.5, "cy": 0.5, "r": 0.2}},
        {"type": "mask", "frame": [0, 0, 1, 1],
         "mask": [{"type": "solid", "frame": [0, 0, 0.1, 1], "color": "#ffffffff"}],
         "layers": [{"type": "solid", "color": "#ff0000"}]},
        {"type": "gradient", "frame": [0.9, 0, 0.1, 1], "fromX": 0, "fromY": 1, "toX": 0, "toY": 0,
         "stops": [[0, "#0000ff"], [1, "#00ff00"]]}]})");
    QCRenderer r(QSize(200, 200), c);
    const QImage img = renderNow(r);
    EXPECT_EQ(probe(img, 0.5, 0.5), QColor(Qt::white));  // inside the circle
    EXPECT_EQ(probe(img, 0.5, 0.85), QColor(Qt::black)); // outside it
    EXPECT_EQ(probe(img, 0.05, 0.5), QColor(Qt::red));   // the mask keeps the left strip
    EXPECT_EQ(probe(img, 0.3, 0.2), QColor(Qt::black));  // and nothing else
    // Thresholds are used because the probes sit slightly inside the ends, where the two stops
    // already mix. Blue belongs to fromY 1, the top, as y counts from the bottom.
    EXPECT_GT(probe(img, 0.95, 0.98).blue(), 200);       // the gradient runs top to bottom
    EXPECT_GT(probe(img, 0.95, 0.02).green(), 200);
}

// The output and the replicator repeat the same period, offset, from and to; change them together,
// or the listed and the drawn photos part ways. The frame's x grows with Index from 0 to 0.9 over
// 0 to 9, so photo i stands in its own tenth of the width: photo 3 at 0.3. With no background, the
// tenths of undrawn photos stay transparent.
const char* kReplicated = R"({"format": "composer/1",
    "inputs": {"Time": {"type": "number"}, "Images": {"type": "array"}, "Count": {"type": "number"}},
    "outputs": {"Indexs": {"type": "visibleIndexes", "period": 2, "offset": 1, "from": -1, "to": 3}},
    "layers": [{"type": "replicator", "array": "Images", "period": 2, "offset": 1, "from": -1, "to": 3, "layers": [
        {"type": "image", "source": {"item": "Image"},
         "frame": [{"key": "Index", "frames": [[0, 0], [9, 0.9]]}, 0, 0.1, 1]}]}]})";

TEST(RendererReplicator, DrawsExactlyThePhotosItsIndexesList)
{
    const auto c = compositionFrom(kReplicated);
    QVariantList images;
    // Ten photos fill the ten columns exactly. Count is set beside the array, and the test keeps
    // it equal to the list's length.
    const int n = 10;
    for (int i = 0; i < n; ++i)
        images << QVariantMap{{QStringLiteral("Image"), solidPicture(QSize(4, 4), QColor::fromHsv(i * 36, 255, 255))}};
    QCRenderer r(QSize(100, 10), c);
    r.setValue(images, QStringLiteral("Images"));
    r.setValue(n, QStringLiteral("Count"));
    // Half steps are exact in binary, so no error builds up and 24 is included, 53 frames in all.
    for (double t = -2; t <= 24; t += 0.5) {
        r.setValue(t, QStringLiteral("Time"));
        const QImage img = renderNow(r);
        // The output arrives as a map, and looping over it yields the values, which are the photo
        // indexes.
        QList<int> listed;
        for (const QVariant& v : r.valueForOutputKey(QStringLiteral("Indexs")).toMap())
            listed << v.toInt();
        for (int i = 0; i < n; ++i) {
            // Samples the middle of the photo's 10-pixel column: photo 3 is read at x = 35. Full
            // alpha means drawn.
            const bool drawn = qAlpha(img.pixel(i * 10 + 5, 5)) == 255;
            EXPECT_EQ(drawn, listed.contains(i)) << "photo " << i << " at " << t;
        }
    }
    // An empty photo list draws nothing and lists nothing.
    r.setValue(QVariantList(), QStringLiteral("Images"));
    r.setValue(0, QStringLiteral("Count"));
    r.renderAtTime(0);
    EXPECT_TRUE(r.valueForOutputKey(QStringLiteral("Indexs")).toMap().isEmpty());
}

// No background is declared, so the letters are the only pixels with alpha and their bounding box
// can be measured.
const char* kEditorText = R"({"format": "composer/1",
    "inputs": {"Content": {"type": "string", "default": "Wide Words"}, "FontSize": {"type": "number", "default": 40},
               "X": {"type": "number", "default": 0.5}, "Y": {"type": "number", "default": 0.5}},
    "layers": [{"type": "text", "text": {"input": "Content"}, "fontSize": {"input": "FontSize"},
                "color": "#ffffff", "placement": "editor", "textX": {"input": "X"}, "textY": {"input": "Y"}}]})";

TEST(RendererText, PlacedAndSizedAsTheTextEditorShowsIt)
{
    const auto c = compositionFrom(kEditorText);
    // The second canvas is exactly twice the first in both directions, so the text should come out
    // about twice as wide.
    QCRenderer small(QSize(592, 333), c), large(QSize(1184, 666), c);
    const QRect a = opaqueBounds(renderNow(small));
    const QRect b = opaqueBounds(renderNow(large));
    ASSERT_FALSE(a.isEmpty());
    // The size follows the picture's width.
    EXPECT_NEAR(double(b.width()) / a.width(), 2.0, 0.15);
    // Centred at (0.5, 0.5); transparent around the letters.
    EXPECT_NEAR(a.center().x(), 296, 3);
    // The vertical tolerance is wider because the box measures the inked letters, which need not
    // sit in the middle of their line.
    EXPECT_NEAR(a.center().y(), 166, 6);
    // No new render is needed: the snapshot still holds the last frame drawn by this renderer.
    const QImage img = small.snapshotImage();
    EXPECT_EQ(qAlpha(img.pixel(5, 5)), 0);
    EXPECT_EQ(qAlpha(img.pixel(580, 320)), 0);

    // At X = 0 the box's right edge meets the 8-point inset from the left; at X = 1 its left
    // edge meets the inset from the right: only the end letters show.
    small.setValue(0.0, QStringLiteral("X"));
    const QRect left = opaqueBounds(renderNow(small));
    ASSERT_FALSE(left.isEmpty());
    EXPECT_LE(left.right(), 8);
    small.setValue(1.0, QStringLiteral("X"));
    const QRect right = opaqueBounds(renderNow(small));
    ASSERT_FALSE(right.isEmpty());
    // The inset begins at 592 − 8 = 584; one pixel is allowed for a soft edge.
    EXPECT_GE(right.left(), 592 - 8 - 1);
}

TEST(RendererDeterminism, SameInputsSamePicturesOnAnyThread)
{
    const auto c = compositionFrom(kReplicated);
    QVariantList images;
    for (int i = 0; i < 6; ++i)
        images << QVariantMap{
            {QStringLiteral("Image"), solidPicture(QSize(16, 16), QColor::fromHsv(i * 50, 200, 255))}};
    auto draw = [&](double t) {
        // A fresh renderer per call leaves the composition and the picture list as the only things
        // the threads share, and both are only read.
        QCRenderer r(QSize(320, 180), c);
        r.setValue(images, QStringLiteral("Images"));
        r.setValue(t, QStringLiteral("Time"));
        return renderNow(r);
    };
    const QImage serial = draw(3.5);
    QCRenderer again(QSize(320, 180), c);
    again.setValue(images, QStringLiteral("Images"));
    again.setValue(3.5, QStringLiteral("Time"));
    const QImage first = renderNow(again);
    // Rendering twice with one renderer shows whether the first frame left anything behind that
    // changes the next. Comparisons here are exact, with no tolerance.
    const QImage second = renderNow(again);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, serial);

    // Sized before the threads start, so the vector does not reallocate and each thread can write
    // its own slot without a lock.
    std::vector<QImage> results(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] {
            for (int k = 0; k < 5; ++k)
                results[i] = draw(3.5);
        });
    // All threads are joined before the pictures are read, and the comparisons run on the main
    // thread.
    for (auto& t : threads)
        t.join();
    for (const QImage& img : results)
        EXPECT_EQ(img, serial);

    // Text too: a text composition drawn on worker threads matches the main thread.
    const auto text = compositionFrom(kEditorText);
    QCRenderer main(QSize(300, 200), text);
    const QImage mainText = renderNow(main);
    QImage workerText;
    // The join directly after construction means the text is drawn on another thread but not at
    // the same time as the main one, and the picture is complete before the comparison.
    std::thread([&] {
        QCRenderer w(QSize(300, 200), text);
        workerText = renderNow(w);
    }).join();
    EXPECT_EQ(mainText, workerText);
}

TEST(RendererLimits, SizesAreClampedAndNullCompositionsDrawNothing)
{
    // A renderer without a composition still has a canvas: setting and rendering report false, yet
    // the snapshot can be read and is transparent.
    QCRenderer none(QSize(10, 10), nullptr);
    EXPECT_FALSE(none.setValue(1, QStringLiteral("Time")));
    EXPECT_FALSE(none.renderAtTime(0));
    EXPECT_EQ(qAlpha(none.snapshotImage().pixel(5, 5)), 0);
    QCRenderer zero(QSize(0, -4), nullptr);
    // Zero and negative sides are both raised to 1, so a canvas has at least one pixel.
    EXPECT_EQ(zero.size(), QSize(1, 1));
}

} // namespace
