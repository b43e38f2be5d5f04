#pragma once
// A horizontal slider over a range of doubles. QSlider counts in integers, so the knob moves
// in kSteps steps while the value keeps full precision: setValue clamps to the range and keeps
// the number as given, so reading it back never loses what a field typed.
//
// The action runs when the user moves the knob, never for setValue or a range change.
#include <QSlider>
#include <functional>

class Slider : public QSlider {
    Q_OBJECT
    // For layout files.
    Q_PROPERTY(double minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(double maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(double doubleValue READ doubleValue WRITE setDoubleValue)
public:
    explicit Slider(QWidget* parent = nullptr);

    static constexpr int kSteps = 1000;

    double minValue() const { return m_min; }
    double maxValue() const { return m_max; }
    double doubleValue() const { return m_value; }
    // A maximum below the minimum is raised to it; the value is clamped into the new range.
    // Non-finite bounds are refused.
    void setMinValue(double minimum);
    void setMaxValue(double maximum);
    // Clamped to the range; a non-finite value is ignored.
    void setDoubleValue(double value);

    void setAction(std::function<void()> action) { m_action = std::move(action); }
    // As if the user dragged the knob to value: sets it and runs the action.
    void moveByUser(double value);

private:
    void userMovedTo(int position);
    void syncPosition();
    int positionOf(double value) const;

    double m_min = 0;
    double m_max = 1;
    double m_value = 0;
    bool m_settingPosition = false;
    std::function<void()> m_action;
};
