/*
 * Serves plain public members through the DraggingInfo interface, so a drag can be set up field by
 * field and passed to the DragRouter steps without any Qt event.
 */
#pragma once
// A DraggingInfo that tests fill in by hand.
#include "appkit/DragTypes.h"
#include "foundation/Pasteboard.h"

struct FakeDraggingInfo : DraggingInfo {
    Pasteboard pasteboard;
    Point location;
    bool fromThisProcess = true;
    unsigned operationMask = DragOperationEvery;

    const Pasteboard& draggingPasteboard() const override { return pasteboard; }
    Point draggingLocation() const override { return location; }
    bool draggingSourceIsThisProcess() const override { return fromThisProcess; }
    unsigned draggingSourceOperationMask() const override { return operationMask; }
};
