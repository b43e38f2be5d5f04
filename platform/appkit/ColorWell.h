#pragma once
// A colour well: a button that shows a colour and, when clicked, lets the user choose another
// in the colour chooser. The action runs after the user chose a colour, never for setColor.
//
// The chooser is a QColorDialog; while a ColorPanelScript lives it answers from its script
// instead, so no test waits on a dialog.
#include <QColor>
#include <QPushButton>
#include <deque>
#include <functional>
#include <optional>

class ColorWell : public QPushButton {
    Q_OBJECT
public:
    explicit ColorWell(QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    void setAction(std::function<void()> action) { m_action = std::move(action); }
    // Opens the chooser as the click does.
    void chooseColor();
    // As if the user chose color in the chooser.
    void chooseByUser(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color = Qt::black;
    std::function<void()> m_action;
};

class ColorPanel {
public:
    // The chosen colour, or nothing when the user cancelled.
    static std::optional<QColor> run(const QColor& initial, QWidget* parent = nullptr);
};

class ColorPanelScript {
public:
    ColorPanelScript();
    ~ColorPanelScript();
    ColorPanelScript(const ColorPanelScript&) = delete;
    ColorPanelScript& operator=(const ColorPanelScript&) = delete;

    // The next choosers answer these in turn; once the script runs out they are cancelled.
    void scriptColor(const QColor& color) { m_script.emplace_back(color); }
    void scriptCancel() { m_script.emplace_back(std::nullopt); }
    int requests() const { return m_requests; }

    std::optional<QColor> answer();

private:
    ColorPanelScript* m_previous;
    std::deque<std::optional<QColor>> m_script;
    int m_requests = 0;
};
