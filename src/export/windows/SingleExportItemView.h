#pragma once
// One row of the export menu: a picture and a title that light up under the mouse. A
// release asks the delegate for the export its title names, then to close the menu.
#include "appkit/View.h"
#include "model/services/MainWndServices.h"

#include <QImage>
#include <QString>

class SingleExportItemView : public View, public ExportMenuDelegate {
    Q_OBJECT
public:
    explicit SingleExportItemView(QWidget* parent = nullptr);
    explicit SingleExportItemView(const Rect& frame, QWidget* parent = nullptr);

    ExportMenuDelegate* delegate() const { return m_delegate; }
    void setDelegate(ExportMenuDelegate* delegate) { m_delegate = delegate; }
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    bool isMouseEntered() const { return m_isMouseEntered; }

    // Passed on to the delegate.
    void closeExportMenu() override;
    void ExportBurnDVD() override;
    void ExportiTunes() override;
    void ExportMovie() override;
    void ExportFacebook() override;
    void ExportYouTube() override;

    // Where the picture and the title go in the row.
    Rect imageRect() const;
    static QFont titleFont();

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;
    void mouseDown(const MouseEvent& event) override;
    void mouseUp(const MouseEvent& event) override;
    void mouseEntered(const MouseEvent& event) override;
    void mouseExited(const MouseEvent& event) override;
    void frameDidChange(const Rect& oldFrame) override;

private:
    void updateTrackingAreas();

    ExportMenuDelegate* m_delegate = nullptr;
    QString m_title;
    QImage m_image;
    bool m_isMouseEntered = false;
};
