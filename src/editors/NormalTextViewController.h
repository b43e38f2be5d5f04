#pragma once
// The "Text:" panel of a text-track item: its text, font, size and colour, written live; each
// write sends updateNormalTextItem so the text box on the picture follows.
#include "editors/TextItemPanelController.h"

class NormalTextViewController : public TextItemPanelController {
    Q_OBJECT
public:
    explicit NormalTextViewController(QObject* parent = nullptr);

    static constexpr qint64 kExpandedHeight = 219;

    void fontSizeChange() { writeAndReport(); }
    Slider* sldFontSize() { return fontSizeSlider(); }

protected:
    void reportTextItemChange() override;
};
