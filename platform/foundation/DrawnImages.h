#pragma once
// Pictures the program draws itself where no file is shipped: the shipped picture of a name wins;
// otherwise the drawing is made once and kept. Each artwork module keeps its own, since two
// modules may draw one name ("Play.png") their own way. Safe from any thread; the drawing runs
// outside the lock, so it may itself ask for other pictures.
#include <QHash>
#include <QImage>
#include <QString>
#include <functional>
#include <mutex>

class DrawnImages {
public:
    // The shipped picture of `name`, else the kept drawing under `key` (the name when empty),
    // made by draw() the first time.
    QImage imageNamed(const QString& name, const std::function<QImage()>& draw, const QString& key = {});
    // A transparent premultiplied bitmap to draw a picture on.
    static QImage canvas(int width, int height);

private:
    std::mutex mutex_;
    QHash<QString, QImage> drawn_;
};
