#pragma once
// Evaluates an operation graph into a window of output pixels in one pass: geometric operations fold
// into a single map from the output to each bitmap, so every bitmap is sampled once per output pixel,
// and filters run only over the window.
#include "picture/Affine.h"
#include "picture/Kernels.h"
#include "picture/Node.h"

namespace picture::detail {

// Writes every pixel of t: the node's picture mapped into output space by toOutput.
void evaluate(const Node& node, const Affine& toOutput, const Target& t);
// Composites the node's picture over what t holds (source-over), touching only what it covers.
void evaluateOver(const Node& node, const Affine& toOutput, const Target& t);

} // namespace picture::detail
