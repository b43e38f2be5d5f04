#pragma once
// The cursors of the views dragged over the picture (the motion frames, the crop frame), given
// as regions of a view. The diagonal resize cursors are the pictures "Crop_Resize_Cursor_L.png"
// (bottom-left and top-right corners) and "Crop_Resize_Cursor_R.png" (top-left and bottom-right),
// hot spot at their centre; a shipped picture wins, else a drawn double arrow stands in.
#include "foundation/Geometry.h"

#include <QCursor>
#include <vector>

class View;

namespace EditorCursors {

enum class CursorKind { ResizeL, ResizeR, LeftRight, UpDown, Arrow };

struct CursorRegion {
    Rect rect; // in the view's own coordinates
    CursorKind kind;
};

QCursor cursorOfKind(CursorKind kind);
// Adds a cursor rectangle for every region that is not empty, later regions on top.
void addCursorRegions(View& view, const std::vector<CursorRegion>& regions);

} // namespace EditorCursors
