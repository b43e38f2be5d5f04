#pragma once
// The "Background:" panel of a slideshow segment: a colour background (none, one colour, or a
// vertical or horizontal two-colour gradient) or a picture file, each with a preview. The
// picture path is stored the moment it is chosen or cleared; mode, colour type and colours at
// endEditting. It has no delegate.
#include "editors/EditPanelController.h"
#include "model/items/SlideshowBGItem.h"

#include "appkit/ColorWell.h"
#include "appkit/PopUpButton.h"
#include "appkit/RadioMatrix.h"
#include "editors/NormalDisplayView.h"

#include <memory>

class SlideshowBGViewController : public EditPanelController {
    Q_OBJECT
public:
    explicit SlideshowBGViewController(QObject* parent = nullptr);

    static constexpr qint64 kExpandedHeight = 180;

    void startEdittingSlideshowBGItem(const std::shared_ptr<SlideshowBGItem>& item);
    void endEditting() override;
    bool isEditing() const override { return bool(m_oCurrentSlideshowBGItem); }

    void switchToColorMode();
    void switchToImageMode();
    void switchToNoneColor();
    void switchToSingleColor();
    void switchToGradientColorVeritcal();
    void switchToGradientColorHorizontal();
    // One of the four colour modes by its pop-up index (0 none, 1 single, 2 vertical, 3 horizontal).
    void switchToColorType(int type);

    // Actions.
    void chooseBackgroundModeColor() { switchToColorMode(); }
    void chooseBackgroundModeImage() { switchToImageMode(); }
    void chooseColorMode();
    void singleColorChange();
    void gradientColorFromChange();
    void gradientColorToChange();
    // The picture chooser, a sheet on the key window; only OK applies.
    void chooseImage();
    void clearImage() { updateImagePath(QString()); }
    // Stores the path at once and shows its picture (none for an empty path or an unreadable file).
    void updateImagePath(const QString& path);

    RadioMatrix* mtxDisplayMode() { return control<RadioMatrix>("mtxDisplayMode"); }
    View* vColorSettingView() { return control<View>("vColorSettingView"); }
    View* vImageSettingView() { return control<View>("vImageSettingView"); }
    PopUpButton* ppBtnColorMode() { return control<PopUpButton>("ppBtnColorMode"); }
    View* vSingleColorView() { return control<View>("vSingleColorView"); }
    View* vGradientColorView() { return control<View>("vGradientColorView"); }
    ColorWell* clwlSingleColor() { return control<ColorWell>("clwlSingleColor"); }
    ColorWell* clwlGradientColorFrom() { return control<ColorWell>("clwlGradientColorFrom"); }
    ColorWell* clwlGradientColorTo() { return control<ColorWell>("clwlGradientColorTo"); }
    GradientDisplayView* vColorDisplayView() { return control<GradientDisplayView>("vColorDisplayView"); }
    RatioImageDisplayView* vImageDisplayView() { return control<RatioImageDisplayView>("vImageDisplayView"); }
    std::shared_ptr<SlideshowBGItem> oCurrentSlideshowBGItem() const { return m_oCurrentSlideshowBGItem; }

protected:
    void panelDidLoad() override;

private:
    void showPreviewColors(const QColor& from, const QColor& to, int direction = -1);

    std::shared_ptr<SlideshowBGItem> m_oCurrentSlideshowBGItem;
};
