#pragma once
// The template chooser of an edit panel: one preview cell (no title, no dragging) showing the
// edited item's template, and a pop-up of every template of one kind, with thumbnails while the
// list is open. A motion edited by hand shows "NONE" and an extra entry "Custom".
#include "appkit/ViewController.h"
#include "model/services/ItemEditServices.h"
#include "render/QuartzItem.h"
#include "render/gallery/QuartzPopUpButton.h"
#include "render/gallery/QuartzPreviewView.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <vector>

class QuartzPreviewController;

class SinglePreviewController : public ViewController {
    Q_OBJECT
public:
    // Loads the layout "SinglePreviewController".
    explicit SinglePreviewController(QObject* parent = nullptr);
    ~SinglePreviewController() override;

    static constexpr int kThumbnailWidth = 68;
    static constexpr int kThumbnailHeight = 51;
    // The extra entry of a motion edited by hand, and the name that asks for it.
    static const QString& customTitle();
    static const QString& customQuartzName();
    // The font of the entries' titles while the list is open.
    static QFont listTitleFont();

    // Both before the view is loaded.
    SinglePreviewControllerDelegate* oDelegate() const { return m_oDelegate; }
    void setODelegate(SinglePreviewControllerDelegate* delegate) { m_oDelegate = delegate; }
    QuartzPreviewController* oQuartzPreviewController() const { return m_oQuartzPreviewController; }
    void setOQuartzPreviewController(QuartzPreviewController* controller);

    // Fills the pop-up with the kind's templates and shows the first; nothing without a
    // gallery controller. A kind without templates leaves an empty pop-up and an empty cell.
    void setupWithQuartzType(int type);
    // Shows the template of that name; "Custom.qtz" shows the custom placeholder and the entry
    // "Custom". A name no template has leaves the cell and the selection as they were.
    void updateWithTitle(const QString& name);

    // The pop-up's action: the user picked entry index.
    void quartzItemDidChange(int index);
    // The pop-up's list opens or closes.
    void menuWillOpen();
    void menuDidClose();

    // Removes the entry "Custom", then tells the delegate.
    void previewItemDidChangedToNewTitle(const QString& title);

    // Not used by the panels.
    void previewsEnableOrNot(bool enable);
    void adjustPreviewViewFrame(const Rect& rect);
    void adjustPopupButtonFrame(const Rect& rect);

    QuartzPopUpButton* ppBtnQuartzItems() const { return m_ppBtnQuartzItems; }
    QuartzPreviewView* vQuartzPreviewView() const { return m_vQuartzPreviewView; }
    const std::vector<std::shared_ptr<const QuartzItem>>& mtAryQuartzItems() const { return m_mtAryQuartzItems; }
    const QList<QImage>& mtAryMenuItemThumbnails() const { return m_mtAryMenuItemThumbnails; }
    const QStringList& mtAryMenuItemAtTitles() const { return m_mtAryMenuItemAtTitles; }

protected:
    void awakeFromNib() override;

private:
    void showQuartzItem(const QuartzItem* item);
    // The index of the extra entry "Custom", or -1.
    int customEntryIndex() const;
    int templateCount() const { return int(m_mtAryQuartzItems.size()); }

    QPointer<QuartzPopUpButton> m_ppBtnQuartzItems;
    QPointer<QuartzPreviewView> m_vQuartzPreviewView;
    std::vector<std::shared_ptr<const QuartzItem>> m_mtAryQuartzItems;
    QList<QImage> m_mtAryMenuItemThumbnails;
    QStringList m_mtAryMenuItemAtTitles;
    QPointer<QuartzPreviewController> m_oQuartzPreviewController;
    SinglePreviewControllerDelegate* m_oDelegate = nullptr;
};
