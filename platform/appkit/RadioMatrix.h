#pragma once
// A column of radio buttons, exactly one selected. The rows' titles come from code or from a
// layout file's "rowTitles" property. The action runs with the row the user clicked, never for
// selectCellAtRow.
#include "appkit/View.h"

#include <QStringList>
#include <functional>

class QButtonGroup;
class QRadioButton;

class RadioMatrix : public View {
    Q_OBJECT
    Q_PROPERTY(QStringList rowTitles READ rowTitles WRITE setRowTitles)
public:
    explicit RadioMatrix(QWidget* parent = nullptr);

    QStringList rowTitles() const { return m_titles; }
    // Remakes the rows; the first one is selected.
    void setRowTitles(const QStringList& titles);
    int numberOfRows() const { return int(m_titles.size()); }
    // -1 with no rows.
    int selectedRow() const;
    void selectCellAtRow(int row);
    QRadioButton* cellAtRow(int row) const;

    void setAction(std::function<void(int row)> action) { m_action = std::move(action); }
    // As if the user clicked the row.
    void clickRow(int row);

protected:
    void resizeSubviewsWithOldSize(const Size& oldSize) override;

private:
    void layoutRows();

    QStringList m_titles;
    QButtonGroup* m_group;
    std::function<void(int)> m_action;
};
