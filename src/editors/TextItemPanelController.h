#pragma once
// The text panels' shared form: a text record edited live (every keystroke and every font, size
// or colour change writes it and tells the delegate), a font pop-up whose open list shows each
// font in its own face while the closed button shows the chosen one plainly, and a colour well.
// An emptied text field shows (and stores) a placeholder at once.
//
// Each font entry keeps the family name it stands for apart from its title, and that family is
// what the record stores: the open list retitles entries with display names, which need not
// name a font.
#include "editors/EditPanelController.h"
#include "model/items/TextItem.h"

#include "appkit/ColorWell.h"
#include "appkit/PopUpButton.h"

#include <memory>

class TextItemPanelController : public EditPanelController {
    Q_OBJECT
public:
    struct Form {
        QString layoutName;
        qint64 expandedHeight;
        QString emptyText;          // what an emptied field shows
        bool hasFontSize;           // a size slider, written into the record
        bool fontNameFollowsWrites; // strTempFontName takes each written name
    };

    static const QString& defaultFontName(); // "Lucida Grande"
    static constexpr double kMenuFontSize = 11;

    void startEdittingTextItem(const std::shared_ptr<TextItem>& item);
    void endEditting() override;
    bool isEditing() const override { return bool(m_oCurrentTextItem); }

    // The installed font families.
    static QStringList availableFonts();

    // Actions.
    void fontNameChange() { writeAndReport(); }
    void fontColorChange() { writeAndReport(); }
    void controlTextDidChange(TextField* field) override;

    // The font menu's faces.
    void menuWillOpen();
    void menuDidClose();
    void makeMenuItemValid();

    QString strTempFontName() const { return m_strTempFontName; }
    TextField* edtContent() { return control<TextField>("edtContent"); }
    PopUpButton* ppBtnFontName() { return control<PopUpButton>("ppBtnFontName"); }
    ColorWell* clwlFontColor() { return control<ColorWell>("clwlFontColor"); }
    std::shared_ptr<TextItem> oCurrentTextItem() const { return m_oCurrentTextItem; }

protected:
    TextItemPanelController(const Form& form, const QString& initialFontName, QObject* parent);
    void panelDidLoad() override;
    // Tells the delegate that the record changed.
    virtual void reportTextItemChange() = 0;
    void writeAndReport();
    Slider* fontSizeSlider() { return control<Slider>("sldFontSize"); }

private:
    void getValueFromInterface();
    // Selects the entry of the family, appending one when there is none.
    void showFontName(const QString& family);
    int indexOfFontName(const QString& family);
    // The entry of strTempFontName, and the last one while that is the default, lose their styled titles.
    void plainChosenEntries(int chosen);

    Form m_form;
    QString m_strTempFontName;
    std::shared_ptr<TextItem> m_oCurrentTextItem;
};
