#pragma once
// What the DVD framework asks of a title handed to a project. The system's
// title record implements it; a method left alone means "the title does not answer".
#include "foundation/Geometry.h"

#include <QImage>
#include <QString>
#include <cstdint>

class HalvernTitle {
public:
    virtual ~HalvernTitle() = default;

    virtual QString name() const { return {}; }
    // Path of an already encoded title file; empty when the title must be encoded.
    virtual QString outputTitleFile() const { return {}; }
    // Draws the title's thumbnail for time t (ticks) over the whole context
    // (a premultiplied ARGB32 bitmap).
    virtual void fillImageAtTime(int64_t t, QImage& context)
    {
        (void)t;
        (void)context;
    }
    virtual void setCurrentTime(int64_t t) { (void)t; }
    virtual void setExportMovie(bool exportMovie) { (void)exportMovie; }
    virtual void flushOperation() {}
    virtual void setVideoSize(const Size& size) { (void)size; }
};
