#include "library/ProjectTextField.h"

#include "library/ProjectTileDelegate.h"

#include <QKeyEvent>

ProjectTextField::ProjectTextField(QWidget* parent) : QLineEdit(parent) { setFrame(false); }

void ProjectTextField::mousePressEvent(QMouseEvent* event)
{
    if (m_oCustomDelegate)
        m_oCustomDelegate->chooseProjectTextField();
    QLineEdit::mousePressEvent(event);
}

void ProjectTextField::keyPressEvent(QKeyEvent* event)
{
    QLineEdit::keyPressEvent(event);
    // An editing key the field did not need must not reach the tile: there it deletes the project.
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
        event->accept();
}
