#pragma once
// A record dialog's input level meter: a row of segments lit from the left up to
// doubleValue / maxValue. The value is kept as given (a loud input may pass the maximum); only
// the drawing is clamped.
#include "appkit/View.h"

class RecordLevelIndicator : public View {
    Q_OBJECT
    Q_PROPERTY(double maxValue READ maxValue WRITE setMaxValue)
public:
    explicit RecordLevelIndicator(QWidget* parent = nullptr);

    double maxValue() const { return maxValue_; }
    void setMaxValue(double value);
    double doubleValue() const { return value_; }
    void setDoubleValue(double value);

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;

private:
    double maxValue_ = 1.0;
    double value_ = 0.0;
};
