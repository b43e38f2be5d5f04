#pragma once
// The content of the export pop-over: five rows, from the bottom up "YouTube...",
// "Facebook...", "Movie...", "iTunes..." and "DVD...". A row's request passes through this
// controller to its delegate, the main window.
#include "appkit/ViewController.h"
#include "model/services/MainWndServices.h"

#include <QPointer>
#include <QStringList>

class SingleExportItemView;

class ExportMenuViewController : public ViewController, public ExportMenuDelegate {
    Q_OBJECT
public:
    explicit ExportMenuViewController(QObject* parent = nullptr);
    ~ExportMenuViewController() override;

    ExportMenuDelegate* delegate() const { return m_delegate; }
    void setDelegate(ExportMenuDelegate* delegate) { m_delegate = delegate; }

    // The rows' titles and picture names, bottom row first.
    static QStringList titleArray();
    static QStringList imageNameArray();

    // The view holding the rows, and the rows bottom up.
    View* containerView();
    QList<SingleExportItemView*> itemViews();

    void closeExportMenu() override;
    void ExportBurnDVD() override;
    void ExportiTunes() override;
    void ExportMovie() override;
    void ExportFacebook() override;
    void ExportYouTube() override;

protected:
    void awakeFromNib() override;

private:
    ExportMenuDelegate* m_delegate = nullptr;
    QPointer<View> m_containerView;
    QList<QPointer<SingleExportItemView>> m_items;
};
