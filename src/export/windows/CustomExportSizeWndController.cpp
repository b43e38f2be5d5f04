/*
 * Lets the user type a width and a height and refuses a bad entry as soon as its editing ends.
 * Typing marks a field as the one being edited and keeps its former text in strTemp_; leaving the
 * field or pressing Return runs checkSizeText, and a refusal, once its alert is answered, puts
 * that text back and raises isInPutSizeError_. Both fields share strTemp_ and m_editingField, so
 * one edit must end before the next begins. Apply clears the flag, ends an open edit and closes
 * the sheet only if the flag stayed down.
 */
#include "export/windows/CustomExportSizeWndController.h"

#include "appkit/AlertPanel.h"
#include "appkit/ModalSession.h"
#include "export/windows/ExportWindowViews.h"
#include "model/ToolControl.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>

CustomExportSizeWndController::CustomExportSizeWndController(QObject* parent)
    : WindowController(QStringLiteral("CustomExportSize"), parent)
{
    registerExportWindowViews();
}

CustomExportSizeWndController::~CustomExportSizeWndController() = default;

void CustomExportSizeWndController::windowDidLoad()
{
    edtWidth_ = outlet<QLineEdit>(QStringLiteral("edtWidth_"));
    edtHeight_ = outlet<QLineEdit>(QStringLiteral("edtHeight_"));
    btnApply_ = outlet<QPushButton>(QStringLiteral("btnApply_"));
    btnCancel_ = outlet<QPushButton>(QStringLiteral("btnCancel_"));
    for (QLineEdit* field : {edtWidth_.data(), edtHeight_.data()}) {
        if (!field)
            continue;
        // textEdited comes from the user's changes only; setText does not send it, so filling in
        // or restoring a field starts no edit.
        connect(field, &QLineEdit::textEdited, this, [this, field] {
            if (m_editingField == field)
                return;
            // The other field may still be open; its check needs strTemp_ before the text of this
            // one replaces it.
            if (m_editingField)
                controlTextDidEndEditing(m_editingField);
            // Editing begins with the first change: keep the text from before it.
            strTemp_ = m_stableText.value(field);
            m_editingField = field;
        });
        connect(field, &QLineEdit::editingFinished, this, [this, field] {
            if (m_editingField == field)
                controlTextDidEndEditing(field);
        });
    }
    if (btnApply_)
        connect(btnApply_, &QPushButton::clicked, this, [this] { exportSizeSetApply(btnApply_); });
    if (btnCancel_)
        connect(btnCancel_, &QPushButton::clicked, this, [this] { exportSizeSetCancel(btnCancel_); });
}

void CustomExportSizeWndController::initExportInterface(const Size& size)
{
    window();
    if (edtWidth_)
        edtWidth_->setText(QString::number(qint64(size.width)));
    if (edtHeight_)
        edtHeight_->setText(QString::number(qint64(size.height)));
    for (QLineEdit* field : {edtWidth_.data(), edtHeight_.data()})
        if (field)
            m_stableText[field] = field->text();
    m_editingField = nullptr;
    isInPutSizeError_ = false;
}

Size CustomExportSizeWndController::getExportSize()
{
    window();
    const int w = edtWidth_ ? edtWidth_->text().toInt() : 0;
    const int h = edtHeight_ ? edtHeight_->text().toInt() : 0;
    return makeSize(w, h);
}

void CustomExportSizeWndController::controlTextDidBeginEditing(QLineEdit* field)
{
    if (!field)
        return;
    strTemp_ = field->text();
    m_editingField = field;
}

QString CustomExportSizeWndController::checkSizeText(const QString& text)
{
    if (text.isEmpty() || !ToolControl::isAllNumber(text))
        return QStringLiteral("The value \u201c%1\u201d is invalid.").arg(text);
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    // A number too long for 64 bits clears ok and gets the same answer as one out of range.
    if (!ok || value > kMaximumSide || value < kMinimumSide)
        return QStringLiteral("The value \u201c%1\u201d is too large or small.").arg(text);
    // Tightens the range: 30 leaves 2 and is refused, so 32 is the smallest side that passes; 3000
    // divides evenly and passes.
    if (value % 4 != 0)
        return QStringLiteral("Both values should be multiples of 4 .");
    return {};
}

void CustomExportSizeWndController::controlTextDidEndEditing(QLineEdit* field)
{
    if (!field)
        return;
    // Cleared before the alert: the alert can take the focus and make the field send
    // editingFinished again, which the handler then ignores instead of asking twice.
    if (m_editingField == field)
        m_editingField = nullptr;
    const QString title = checkSizeText(field->text());
    if (!title.isEmpty()
        && AlertPanel::run(title, QStringLiteral("Please provide a valid value."), QStringLiteral("OK"))
               == AlertDefaultReturn) {
        isInPutSizeError_ = true;
        field->setText(strTemp_);
    }
    m_stableText[field] = field->text();
}

void CustomExportSizeWndController::endFieldEditing()
{
    // Taking the focus away ends a field's editing; a window that is not active gets no
    // focus events, so a field left mid-edit is ended here too.
    if (btnApply_)
        btnApply_->setFocus();
    if (m_editingField)
        controlTextDidEndEditing(m_editingField);
}

void CustomExportSizeWndController::endSheetWithCode(int code)
{
    QWidget* sheet = window();
    // Ends it as a sheet when it is one; shown on its own it is simply closed.
    ModalSession::endSheet(sheet, code);
    if (sheet->isVisible())
        close();
}

void CustomExportSizeWndController::exportSizeSetApply(QObject*)
{
    window();
    // A refusal from an earlier edit must not block this Apply; only an edit ended by the next
    // call counts.
    isInPutSizeError_ = false;
    endFieldEditing();
    if (!isInPutSizeError_)
        endSheetWithCode(0);
}

void CustomExportSizeWndController::exportSizeSetCancel(QObject*)
{
    window();
    // With no open edit, the focus loss as the sheet closes runs no check and shows no alert for
    // text being thrown away.
    m_editingField = nullptr;
    endSheetWithCode(ModalResponseAbort);
}

QLineEdit* CustomExportSizeWndController::widthField()
{
    window();
    return edtWidth_;
}

QLineEdit* CustomExportSizeWndController::heightField()
{
    window();
    return edtHeight_;
}

QPushButton* CustomExportSizeWndController::applyButton()
{
    window();
    return btnApply_;
}

QPushButton* CustomExportSizeWndController::cancelButton()
{
    window();
    return btnCancel_;
}
