/*
 * Picks the drag operation by whether the drop target is local.
 */
#include "library/record/RecordImageBrowserView.h"

unsigned RecordImageBrowserView::draggingSourceOperationMaskForLocal(bool local) const
{
    return local ? DragOperationMove : DragOperationCopy;
}
