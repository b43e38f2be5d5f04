#pragma once
// Synthesized mouse gestures for the views dragged over the preview picture. Points are given
// in the window's bottom-left coordinates, as the views measure their drags, and are delivered
// to the pressed view wherever it has moved meanwhile (as a mouse grab would).
#include "appkit/View.h"

namespace editorstest {

void pressAt(View& view, const Point& windowPoint);
void dragTo(View& view, const Point& windowPoint);
void releaseAt(View& view, const Point& windowPoint);
// A press, one drag step per point, and the release at the last point.
void dragGesture(View& view, const Point& from, std::initializer_list<Point> steps);

// A window point of a point in the view's own (bottom-left) coordinates.
Point windowPoint(const View& view, const Point& local);

// The colour at a point of the view's snapshot given bottom-left, y up.
QColor pixelAt(View& view, int x, int yUp);

} // namespace editorstest
