#pragma once
// The delete button of a project tile: lit while the pointer is over it, dark otherwise; a
// click asks for the deletion.
#include "appkit/View.h"

#include <QImage>

class ProjectTileDelegate;

class ProjectDeleteView : public View {
    Q_OBJECT
public:
    explicit ProjectDeleteView(QWidget* parent = nullptr);

    void setODelegate(ProjectTileDelegate* delegate) { m_oDelegate = delegate; }
    void setImages(const QImage& highlight, const QImage& darkness);
    void makeViewDeletableOrNot(bool deletable);
    bool bIsMouseEntered() const { return m_bIsMouseEntered; }

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;
    void mouseEntered(const MouseEvent& event) override;
    void mouseExited(const MouseEvent& event) override;
    void mouseDown(const MouseEvent& event) override;

private:
    QImage m_imgDeleteHighlight;
    QImage m_imgDeleteDarkness;
    bool m_bIsMouseEntered = false;
    ProjectTileDelegate* m_oDelegate = nullptr;
};
