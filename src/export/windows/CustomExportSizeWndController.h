#pragma once
// The sheet in which the user types a custom output size: whole numbers from 30 to 3000,
// multiples of 4. A refused entry is answered with an alert and its previous text.
// Apply ends the sheet with 0, Cancel with -1001.
#include "foundation/Geometry.h"
#include "appkit/WindowController.h"

#include <QHash>
#include <QPointer>
#include <QString>

class QLineEdit;
class QPushButton;

class CustomExportSizeWndController : public WindowController {
    Q_OBJECT
public:
    explicit CustomExportSizeWndController(QObject* parent = nullptr);
    ~CustomExportSizeWndController() override;

    // The fields show the size's whole numbers; the error flag is cleared.
    void initExportInterface(const Size& size);
    Size getExportSize();
    bool isInPutSizeError() const { return isInPutSizeError_; }

    // Actions.
    void exportSizeSetApply(QObject* sender = nullptr);
    void exportSizeSetCancel(QObject* sender = nullptr);

    // The fields' editing: begin keeps the text to go back to, end runs the check.
    void controlTextDidBeginEditing(QLineEdit* field);
    void controlTextDidEndEditing(QLineEdit* field);

    QLineEdit* widthField();
    QLineEdit* heightField();
    QPushButton* applyButton();
    QPushButton* cancelButton();

    static constexpr int kMinimumSide = 30;
    static constexpr int kMaximumSide = 3000;

protected:
    void windowDidLoad() override;

private:
    // The alert's title for a field's text, or empty when the text stands.
    static QString checkSizeText(const QString& text);
    void endFieldEditing();
    void endSheetWithCode(int code);

    QPointer<QLineEdit> edtWidth_;
    QPointer<QLineEdit> edtHeight_;
    QPointer<QPushButton> btnApply_;
    QPointer<QPushButton> btnCancel_;
    QString strTemp_;
    QPointer<QLineEdit> m_editingField;      // the field whose text changed since its editing began
    QHash<QLineEdit*, QString> m_stableText; // each field's text when its last editing ended
    bool isInPutSizeError_ = false;
};
