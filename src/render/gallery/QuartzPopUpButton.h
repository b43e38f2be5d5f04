#pragma once
// The template picker's pop-up button: a combo box that tells when its list opens and closes,
// so the entries can switch between their list look and their button look.
#include <QComboBox>
#include <functional>

class QuartzPopUpButton : public QComboBox {
    Q_OBJECT
public:
    explicit QuartzPopUpButton(QWidget* parent = nullptr);

    // The entry's plain title, kept apart from what it shows while the list is open.
    static constexpr int kTitleRole = Qt::UserRole + 1;

    void setMenuWillOpen(std::function<void()> handler) { m_willOpen = std::move(handler); }
    void setMenuDidClose(std::function<void()> handler) { m_didClose = std::move(handler); }
    bool isMenuOpen() const { return m_open; }

    void showPopup() override;
    void hidePopup() override;

protected:
    // The button face always shows the picked entry's plain title, whatever the list shows.
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> m_willOpen;
    std::function<void()> m_didClose;
    bool m_open = false;
};
