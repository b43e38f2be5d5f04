#pragma once
// A small template tree for the gallery tests: two slideshows (one whose composition is
// missing), two motions, one transition and seven text templates, with thumbnails, plus the
// gallery's sample pictures in distinct colours. While it lives its folder is searched first
// for resources.
#include "render/RenderController.h"

#include <QColor>
#include <QTemporaryDir>
#include <memory>

namespace gallerytest {

class GalleryTree {
public:
    GalleryTree();
    ~GalleryTree();
    GalleryTree(const GalleryTree&) = delete;
    GalleryTree& operator=(const GalleryTree&) = delete;

    RenderController& store() { return *m_store; }
    QString root() const { return m_dir.path(); }

    // The colour of the sample picture "Preview<i>.jpg".
    static QColor previewColor(int i);

private:
    void add(const QString& kindFolder, const QString& name, const QString& type, QVariantMap extra = {},
             bool withComposition = true);

    QTemporaryDir m_dir;
    std::unique_ptr<RenderController> m_store;
};

// The colour at the middle of a picture.
QColor centreColor(const QImage& image);

} // namespace gallerytest
