#pragma once
// The "Mask:" panel: the rectangle of the output frame in which the picture is shown, typed in
// whole pixels of the output size and stored as fractions of it, so it keeps its place when the
// output size changes. Fields keep 0 <= X, X + W <= width (and so for Y and H). The record is
// written at the end of every field edit; nobody is told.
#include "foundation/Geometry.h"
#include "editors/EditPanelController.h"
#include "model/items/MaskItem.h"

#include <QLabel>
#include <memory>

class MaskViewController : public EditPanelController {
    Q_OBJECT
public:
    explicit MaskViewController(QObject* parent = nullptr);

    static constexpr qint64 kExpandedHeight = 150;

    // The output frame size in pixels; refills and rewrites a record being edited.
    void updateDisplaySize(const Size& size);
    Size szDisplaySize() const { return m_szDisplaySize; }

    void startEdittingMaskItem(const std::shared_ptr<MaskItem>& item);
    void endEditting() override;
    bool isEditing() const override { return bool(m_oCurrentMaskItem); }
    void resetArguments();

    void controlTextDidEndEditing(TextField* field) override;

    QLabel* tlkSourceSize() { return control<QLabel>("tlkSourceSize"); }
    TextField* edtMaskX() { return control<TextField>("edtMaskX"); }
    TextField* edtMaskY() { return control<TextField>("edtMaskY"); }
    TextField* edtMaskWidth() { return control<TextField>("edtMaskWidth"); }
    TextField* edtMaskHeight() { return control<TextField>("edtMaskHeight"); }
    std::shared_ptr<MaskItem> oCurrentMaskItem() const { return m_oCurrentMaskItem; }

protected:
    void panelDidLoad() override;

private:
    void getValueFromInterface();
    // A position field and its size field (or the other way round) along one side of length.
    void endSideField(TextField* field, TextField* partner, double length);
    static void showPixels(TextField* field, double value);
    static double pixelsIn(const TextField* field);

    Size m_szDisplaySize;
    std::shared_ptr<MaskItem> m_oCurrentMaskItem;
};
