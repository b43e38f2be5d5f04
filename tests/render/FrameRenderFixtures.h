#pragma once
// Shared helpers of the frame renderer tests: a small template tree and its store, picture
// files, a scripted clip reader, and pixel reads in the picture layer's y-up space.
#include "model/items/ClipStillSource.h"
#include "picture/CIImage.h"
#include "render/RenderController.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <mutex>
#include <vector>

namespace rendertest {

// Template names of the tree.
inline const QString kMotion = QStringLiteral("Pan.qtz");
inline const QString kTransition = QStringLiteral("Fade.qtz");
inline const QString kSlideshow = QStringLiteral("Show.qtz");         // index: period 3, from -1 to 4
inline const QString kSlideshowNoIndex = QStringLiteral("Blind.qtz"); // no index composition
inline const QString kSlideshowHidden = QStringLiteral("Hidden.qtz"); // its index reports nothing
inline const QString kSlideshowAll = QStringLiteral("All.qtz");       // its index reports every photo
inline const QString kText = QStringLiteral("Words.qtz");

// A template tree with one motion, one transition, three slideshows and one text template, the
// store loaded from it, and a folder for picture files.
class TemplateTree {
public:
    TemplateTree();
    const RenderController& store() const { return *m_store; }
    QString folder() const { return m_files.path(); }
    // A picture file (PNG unless the name says otherwise) in the folder; returns its path.
    QString writePicture(const QString& name, const QImage& image) const;
    QString writeSolid(const QString& name, int width, int height, const QColor& color) const;

private:
    void add(const QString& kindFolder, const QString& name, const QString& type, const QByteArray& composition,
             const QString& indexName = QString(), const QByteArray& index = QByteArray());

    QTemporaryDir m_root;
    QTemporaryDir m_files;
    std::unique_ptr<RenderController> m_store;
};

// A clip whose frame at t is a solid picture with red = round(t * 10) (t clamped to 0..25.5),
// of a chosen length and size. It records the times asked for.
struct ClipScript {
    double length = 10;
    int width = 160;
    int height = 120;
    std::mutex mutex;
    std::vector<float> times;
    std::vector<float> takenTimes()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return times;
    }
};

// Opens every path as a clip of the script while it lives.
class ScopedClipFactory {
public:
    explicit ScopedClipFactory(std::shared_ptr<ClipScript> script);
    ~ScopedClipFactory();
    ScopedClipFactory(const ScopedClipFactory&) = delete;
    ScopedClipFactory& operator=(const ScopedClipFactory&) = delete;

private:
    ClipStillSource::Factory m_previous;
};

// The red value a clip frame at t has.
int clipRed(double t);

// The picture drawn over the rectangle (0, 0, width, height).
QImage draw(const CIImage& picture, int width, int height);
// The picture drawn over its extent.
QImage draw(const CIImage& picture);
// The pixel at (x, y) of the bitmap counted from its bottom-left corner, as drawn.
QColor pixelAt(const QImage& bitmap, int x, int y);

} // namespace rendertest
