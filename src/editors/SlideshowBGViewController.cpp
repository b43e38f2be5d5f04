/*
 * Edits a segment's background by copying the item into the controls, letting them drive a
 * preview, and copying them back when editing ends. The controls hold the working state in
 * between: the mode matrix and the colour pop-up are the source for what endEditting stores, so
 * the switch methods select their row or entry as well as showing the matching group. The picture
 * path is the exception and goes straight into the item. Calls to startEdittingSlideshowBGItem and
 * endEditting belong in pairs, because the item is held between them.
 */
#include "editors/SlideshowBGViewController.h"

#include "foundation/Color.h"
#include "appkit/ColorWell.h"
#include "appkit/OpenPanel.h"
#include "appkit/PopUpButton.h"
#include "appkit/RadioMatrix.h"
#include "editors/NormalDisplayView.h"

#include <QApplication>
#include <QImageReader>
#include <QPushButton>

SlideshowBGViewController::SlideshowBGViewController(QObject* parent)
    : EditPanelController(QStringLiteral("SlideshowBGViewController"), QStringLiteral("Background:"), kExpandedHeight,
                          -1, parent)
{
}

void SlideshowBGViewController::panelDidLoad()
{
    // The groups start hidden, and the switch methods reveal the ones that fit the loaded item.
    for (View* group : {vColorSettingView(), vImageSettingView(), vSingleColorView(), vGradientColorView()})
        if (group)
            group->setHidden(true);
    // Row 0 means colour; any other row value is handled as picture.
    if (RadioMatrix* matrix = mtxDisplayMode())
        matrix->setAction([this](int row) { row == 0 ? chooseBackgroundModeColor() : chooseBackgroundModeImage(); });
    if (PopUpButton* popUp = ppBtnColorMode()) {
        // Entries are added only if the layout brought none. Their order is binding, since the
        // index is stored as the item's colour type and drives switchToColorType.
        if (popUp->numberOfItems() == 0)
            for (const char* title : {"None", "Single Color", "Gradient Vertical", "Gradient Horizontal"})
                popUp->addItemWithTitle(QString::fromLatin1(title));
        popUp->setAction([this] { chooseColorMode(); });
    }
    if (ColorWell* well = clwlSingleColor())
        well->setAction([this] { singleColorChange(); });
    if (ColorWell* well = clwlGradientColorFrom())
        well->setAction([this] { gradientColorFromChange(); });
    if (ColorWell* well = clwlGradientColorTo())
        well->setAction([this] { gradientColorToChange(); });
    if (auto* choose = control<QPushButton>("btnChooseImage"))
        connect(choose, &QPushButton::clicked, this, [this] { chooseImage(); });
    if (auto* clear = control<QPushButton>("btnClearImage"))
        connect(clear, &QPushButton::clicked, this, [this] { clearImage(); });
}

void SlideshowBGViewController::startEdittingSlideshowBGItem(const std::shared_ptr<SlideshowBGItem>& item)
{
    // The view is requested first so that the panel's controls exist before they are filled.
    view();
    m_oCurrentSlideshowBGItem = item;
    if (!item)
        return;
    // The wells are loaded before the mode is switched, because the switch methods read the
    // preview colours from the wells and not from the item.
    clwlSingleColor()->setColor(item->clSingleColor());
    clwlGradientColorFrom()->setColor(item->clGradientColorFrom());
    clwlGradientColorTo()->setColor(item->clGradientColorTo());
    // Type 0 is colour and 1 is picture; any other value leaves the mode and the visible groups as
    // they are.
    switch (item->enumBackgroundType()) {
    case 0:
        switchToColorMode();
        switchToColorType(item->enumColorType());
        break;
    case 1:
        switchToImageMode();
        updateImagePath(item->strImagePath());
        break;
    default:
        break;
    }
}

void SlideshowBGViewController::endEditting()
{
    if (!m_oCurrentSlideshowBGItem)
        return;
    // The reference stays valid until the reset at the end, which is why the item is released
    // last. A second call then stops at the check above.
    SlideshowBGItem& item = *m_oCurrentSlideshowBGItem;
    // A matrix or pop-up with nothing selected writes nothing for that field.
    if (const int row = mtxDisplayMode()->selectedRow(); row >= 0)
        item.setEnumBackgroundType(row);
    if (const int index = ppBtnColorMode()->indexOfSelectedItem(); index >= 0)
        item.setEnumColorType(index);
    item.setClSingleColor(clwlSingleColor()->color());
    item.setClGradientColorFrom(clwlGradientColorFrom()->color());
    item.setClGradientColorTo(clwlGradientColorTo()->color());
    // Both previews are emptied so that they don't keep this segment's colours or picture after
    // editing.
    GradientDisplayView* preview = vColorDisplayView();
    preview->setClColorFrom(QColor());
    preview->setClColorTo(QColor());
    preview->setNeedsDisplay();
    vImageDisplayView()->setImgDisplayImage(QImage());
    vImageDisplayView()->setNeedsDisplay();
    m_oCurrentSlideshowBGItem.reset();
}

void SlideshowBGViewController::switchToColorMode()
{
    // The row is selected here too because loading an item arrives without a click, and
    // endEditting reads the mode from the matrix.
    mtxDisplayMode()->selectCellAtRow(0);
    vColorSettingView()->setHidden(false);
    vImageSettingView()->setHidden(true);
}

void SlideshowBGViewController::switchToImageMode()
{
    mtxDisplayMode()->selectCellAtRow(1);
    vImageSettingView()->setHidden(false);
    vColorSettingView()->setHidden(true);
}

void SlideshowBGViewController::showPreviewColors(const QColor& from, const QColor& to, int direction)
{
    GradientDisplayView* preview = vColorDisplayView();
    // A negative direction, the default argument, keeps the one set earlier, so a mere colour
    // change need not know it.
    if (direction >= 0)
        preview->setEnumGradientDirection(direction);
    preview->setClColorFrom(from);
    preview->setClColorTo(to);
    preview->setNeedsDisplay();
}

void SlideshowBGViewController::switchToNoneColor()
{
    ppBtnColorMode()->selectItemAtIndex(0);
    vSingleColorView()->setHidden(true);
    vGradientColorView()->setHidden(true);
    showPreviewColors(clearColor(), clearColor());
}

void SlideshowBGViewController::switchToSingleColor()
{
    ppBtnColorMode()->selectItemAtIndex(1);
    vSingleColorView()->setHidden(false);
    vGradientColorView()->setHidden(true);
    // Both ends get the same colour, so the direction can stay as it was.
    showPreviewColors(clwlSingleColor()->color(), clwlSingleColor()->color());
}

void SlideshowBGViewController::switchToGradientColorVeritcal()
{
    ppBtnColorMode()->selectItemAtIndex(2);
    vGradientColorView()->setHidden(false);
    vSingleColorView()->setHidden(true);
    // The pop-up index and the preview direction are separate numberings: entry 2 uses direction
    // 2, while entry 3 uses direction 0.
    showPreviewColors(clwlGradientColorFrom()->color(), clwlGradientColorTo()->color(), 2);
}

void SlideshowBGViewController::switchToGradientColorHorizontal()
{
    ppBtnColorMode()->selectItemAtIndex(3);
    vGradientColorView()->setHidden(false);
    vSingleColorView()->setHidden(true);
    showPreviewColors(clwlGradientColorFrom()->color(), clwlGradientColorTo()->color(), 0);
}

void SlideshowBGViewController::chooseColorMode()
{
    switchToColorType(ppBtnColorMode()->indexOfSelectedItem());
}

void SlideshowBGViewController::switchToColorType(int type)
{
    // The values are pop-up indexes, so -1 for no selection reaches the default case and changes
    // nothing.
    switch (type) {
    case 0:
        switchToNoneColor();
        break;
    case 1:
        switchToSingleColor();
        break;
    case 2:
        switchToGradientColorVeritcal();
        break;
    case 3:
        switchToGradientColorHorizontal();
        break;
    default:
        break;
    }
}

void SlideshowBGViewController::singleColorChange()
{
    // In another mode the preview shows something else and is left alone; the well keeps the new
    // colour, and endEditting stores it anyway.
    if (ppBtnColorMode()->indexOfSelectedItem() == 1)
        showPreviewColors(clwlSingleColor()->color(), clwlSingleColor()->color());
}

void SlideshowBGViewController::gradientColorFromChange()
{
    const int index = ppBtnColorMode()->indexOfSelectedItem();
    // Both gradient entries share this path. No direction is passed because selecting the entry
    // has already set it.
    if (index == 2 || index == 3)
        showPreviewColors(clwlGradientColorFrom()->color(), clwlGradientColorTo()->color());
}

void SlideshowBGViewController::gradientColorToChange()
{
    gradientColorFromChange();
}

void SlideshowBGViewController::chooseImage()
{
    FilePanelOptions options;
    options.prompt = QStringLiteral("Select");
    options.canChooseFiles = true;
    options.canChooseDirectories = false;
    options.allowsMultipleSelection = false;
    options.resolvesAliases = true;
    // Without an active window the sheet attaches to the panel's own window.
    QWidget* window = QApplication::activeWindow() ? QApplication::activeWindow() : view()->window();
    // The callback may run after this controller is destroyed; the QPointer is null by then and
    // the choice is dropped.
    const QPointer<SlideshowBGViewController> self(this);
    OpenPanel::beginSheet(window, options, [self](std::optional<QStringList> paths) {
        if (self && paths && !paths->isEmpty())
            self->updateImagePath(paths->first());
    });
}

void SlideshowBGViewController::updateImagePath(const QString& path)
{
    // Without a held item the path is stored nowhere, but the preview is still updated.
    if (m_oCurrentSlideshowBGItem)
        m_oCurrentSlideshowBGItem->setStrImagePath(path);
    QImage picture;
    if (!path.isEmpty()) {
        QImageReader reader(path);
        // Applies the orientation recorded in the file, so a photo taken sideways is previewed
        // upright.
        reader.setAutoTransform(true);
        // Only a preview: a huge picture is read at a bounded size.
        const QSize size = reader.size();
        // A 6000 x 4000 picture is read at 2048 x 1365. If the format can't report its size
        // beforehand, the picture is read unscaled.
        if (size.isValid() && (size.width() > 2048 || size.height() > 2048))
            reader.setScaledSize(size.scaled(2048, 2048, Qt::KeepAspectRatio));
        picture = reader.read();
    }
    // An empty path or a failed read leaves a null image here, which replaces the earlier preview.
    vImageDisplayView()->setImgDisplayImage(picture);
    vImageDisplayView()->setNeedsDisplay();
}
