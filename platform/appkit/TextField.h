#pragma once
// A one-line text field that tells its delegate when the user's editing begins (the first
// change), changes and ends (Return, losing the focus, or commitEditing). Text set by code
// tells nobody. The delegate is not owned.
#include <QLineEdit>
#include <QPointer>

class TextField;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual void controlTextDidBeginEditing(TextField* field) { (void)field; }
    virtual void controlTextDidChange(TextField* field) { (void)field; }
    virtual void controlTextDidEndEditing(TextField* field) { (void)field; }
};

class TextField : public QLineEdit {
    Q_OBJECT
public:
    explicit TextField(QWidget* parent = nullptr);

    TextFieldDelegate* delegate() const { return m_delegate; }
    void setDelegate(TextFieldDelegate* delegate) { m_delegate = delegate; }

    QString stringValue() const { return text(); }
    // Sets the text without telling the delegate; an editing in progress goes on.
    void setStringValue(const QString& value);

    bool isEditing() const { return m_editing; }
    // The text the field held just before the user's editing began (its text when none runs).
    QString textBeforeEditing() const { return m_editing ? m_textBeforeEditing : text(); }
    // Ends an editing in progress now, as leaving the field would; nothing when none runs.
    void commitEditing();

private:
    void userEdited();
    void textDidChange(const QString& text);

    TextFieldDelegate* m_delegate = nullptr;
    bool m_editing = false;
    QString m_textBeforeEditing;
    // The last two texts the field held, whoever set them.
    QString m_previousText;
    QString m_currentText;
};
