#pragma once
// Drag operation masks and the destination side of drag and drop.
#include "foundation/Geometry.h"

#include <QStringList>

class Pasteboard;

enum DragOperation : unsigned {
    DragOperationNone = 0,
    DragOperationCopy = 1,
    DragOperationLink = 2,
    DragOperationGeneric = 4,
    DragOperationPrivate = 8,
    DragOperationMove = 16,
    DragOperationDelete = 32,
    DragOperationEvery = 0xFFFFFFFFu & ~0x80000000u,
    // Returned by the default draggingUpdated: the router keeps the answer draggingEntered gave.
    DragOperationNotAnswered = 0x80000000u,
};

// What a destination may ask about the drag in progress.
class DraggingInfo {
public:
    virtual ~DraggingInfo() = default;
    virtual const Pasteboard& draggingPasteboard() const = 0;
    virtual Point draggingLocation() const = 0; // bottom-left window coordinates
    virtual bool draggingSourceIsThisProcess() const = 0;
    virtual unsigned draggingSourceOperationMask() const = 0;
};

// The destination protocol. Every default is "the destination does not answer".
class DragDestination {
public:
    virtual ~DragDestination() = default;
    virtual unsigned draggingEntered(const DraggingInfo&) { return DragOperationNone; }
    virtual unsigned draggingUpdated(const DraggingInfo&) { return DragOperationNotAnswered; }
    virtual void draggingExited(const DraggingInfo*) {}
    virtual void draggingEnded(const DraggingInfo*) {}
    virtual bool prepareForDragOperation(const DraggingInfo&) { return true; }
    virtual bool performDragOperation(const DraggingInfo&) { return false; }
    virtual void concludeDragOperation(const DraggingInfo*) {}
};
