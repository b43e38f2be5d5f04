/*
 * Checks the renderers that feed model items and pictures into a composition. The text tests go
 * from the arithmetic of the move phases to a renderer filled from a `TextLineItem`, whose inputs
 * are read back by key before a snapshot is taken. The sharpening test compares pixels on both
 * sides of an edge, and the last test covers the arguments for which no renderer is made. Log
 * texts are matched exactly as the code writes them, including their spelling.
 */
#include "LogCapture.h"

#include "composer/QCComposition.h"
#include "model/items/TemplateItem.h"
#include "model/items/TextItem.h"
#include "model/items/TextLineItem.h"
#include "picture/CIContext.h"
#include "render/PlenvorRenderer.h"
#include "render/TextRenderer.h"

#include <gtest/gtest.h>

namespace {

// Declares inputs but no layers, which is enough here: the tests read input values back and need
// only the size of the snapshot.
std::shared_ptr<const QCComposition> textComposition()
{
    return QCComposition::compositionWithData(R"({"format": "composer/1", "inputs": {
        "Time": {"type": "number"}, "Content": {"type": "string"}, "FontName": {"type": "string"},
        "FontSize": {"type": "number"}, "FontColor": {"type": "color"}, "MoveIn": {"type": "number"},
        "MoveOut": {"type": "number"}, "X": {"type": "number"}, "Y": {"type": "number"}}})",
                                              QString());
}

// Move-in ends at in / duration and move-out starts at 1 - out / duration, both as parts of the
// item's time. With 1, 1 and 4 that is 0.25 and 0.75. With 3, 3 and 4 the move-out would start at
// 0.25 and is raised to 0.75. A duration that is zero, negative or not a number gives 1 and 1.
TEST(TextRendererPorts, MoveRatios)
{
    struct Row {
        double in, out, duration, moveIn, moveOut;
    };
    const Row rows[] = {
        {1, 1, 4, 0.25, 0.75}, {5, 1, 4, 1, 1}, // a move-in longer than the item
        {3, 3, 4, 0.75, 0.75},                  // the phases overlap: move-out starts no earlier than move-in ends
        {0, 0, 4, 0, 1},       {1, 1, 0, 1, 1}, // a duration of 0 does not divide
        {1, 1, -2, 1, 1},      {1, 1, std::numeric_limits<double>::quiet_NaN(), 1, 1},
    };
    for (const Row& r : rows) {
        const auto [in, out] = TextRenderer::moveRatios(r.in, r.out, r.duration);
        EXPECT_DOUBLE_EQ(in, r.moveIn) << r.in << " " << r.out << " " << r.duration;
        EXPECT_DOUBLE_EQ(out, r.moveOut) << r.in << " " << r.out << " " << r.duration;
    }
}

TEST(TextRendererPorts, SetUpFromATextItem)
{
    auto r = TextRenderer::initOffScreenWithSize(QSizeF(320, 180), textComposition());
    ASSERT_TRUE(r);
    TextLineItem item;
    item.oTextItem()->setStrContent(QStringLiteral("Title"));
    item.oTextItem()->setStrFontName(QStringLiteral("DejaVu Serif"));
    item.oTextItem()->setDFontSize(30);
    item.oTextItem()->setClFontColor(QColor(10, 20, 30));
    item.oTemplateItem()->setDDuration(4);
    item.oTemplateItem()->setDMoveInDuration(1);
    item.oTemplateItem()->setDMoveOutDuration(1);
    item.setDPositionX(0.2);
    item.setDPositionY(0.9);
    // The item lasts 4 s with 1 s for each move, so the inputs get the ratios 0.25 and 0.75, not
    // seconds.
    r->setupWith(item, 0);
    EXPECT_EQ(r->valueForInputKey(QStringLiteral("Content")).toString(), QStringLiteral("Title"));
    EXPECT_EQ(r->valueForInputKey(QStringLiteral("FontName")).toString(), QStringLiteral("DejaVu Serif"));
    EXPECT_DOUBLE_EQ(r->valueForInputKey(QStringLiteral("FontSize")).toDouble(), 30);
    EXPECT_EQ(r->valueForInputKey(QStringLiteral("FontColor")).value<QColor>(), QColor(10, 20, 30));
    EXPECT_DOUBLE_EQ(r->valueForInputKey(QStringLiteral("MoveIn")).toDouble(), 0.25);
    EXPECT_DOUBLE_EQ(r->valueForInputKey(QStringLiteral("MoveOut")).toDouble(), 0.75);
    EXPECT_DOUBLE_EQ(r->valueForInputKey(QStringLiteral("X")).toDouble(), 0.2);
    EXPECT_DOUBLE_EQ(r->valueForInputKey(QStringLiteral("Y")).toDouble(), 0.9);

    // Zero duration from an archive that lacks it.
    item.oTemplateItem()->setDDuration(0);
    // The same renderer is set up again, so the ratios from the first call must be overwritten.
    r->setupWith(item, 0);
    EXPECT_DOUBLE_EQ(r->valueForInputKey(QStringLiteral("MoveIn")).toDouble(), 1);
    EXPECT_DOUBLE_EQ(r->valueForInputKey(QStringLiteral("MoveOut")).toDouble(), 1);

    // The snapshot follows "Time" and is the composition's picture at the renderer's size.
    const CIImage shot = r->snapshotCIImageAtTime(0.25);
    EXPECT_DOUBLE_EQ(r->valueForInputKey(QStringLiteral("Time")).toDouble(), 0.25);
    EXPECT_EQ(shot.extent().width, 320);
    EXPECT_EQ(shot.extent().height, 180);
}

TEST(PlenvorRendererSharpen, SharpensAndReportsAMissingPicture)
{
    auto r = PlenvorRenderer::initOffScreenWithSize(QSizeF(64, 64), textComposition());
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->dSharpeness(), 0.4);
    {
        // The capture is confined to this block, so it covers just the call with the null picture.
        LogCapture log;
        EXPECT_TRUE(r->sharpenImageOn(CIImage()).isNull());
        EXPECT_TRUE(log.contains(QStringLiteral("sharpenImageOn::Image is nil")));
    }
    // An edge gets steeper; flat areas stay as they are.
    QImage img(64, 64, QImage::Format_RGB32);
    img.fill(QColor(100, 100, 100));
    // Columns 32 to 63 become lighter, which puts the edge between x = 31 and x = 32. All rows are
    // alike, so the vertical direction of the rendered bitmap does not affect the probes.
    for (int y = 0; y < 64; ++y)
        for (int x = 32; x < 64; ++x)
            img.setPixelColor(x, y, QColor(160, 160, 160));
    const QImage out = CIContext().createQImage(r->sharpenImageOn(CIImage::imageWithQImage(img)));
    EXPECT_EQ(out.pixelColor(8, 32), QColor(100, 100, 100));
    // Sharpening overshoots at an edge: the dark side falls below its 100 and the light side rises
    // above its 160. The probe at x = 8 is 24 pixels away and keeps its exact value.
    EXPECT_LT(out.pixelColor(31, 32).red(), 100);
    EXPECT_GT(out.pixelColor(32, 32).red(), 160);
}

TEST(PlenvorRendererSize, NoCompositionOrNoSizeGivesNothing)
{
    LogCapture log;
    EXPECT_FALSE(PlenvorRenderer::initOffScreenWithSize(QSizeF(0, 480), textComposition()));
    EXPECT_TRUE(log.contains(QStringLiteral("Invilidate Size")));
    // The size is valid here, so the missing composition alone is the reason for the empty result.
    EXPECT_FALSE(PlenvorRenderer::initOffScreenWithSize(QSizeF(640, 480), nullptr));
    EXPECT_FALSE(
        TextRenderer::initOffScreenWithSize(QSizeF(640, std::numeric_limits<double>::infinity()), textComposition()));
}

} // namespace
