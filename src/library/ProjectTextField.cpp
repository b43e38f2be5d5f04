#include "library/ProjectTextField.h"

#include "library/ProjectTileDelegate.h"

#include <QKeyEvent>

ProjectTextField::ProjectTextField(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
}

void ProjectTextField::mousePressEvent(QMouseEvent* event)
{
    if (m_oCustomDelegate)
        m_oCustomDelegate->chooseProjectTextField();
    QLineEdit::mousePressEvent(event);
}

void ProjectTextField::keyPressEvent(QKeyEvent* event)
{
    QLineEdit::keyPressEvent(event);
    // A key the field passes on would reach the tile, where Delete deletes the project and
    // Return (which ends the rename) opens it.
    event->accept();
}
