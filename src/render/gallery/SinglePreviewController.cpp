/*
 * Pairs a pop-up list of the templates of one kind with a single preview cell and keeps both on
 * the same template. setupWithQuartzType fills the list and shows the first template. A choice by
 * the user runs through quartzItemDidChange, which updates the cell and tells the delegate;
 * updateWithTitle sets the choice from outside without telling it. The entries stand in the order
 * of m_mtAryQuartzItems, so one index serves for both, and an added "Custom" entry goes behind
 * them.
 */
#include "render/gallery/SinglePreviewController.h"

#include "appkit/ViewRegistry.h"
#include "render/RenderController.h"
#include "render/gallery/QuartzPopUpButton.h"
#include "render/gallery/QuartzPreviewController.h"
#include "render/gallery/QuartzPreviewView.h"

#include <QIcon>
#include <QPainter>

namespace {

QString nameWithoutExtension(const QString& name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

} // namespace

const QString& SinglePreviewController::customTitle()
{
    static const QString title = QStringLiteral("Custom");
    return title;
}

const QString& SinglePreviewController::customQuartzName()
{
    static const QString name = QStringLiteral("Custom.qtz");
    return name;
}

QFont SinglePreviewController::listTitleFont()
{
    QFont font(QStringLiteral("Lucida Grande"));
    font.setPixelSize(12);
    return font;
}

SinglePreviewController::SinglePreviewController(QObject* parent)
    : ViewController(QStringLiteral("SinglePreviewController"), parent)
{
    QuartzPreviewController::registerViewClasses();
    if (!ViewRegistry::isRegistered(QStringLiteral("QuartzPopUpButton")))
        ViewRegistry::registerView<QuartzPopUpButton>(QStringLiteral("QuartzPopUpButton"));
}

SinglePreviewController::~SinglePreviewController() = default;

void SinglePreviewController::setOQuartzPreviewController(QuartzPreviewController* controller)
{
    m_oQuartzPreviewController = controller;
}

void SinglePreviewController::awakeFromNib()
{
    QuartzPreviewController::adoptLayoutFrames(view());
    m_ppBtnQuartzItems = outlet<QuartzPopUpButton>(QStringLiteral("ppBtnQuartzItems"));
    m_vQuartzPreviewView = outlet<QuartzPreviewView>(QStringLiteral("vQuartzPreviewView"));
    if (m_vQuartzPreviewView) {
        m_vQuartzPreviewView->setBCanBeDragged(false);
        // Stays at the top of a placeholder taller than the layout.
        m_vQuartzPreviewView->setAutoresizingMask(ViewMinXMargin | ViewMaxXMargin | ViewMinYMargin);
    }
    if (m_ppBtnQuartzItems) {
        m_ppBtnQuartzItems->clear();
        m_ppBtnQuartzItems->setMenuWillOpen([this] { menuWillOpen(); });
        m_ppBtnQuartzItems->setMenuDidClose([this] { menuDidClose(); });
        // activated comes from a choice by the user and not from setCurrentIndex, so selecting an
        // entry in code does not reach the delegate.
        connect(m_ppBtnQuartzItems, &QComboBox::activated, this, &SinglePreviewController::quartzItemDidChange);
    }
}

// Call it once, with the gallery controller and its store already set; without them it does
// nothing. Entries, thumbnails and menu titles are appended, not replaced.
void SinglePreviewController::setupWithQuartzType(int type)
{
    if (!m_oQuartzPreviewController || !m_oQuartzPreviewController->oRenderController())
        return;
    // Called for its effect: it loads the view, and awakeFromNib then fills the outlets used
    // below.
    view();
    m_mtAryQuartzItems = m_oQuartzPreviewController->oRenderController()->quartzItemsOfQuartzType(type);
    for (const auto& item : m_mtAryQuartzItems) {
        const QString title = nameWithoutExtension(item->strQuartzName());
        if (m_ppBtnQuartzItems) {
            m_ppBtnQuartzItems->addItem(title);
            // The plain title is kept under its own role because the visible text changes while
            // the menu is open; lookups go by the role.
            m_ppBtnQuartzItems->setItemData(m_ppBtnQuartzItems->count() - 1, title, QuartzPopUpButton::kTitleRole);
        }
        QImage thumbnail(kThumbnailWidth, kThumbnailHeight, QImage::Format_ARGB32_Premultiplied);
        thumbnail.fill(Qt::transparent);
        // Without a thumbnail the picture stays transparent but is still appended, so the lists
        // keep the same indexes as the templates.
        if (!item->imgThumbnailImage().isNull()) {
            QPainter painter(&thumbnail);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(0, 0, kThumbnailWidth, kThumbnailHeight), item->imgThumbnailImage());
        }
        m_mtAryMenuItemThumbnails.append(thumbnail);
        m_mtAryMenuItemAtTitles.append(QStringLiteral("  %1").arg(title));
    }
    if (!m_mtAryQuartzItems.empty()) {
        showQuartzItem(m_mtAryQuartzItems.front().get());
    } else if (m_vQuartzPreviewView) {
        // Nothing to pick: an empty cell that does not preview.
        m_vQuartzPreviewView->setBCanPreview(false);
        m_vQuartzPreviewView->initInterfaceWithoutTitle();
    }
}

void SinglePreviewController::showQuartzItem(const QuartzItem* item)
{
    if (!item)
        return;
    if (QuartzPreviewView* cell = m_vQuartzPreviewView) {
        cell->stopPreviewing();
        cell->setEnumQuartzType(item->enumQuartzType());
        cell->setImgThumbnailImage(item->imgThumbnailImage());
        // Otherwise the next hover would show the former template's last frame until its own first
        // one arrives.
        cell->setImgRenderingImage(QImage());
        // The full name with its extension, because the gallery controller finds the template by
        // kind and title.
        cell->setStrTitle(item->strQuartzName());
        QuartzPreviewController::setupPreviewTiming(cell, *item);
        cell->setBCanPreview(true);
        cell->setODelegate(m_oQuartzPreviewController);
        cell->initInterfaceWithoutTitle();
        cell->setNeedsDisplay();
    }
    if (m_ppBtnQuartzItems) {
        const int index = m_ppBtnQuartzItems->findData(nameWithoutExtension(item->strQuartzName()),
                                                       QuartzPopUpButton::kTitleRole);
        if (index >= 0)
            m_ppBtnQuartzItems->setCurrentIndex(index);
    }
}

int SinglePreviewController::customEntryIndex() const
{
    if (!m_ppBtnQuartzItems)
        return -1;
    // Only an entry after the templates is the extra one; a template may be titled so too.
    for (int i = templateCount(); i < m_ppBtnQuartzItems->count(); ++i)
        if (m_ppBtnQuartzItems->itemData(i, QuartzPopUpButton::kTitleRole).toString() == customTitle())
            return i;
    return -1;
}

// An unknown name leaves the shown template as it is. For "Custom.qtz" without a template of that
// name, the cell keeps the previous template but draws the placeholder; any other name switches
// the placeholder off.
void SinglePreviewController::updateWithTitle(const QString& name)
{
    for (const auto& item : m_mtAryQuartzItems) {
        if (item->strQuartzName() == name) {
            showQuartzItem(item.get());
            break;
        }
    }
    const bool custom = name == customQuartzName();
    if (m_vQuartzPreviewView)
        m_vQuartzPreviewView->switchToCustomType(custom);
    if (!custom || !m_ppBtnQuartzItems)
        return;
    int index = m_ppBtnQuartzItems->findData(customTitle(), QuartzPopUpButton::kTitleRole);
    if (index < 0) {
        m_ppBtnQuartzItems->addItem(customTitle());
        index = m_ppBtnQuartzItems->count() - 1;
        m_ppBtnQuartzItems->setItemData(index, customTitle(), QuartzPopUpButton::kTitleRole);
    }
    m_ppBtnQuartzItems->setCurrentIndex(index);
}

void SinglePreviewController::quartzItemDidChange(int index)
{
    // Picking "Custom" again changes nothing: the item is still the hand-made motion.
    if (index < 0 || index >= templateCount())
        return;
    const QuartzItem* item = m_mtAryQuartzItems[size_t(index)].get();
    showQuartzItem(item);
    previewItemDidChangedToNewTitle(item->strQuartzName());
}

// The extra entry goes before the delegate is told, so the delegate finds the list already without
// it. It stands behind the templates, so their indexes do not move; without a button
// customEntryIndex gives -1 and nothing is removed.
void SinglePreviewController::previewItemDidChangedToNewTitle(const QString& title)
{
    if (const int index = customEntryIndex(); index >= 0)
        m_ppBtnQuartzItems->removeItem(index);
    if (m_oDelegate)
        m_oDelegate->previewItemDidChangedToNewTitle(title);
}

// Dresses the templates for the open menu with indented text, thumbnail and list font;
// menuDidClose takes this off again, so the closed button shows the bare title. The added "Custom"
// entry lies past n and keeps its plain look.
void SinglePreviewController::menuWillOpen()
{
    if (!m_ppBtnQuartzItems)
        return;
    const int n = std::min(templateCount(), m_ppBtnQuartzItems->count());
    for (int i = 0; i < n; ++i) {
        m_ppBtnQuartzItems->setItemText(i, m_mtAryMenuItemAtTitles.value(i));
        m_ppBtnQuartzItems->setItemIcon(i, QIcon(QPixmap::fromImage(m_mtAryMenuItemThumbnails.value(i))));
        m_ppBtnQuartzItems->setItemData(i, listTitleFont(), Qt::FontRole);
    }
}

void SinglePreviewController::menuDidClose()
{
    if (!m_ppBtnQuartzItems)
        return;
    const int n = std::min(templateCount(), m_ppBtnQuartzItems->count());
    for (int i = 0; i < n; ++i) {
        m_ppBtnQuartzItems->setItemText(i, m_ppBtnQuartzItems->itemData(i, QuartzPopUpButton::kTitleRole).toString());
        m_ppBtnQuartzItems->setItemIcon(i, QIcon());
        m_ppBtnQuartzItems->setItemData(i, QVariant(), Qt::FontRole);
    }
}

void SinglePreviewController::previewsEnableOrNot(bool enable)
{
    if (m_vQuartzPreviewView) {
        m_vQuartzPreviewView->stopPreviewing();
        m_vQuartzPreviewView->setBCanPreview(enable);
    }
}

// Fits the largest 4:3 cell into rect and centres it. A rect of 200 x 90 is wider than 90 * 4 / 3
// = 120, so the height decides: 120 x 90, moved 40 in x. One of 100 x 105 is not wider than 140,
// so the width decides: 100 x 75, moved 15 in y.
void SinglePreviewController::adjustPreviewViewFrame(const Rect& rect)
{
    if (!m_vQuartzPreviewView)
        return;
    const double w = rect.size.width, h = rect.size.height;
    Size size = w > h * 4.0 / 3.0 ? makeSize(h * 4.0 / 3.0, h) : makeSize(w, w * 3.0 / 4.0);
    m_vQuartzPreviewView->setFrame(
        makeRect(rect.origin.x + (w - size.width) / 2, rect.origin.y + (h - size.height) / 2, size.width, size.height));
}

void SinglePreviewController::adjustPopupButtonFrame(const Rect& rect)
{
    if (!m_ppBtnQuartzItems)
        return;
    QWidget* parent = m_ppBtnQuartzItems->parentWidget();
    // The conversion to Qt geometry needs the height of the widget the button sits in; without a
    // parent the rect's own height stands in.
    const double parentHeight = parent ? parent->height() : rect.size.height;
    m_ppBtnQuartzItems->setGeometry(toQRectF(rect, parentHeight).toRect());
}
