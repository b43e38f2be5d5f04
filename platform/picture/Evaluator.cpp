#include "picture/Evaluator.h"

#include "picture/Scratch.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace picture::detail {

namespace {

struct Span {
    int i0 = 0, r0 = 0, i1 = 0, r1 = 0; // columns [i0, i1), rows [r0, r1) of the window
    bool empty() const { return i1 <= i0 || r1 <= r0; }
};

int pixelIndex(double edge, int origin, int limit)
{
    // First pixel whose centre is at or right of edge.
    const double v = std::ceil(edge - origin - 0.5);
    return int(std::clamp(v, 0.0, double(limit)));
}

// Window pixels whose centres fall inside the node's mapped extent (its bounding box).
Span spanOf(const CIRect& extent, const Affine& toOutput, const Target& t)
{
    if (extent.isInfinite())
        return {0, 0, t.width, t.height};
    const CIRect box = toOutput.mapRect(extent);
    if (box.isInfinite())
        return {0, 0, t.width, t.height};
    if (box.isEmpty())
        return {};
    return {pixelIndex(box.minX(), t.x0, t.width), pixelIndex(box.minY(), t.y0, t.height),
            pixelIndex(box.maxX(), t.x0, t.width), pixelIndex(box.maxY(), t.y0, t.height)};
}

// Every pixel inside the node's extent is opaque (while the map to output stays axis-aligned).
bool opaqueInExtent(const Node& n)
{
    switch (n.kind) {
    case NodeKind::Color:
        return (n.color >> 24) == 255u;
    case NodeKind::Bitmap:
        return n.bitmap->isOpaque();
    case NodeKind::Transform:
        return n.transform.isAxisAligned() && opaqueInExtent(*n.input);
    case NodeKind::Crop:
    case NodeKind::ColorControls: // alpha is kept
    case NodeKind::Sharpen:
        return opaqueInExtent(*n.input);
    case NodeKind::SourceOver:
        return n.background->extent.isInfinite() && opaqueInExtent(*n.background);
    case NodeKind::SourceIn:
        return false;
    }
    return false;
}

// The node paints every pixel of t opaquely: what lies under it does not show. The mapped extent
// must hold the whole window, pixel edges included, so that every pixel centre is half a pixel inside.
bool coversOpaquely(const Node& n, const Affine& toOutput, const Target& t)
{
    if (!toOutput.isAxisAligned() || !opaqueInExtent(n))
        return false;
    if (n.extent.isInfinite())
        return true;
    const CIRect box = toOutput.mapRect(n.extent);
    constexpr double slack = 1e-6;
    return box.minX() <= t.x0 + slack && box.minY() <= t.y0 + slack && box.maxX() >= t.x0 + t.width - slack
           && box.maxY() >= t.y0 + t.height - slack;
}

// A bitmap reached through whole-pixel moves only and holding the whole window: its rows are read
// in place, with no resampling.
struct DirectRows {
    const PixelLevel* level = nullptr;
    long dx = 0, dy = 0;
    bool opaque = false;

    const uint32_t* row(const Target& t, int r) const
    {
        return level->row(int(long(level->height) - 1 - (long(t.y0) + r + dy))) + (long(t.x0) + dx);
    }
};

bool directRows(const Node& node, const Affine& toOutput, const Target& t, DirectRows& rows)
{
    const Node* n = &node;
    Affine map = toOutput;
    while (n->kind == NodeKind::Transform) {
        map = map * n->transform;
        n = n->input.get();
    }
    if (n->kind != NodeKind::Bitmap || !map.isInvertible())
        return false;
    const Affine back = map.inverted();
    if (back.a != 1 || back.d != 1 || back.b != 0 || back.c != 0 || back.tx != std::floor(back.tx)
        || back.ty != std::floor(back.ty) || std::abs(back.tx) > 1e9 || std::abs(back.ty) > 1e9)
        return false;
    const PixelLevel& level = n->bitmap->level(0);
    const long dx = long(back.tx), dy = long(back.ty);
    if (t.x0 + dx < 0 || t.x0 + dx + t.width > level.width || t.y0 + dy < 0 || t.y0 + dy + t.height > level.height)
        return false;
    rows = {&level, dx, dy, n->bitmap->isOpaque()};
    return true;
}

// Two bitmaps over each other, both read in place: one pass, no copy of the lower one. With over,
// the result lands on what t holds, so the lower one must hide it.
bool overInPlace(const Node& n, const Affine& toOutput, const Target& t, bool over)
{
    DirectRows top, bottom;
    if (!directRows(*n.input, toOutput, t, top) || !directRows(*n.background, toOutput, t, bottom)
        || (over && !bottom.opaque))
        return false;
    for (int r = 0; r < t.height; ++r)
        sourceOverRows(top.row(t, r), bottom.row(t, r), t.row(r), t.width);
    return true;
}

void clearOutside(const Target& t, const Span& s)
{
    for (int r = 0; r < t.height; ++r) {
        uint32_t* row = t.row(r);
        if (r < s.r0 || r >= s.r1 || s.empty()) {
            std::fill_n(row, t.width, 0u);
            continue;
        }
        std::fill_n(row, s.i0, 0u);
        std::fill_n(row + s.i1, t.width - s.i1, 0u);
    }
}

void evaluateInside(const Node& n, const Affine& toOutput, const Target& t);

// The sharpen reads one pixel beyond its window; where that ring lies outside the input's extent,
// repeat the nearest pixel inside, so that the picture's border is not taken for an edge.
void extendEdges(const Node& input, const Affine& toOutput, const Target& grown)
{
    const Span s = spanOf(input.extent, toOutput, grown);
    if (s.empty() || (s.i0 == 0 && s.r0 == 0 && s.i1 == grown.width && s.r1 == grown.height))
        return;
    for (int r = s.r0; r < s.r1; ++r) {
        uint32_t* row = grown.row(r);
        std::fill_n(row, s.i0, row[s.i0]);
        std::fill_n(row + s.i1, grown.width - s.i1, row[s.i1 - 1]);
    }
    for (int r = 0; r < s.r0; ++r)
        std::copy_n(grown.row(s.r0), grown.width, grown.row(r));
    for (int r = s.r1; r < grown.height; ++r)
        std::copy_n(grown.row(s.r1 - 1), grown.width, grown.row(r));
}

bool changesColour(const Node& n)
{
    return n.kind == NodeKind::ColorControls && (n.p0 != 1.0 || n.p1 != 0.0 || n.p2 != 1.0);
}

// The sharpen reads its input grown by a pixel all round. Colour controls right under it run inside
// the sharpen's own pass (colour controls act on each pixel alone, so the edge copies commute with them).
void sharpen(const Node& n, const Affine& toOutput, const Target& t, bool over)
{
    const int w = t.width + 2, h = t.height + 2;
    Scratch buffer(size_t(w) * size_t(h));
    const Target grown{buffer.data(), w, t.x0 - 1, t.y0 - 1, w, h};
    const Node& input = *n.input;
    if (changesColour(input)) {
        evaluate(*input.input, toOutput, grown);
        extendEdges(input, toOutput, grown);
        const ColourStep colour{float(input.p0), float(input.p1), float(input.p2)};
        sharpenLuminance(grown, t, float(n.p0), over, &colour);
        return;
    }
    evaluate(input, toOutput, grown);
    extendEdges(input, toOutput, grown);
    sharpenLuminance(grown, t, float(n.p0), over);
}

// Crop under a rotation or shear: the bounding box is not enough, test each pixel's centre.
void maskOutsideRect(const CIRect& rect, const Affine& toOutput, const Target& t)
{
    const Affine back = toOutput.inverted();
    for (int r = 0; r < t.height; ++r) {
        uint32_t* row = t.row(r);
        const double py = t.y0 + r + 0.5;
        for (int i = 0; i < t.width; ++i) {
            const CIPoint p = back.map({t.x0 + i + 0.5, py});
            if (!rect.contains(p))
                row[i] = 0;
        }
    }
}

void evaluateInside(const Node& n, const Affine& toOutput, const Target& t)
{
    switch (n.kind) {
    case NodeKind::Color:
        fill(t, n.color);
        return;
    case NodeKind::Bitmap:
        sampleBitmap(*n.bitmap, toOutput.inverted(), t);
        return;
    case NodeKind::Transform:
        evaluate(*n.input, toOutput * n.transform, t);
        return;
    case NodeKind::Crop:
        evaluate(*n.input, toOutput, t);
        if (!toOutput.isAxisAligned())
            maskOutsideRect(n.rect, toOutput, t);
        return;
    case NodeKind::ColorControls:
        evaluate(*n.input, toOutput, t);
        if (n.p0 != 1.0 || n.p1 != 0.0 || n.p2 != 1.0)
            colorControls(t, float(n.p0), float(n.p1), float(n.p2));
        return;
    case NodeKind::Sharpen: {
        if (n.p0 == 0.0) {
            evaluate(*n.input, toOutput, t);
            return;
        }
        sharpen(n, toOutput, t, false);
        return;
    }
    case NodeKind::SourceOver:
        // A photo filling the frame over a black backdrop: the backdrop never shows.
        if (coversOpaquely(*n.input, toOutput, t)) {
            evaluate(*n.input, toOutput, t);
            return;
        }
        if (overInPlace(n, toOutput, t, false))
            return;
        evaluate(*n.background, toOutput, t);
        evaluateOver(*n.input, toOutput, t);
        return;
    case NodeKind::SourceIn: {
        evaluate(*n.input, toOutput, t);
        Scratch buffer(size_t(t.width) * size_t(t.height));
        const Target mask{buffer.data(), t.width, t.x0, t.y0, t.width, t.height};
        evaluate(*n.background, toOutput, mask);
        sourceIn(mask, t);
        return;
    }
    }
}

} // namespace

void evaluate(const Node& node, const Affine& toOutput, const Target& t)
{
    if (t.width <= 0 || t.height <= 0)
        return;
    if (!toOutput.isInvertible()) {
        fill(t, 0);
        return;
    }
    const Span s = spanOf(node.extent, toOutput, t);
    if (s.empty()) {
        fill(t, 0);
        return;
    }
    if (s.i0 != 0 || s.r0 != 0 || s.i1 != t.width || s.r1 != t.height) {
        clearOutside(t, s);
        evaluateInside(node, toOutput, t.sub(s.i0, s.r0, s.i1 - s.i0, s.r1 - s.r0));
        return;
    }
    evaluateInside(node, toOutput, t);
}

void evaluateOver(const Node& node, const Affine& toOutput, const Target& t)
{
    if (t.width <= 0 || t.height <= 0 || !toOutput.isInvertible())
        return;
    const Span s = spanOf(node.extent, toOutput, t);
    if (s.empty())
        return;
    const Target part = t.sub(s.i0, s.r0, s.i1 - s.i0, s.r1 - s.r0);
    if (node.kind != NodeKind::Color && coversOpaquely(node, toOutput, part)) {
        evaluateInside(node, toOutput, part);
        return;
    }
    switch (node.kind) {
    case NodeKind::Color:
        fillOver(part, node.color);
        return;
    case NodeKind::Bitmap:
        sampleBitmap(*node.bitmap, toOutput.inverted(), part, true);
        return;
    case NodeKind::Transform:
        evaluateOver(*node.input, toOutput * node.transform, part);
        return;
    case NodeKind::SourceOver:
        if (overInPlace(node, toOutput, part, true))
            return;
        // (a over b) over d = a over (b over d).
        evaluateOver(*node.background, toOutput, part);
        evaluateOver(*node.input, toOutput, part);
        return;
    case NodeKind::Crop:
        if (toOutput.isAxisAligned()) {
            evaluateOver(*node.input, toOutput, part);
            return;
        }
        break;
    case NodeKind::Sharpen:
        if (node.p0 != 0.0) {
            sharpen(node, toOutput, part, true);
            return;
        }
        break;
    default:
        break;
    }
    Scratch buffer(size_t(part.width) * size_t(part.height));
    const Target own{buffer.data(), part.width, part.x0, part.y0, part.width, part.height};
    evaluateInside(node, toOutput, own);
    sourceOver(own, part);
}

} // namespace picture::detail
