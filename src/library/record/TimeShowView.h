#pragma once
// A time shown as HH:MM:SS.hh drawn from digit pictures over a background picture. The tens of
// hours wrap at 10 and the hundredths are truncated, never rounded. The camera dialog's clock and
// the main window's time display are both one.
#include "appkit/View.h"

#include <QImage>
#include <array>

class TimeShowView : public View {
    Q_OBJECT
public:
    explicit TimeShowView(QWidget* parent = nullptr);
    explicit TimeShowView(const Rect& frame, QWidget* parent = nullptr);

    // Stores the seconds, or 0 when the value is not above 0 (NaN included); redraws.
    void setShowTime(float seconds);
    float showTime() const { return showTime_; }
    void setBackImage(const QImage& image);

    // The digit at position 0..7 (H H M M S S h h); 0 for any other position.
    int digitForPointNum(int position) const;
    const QImage& getImageForPointNum(int position) const;
    // The digits as text, "HH:MM:SS.hh".
    QString timeText() const;

    Point pointStart() const { return pointStart_; }
    Size digitalSize() const { return digitalSize_; }

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;

private:
    void loadImages();

    QImage backImage_;
    float showTime_ = 0;
    std::array<QImage, 10> aryDigitalImage_;
    QImage timeDotImage_;
    QImage timeSepImage_;
    Point pointStart_ = makePoint(24, 9);
    Size digitalSize_;
};
