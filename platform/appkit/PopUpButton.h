#pragma once
// A pop-up button: a list of titled entries, one selected. An entry may carry a styled title
// (its own text and font) that the open list shows instead of the plain title, and a value of
// its own (representedObject) kept apart from what it shows. The closed button always shows
// the selected entry's plain title in the button's font.
//
// Hooks: menuWillOpen before the list opens, menuDidClose after it closed; the action runs when
// the user picks an entry, never when code selects one.
#include <QComboBox>
#include <QFont>
#include <QVariant>
#include <functional>

class PopUpButton : public QComboBox {
    Q_OBJECT
public:
    explicit PopUpButton(QWidget* parent = nullptr);

    static constexpr int kStyledTitleRole = Qt::UserRole + 10;
    static constexpr int kRepresentedObjectRole = Qt::UserRole + 11;

    void addItemWithTitle(const QString& title, const QVariant& representedObject = {});
    void removeItemAtIndex(int index);
    int numberOfItems() const { return count(); }
    QString itemTitleAtIndex(int index) const { return itemText(index); }
    void setItemTitle(int index, const QString& title) { setItemText(index, title); }
    int indexOfItemWithTitle(const QString& title) const;
    QVariant representedObjectAtIndex(int index) const { return itemData(index, kRepresentedObjectRole); }

    // -1 when nothing is selected.
    int indexOfSelectedItem() const { return currentIndex(); }
    QString titleOfSelectedItem() const { return currentIndex() < 0 ? QString() : itemText(currentIndex()); }
    void selectItemAtIndex(int index) { setCurrentIndex(index); }
    // false (and the selection unchanged) when no entry has that title.
    bool selectItemWithTitle(const QString& title);
    // Selects the entry of that title, appending one when there is none.
    void setTitle(const QString& title);

    // The styled title: text and font shown in the open list; none gives the plain look.
    void setStyledTitle(int index, const QString& text, const QFont& font);
    void clearStyledTitle(int index);
    bool hasStyledTitle(int index) const { return itemData(index, kStyledTitleRole).isValid(); }
    QString styledTitleText(int index) const { return itemData(index, kStyledTitleRole).toString(); }
    QFont styledTitleFont(int index) const;

    void setAction(std::function<void()> action) { m_action = std::move(action); }
    void setMenuWillOpen(std::function<void()> hook) { m_willOpen = std::move(hook); }
    void setMenuDidClose(std::function<void()> hook) { m_didClose = std::move(hook); }
    bool isMenuOpen() const { return m_open; }
    // The entry under the pointer when the list last closed, or -1.
    int highlightedIndexAtClose() const { return m_highlightedAtClose; }

    // As if the user picked the entry: selects it and runs the action.
    void pickByUser(int index);

    void showPopup() override;
    void hidePopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> m_action;
    std::function<void()> m_willOpen;
    std::function<void()> m_didClose;
    bool m_open = false;
    int m_highlighted = -1;
    int m_highlightedAtClose = -1;
};
