/*
 * Looks for a shipped picture first, then for a kept drawing, and draws only when both are
 * missing. The lock is released while draw() runs, so two threads may both draw, and the second
 * insert puts the first picture back.
 */
#include "foundation/DrawnImages.h"

#include "foundation/Bundle.h"

QImage DrawnImages::imageNamed(const QString& name, const std::function<QImage()>& draw, const QString& key)
{
    const QImage shipped = Bundle::imageNamed(name);
    if (!shipped.isNull())
        return shipped;
    const QString at = key.isEmpty() ? name : key;
    {
        std::lock_guard lock(mutex_);
        auto it = drawn_.constFind(at);
        if (it != drawn_.constEnd())
            return *it;
    }
    const QImage image = draw();
    std::lock_guard lock(mutex_);
    // A drawing made meanwhile by another thread stays: every caller gets the same picture.
    return *drawn_.insert(at, drawn_.value(at, image));
}

QImage DrawnImages::canvas(int width, int height)
{
    // QImage starts with undefined pixels, so it is cleared here.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}
