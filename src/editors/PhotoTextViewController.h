#pragma once
// The "Text:" panel of a text slide: its text, font and colour (not its size), written live;
// each write sends updatePhotoTextItem so the motion editor's picture follows.
#include "editors/TextItemPanelController.h"

class PhotoTextViewController : public TextItemPanelController {
    Q_OBJECT
public:
    explicit PhotoTextViewController(QObject* parent = nullptr);

    static constexpr qint64 kExpandedHeight = 200;

protected:
    void reportTextItemChange() override;
};
