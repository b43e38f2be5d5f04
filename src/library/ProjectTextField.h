#pragma once
// The editable name of a project tile. A click first chooses the tile, then edits as any text
// field does; every key typed here (Backspace, Delete and Return included) stays in the field.
#include <QLineEdit>

class ProjectTileDelegate;

class ProjectTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit ProjectTextField(QWidget* parent = nullptr);
    void setOCustomDelegate(ProjectTileDelegate* delegate) { m_oCustomDelegate = delegate; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ProjectTileDelegate* m_oCustomDelegate = nullptr;
};
