#pragma once
// The background of a project tile: the chosen or applied (open project) look, the folder icon
// and the rounded preview picture. A click chooses the tile, a double click opens it; Return
// opens and Delete deletes while it has the keyboard focus.
#include "appkit/View.h"

#include <QImage>

class ProjectTileDelegate;

class ProjectInfoView : public View {
    Q_OBJECT
public:
    explicit ProjectInfoView(QWidget* parent = nullptr);

    void setODelegate(ProjectTileDelegate* delegate) { m_oDelegate = delegate; }

    // Change the look, and redraw only when the value changes.
    void makeViewChoosenOrNot(bool chosen);
    void makeViewAppliedOrNot(bool applied);
    bool bIsChoosen() const { return m_bIsChoosen; }
    bool bIsApplied() const { return m_bIsApplied; }

    double dBackRadius() const { return m_dBackRadius; }
    double dPreviewRadius() const { return m_dPreviewRadius; }
    Rect rctTypeFrame() const { return m_rctTypeFrame; }
    void setRctTypeFrame(const Rect& r) { m_rctTypeFrame = r; }
    Rect rctPreviewFrame() const { return m_rctPreviewFrame; }
    void setRctPreviewFrame(const Rect& r) { m_rctPreviewFrame = r; }
    QImage imgTypeImage() const { return m_imgTypeImage; }
    void setImgTypeImage(const QImage& image);
    QImage imgPreviewImage() const { return m_imgPreviewImage; }
    void setImgPreviewImage(const QImage& image) { m_imgPreviewImage = image; }
    QImage imgMaskedImage() const { return m_imgMaskedImage; }
    void setImgMaskedImage(const QImage& image);

    // The backgrounds for a size and radius: a three-stop gradient at 90 degrees cut to a
    // rounded rectangle. Cached for the whole run until another size or radius is asked for.
    static QImage choosenBackground(const Size& size, double radius);
    static QImage appliedBackground(const Size& size, double radius);
    // A white rounded rectangle over the whole size on a clear image.
    static QImage roundedMask(const Size& size, double radius);

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;
    void mouseDown(const MouseEvent& event) override;
    void keyDown(const KeyEvent& event) override;

private:
    double m_dBackRadius = 6;
    bool m_bIsChoosen = false;
    bool m_bIsApplied = false;
    Rect m_rctTypeFrame;
    QImage m_imgTypeImage;
    Rect m_rctPreviewFrame;
    QImage m_imgPreviewImage;
    QImage m_imgMaskedImage;
    double m_dPreviewRadius = 4;
    ProjectTileDelegate* m_oDelegate = nullptr;
};
