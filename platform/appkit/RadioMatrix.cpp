/*
 * Keeps a column of radio buttons in an exclusive group whose ids are the row numbers, so
 * selection, lookup and clicks all go through the group. setRowTitles rebuilds and places the
 * buttons, and a resize places them again.
 */
#include "appkit/RadioMatrix.h"

#include <QButtonGroup>
#include <QRadioButton>

RadioMatrix::RadioMatrix(QWidget* parent) : View(parent), m_group(new QButtonGroup(this))
{
    m_group->setExclusive(true);
    connect(m_group, &QButtonGroup::idClicked, this, [this](int row) {
        if (m_action)
            m_action(row);
    });
}

void RadioMatrix::setRowTitles(const QStringList& titles)
{
    for (QAbstractButton* b : m_group->buttons()) {
        m_group->removeButton(b);
        // Deleted later, so a button's own click handler may replace the rows; removal from the
        // group is immediate and frees the ids.
        b->deleteLater();
    }
    m_titles = titles;
    for (int row = 0; row < int(titles.size()); ++row) {
        auto* cell = new QRadioButton(titles[row], this);
        m_group->addButton(cell, row);
        cell->show();
    }
    // With no titles there is no cell 0, and selectedRow gives -1.
    selectCellAtRow(0);
    layoutRows();
}

int RadioMatrix::selectedRow() const
{
    return m_group->checkedId();
}

void RadioMatrix::selectCellAtRow(int row)
{
    // setChecked emits no click, so the action stays silent.
    if (QRadioButton* cell = cellAtRow(row))
        cell->setChecked(true);
}

QRadioButton* RadioMatrix::cellAtRow(int row) const
{
    return qobject_cast<QRadioButton*>(m_group->button(row));
}

void RadioMatrix::clickRow(int row)
{
    if (QRadioButton* cell = cellAtRow(row))
        cell->click();
}

void RadioMatrix::resizeSubviewsWithOldSize(const Size& oldSize)
{
    View::resizeSubviewsWithOldSize(oldSize);
    layoutRows();
}

void RadioMatrix::layoutRows()
{
    const int rows = int(m_titles.size());
    if (rows == 0)
        return;
    // Whole pixels: 100 over 3 rows gives 33 each, with one left at the bottom.
    const int rowHeight = std::max(1, height() / rows);
    for (int row = 0; row < rows; ++row)
        if (QRadioButton* cell = cellAtRow(row))
            cell->setGeometry(0, row * rowHeight, width(), rowHeight);
}
