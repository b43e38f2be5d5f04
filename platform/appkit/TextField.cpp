#include "appkit/TextField.h"

TextField::TextField(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &TextField::textDidChange);
    connect(this, &QLineEdit::textEdited, this, &TextField::userEdited);
    connect(this, &QLineEdit::editingFinished, this, &TextField::commitEditing);
}

void TextField::setStringValue(const QString& value)
{
    // QLineEdit::setText does not emit textEdited, so the delegate hears nothing.
    setText(value);
}

void TextField::textDidChange(const QString& text)
{
    m_previousText = m_currentText;
    m_currentText = text;
}

void TextField::userEdited()
{
    const QPointer<TextField> self(this);
    if (!m_editing) {
        // Qt reports the change before the edit, or the other way round: take whichever text
        // is not the edited one.
        m_textBeforeEditing = m_currentText == text() ? m_previousText : m_currentText;
        m_editing = true;
        if (m_delegate)
            m_delegate->controlTextDidBeginEditing(this);
    }
    if (self && m_delegate)
        m_delegate->controlTextDidChange(this);
}

void TextField::commitEditing()
{
    if (!m_editing)
        return;
    m_editing = false;
    if (m_delegate)
        m_delegate->controlTextDidEndEditing(this);
}
