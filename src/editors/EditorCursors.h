#pragma once
// The diagonal resize cursors of the motion frames and the crop frame: "Crop_Resize_Cursor_L.png"
// (bottom-left to top-right) and "Crop_Resize_Cursor_R.png" (top-left to bottom-right), hot spot
// at the picture's centre. A shipped picture wins; without one a drawn double arrow stands in.
#include <QCursor>

namespace EditorCursors {

// leftDiagonal: the "_L" cursor of the bottom-left and top-right corners.
QCursor diagonalResizeCursor(bool leftDiagonal);

} // namespace EditorCursors
