/*
 * Draws a time as eight digit images, hours to hundredths of a second, with separators between the
 * pairs. setShowTime stores the seconds and asks for a repaint; drawRect and timeText then both
 * walk positions 0 to 7 and take each digit from digitForPointNum, so the picture and the text
 * agree.
 */
#include "library/record/TimeShowView.h"

#include "library/record/RecordArtwork.h"

#include <QPainter>
#include <cmath>
#include <cstdint>

TimeShowView::TimeShowView(QWidget* parent) : View(parent)
{
    loadImages();
}

TimeShowView::TimeShowView(const Rect& frame, QWidget* parent) : View(frame, parent)
{
    loadImages();
}

void TimeShowView::loadImages()
{
    backImage_ = RecordArtwork::imageNamed(QStringLiteral("TimeBack.png"));
    for (int d = 0; d < 10; ++d)
        aryDigitalImage_[d] = RecordArtwork::imageNamed(QStringLiteral("Time_%1.png").arg(d));
    timeDotImage_ = RecordArtwork::imageNamed(QStringLiteral("Time_Dot.png"));
    timeSepImage_ = RecordArtwork::imageNamed(QStringLiteral("Time_Sep.png"));
    // The size of the "0" image is used for all ten digits, which keeps the columns from moving as
    // the time runs.
    digitalSize_ = makeSize(aryDigitalImage_[0].width(), aryDigitalImage_[0].height());
}

void TimeShowView::setShowTime(float seconds)
{
    // The comparison is also false for NaN, so negative times and NaN both become 0.
    showTime_ = seconds > 0 ? seconds : 0.0f;
    setNeedsDisplay(true);
}

void TimeShowView::setBackImage(const QImage& image)
{
    backImage_ = image;
    setNeedsDisplay(true);
}

// Positions 0 to 7 are two digits each of hours, minutes, seconds and hundredths. For 3725.5 s the
// hours are 1, the minutes 62 % 60 = 2, the seconds 5 and the hundredths 50: "01:02:05.50". Hours
// wrap at 100.
int TimeShowView::digitForPointNum(int position) const
{
    // Every digit wraps, so a time past the range of the integers only needs its value modulo a
    // day count that keeps the conversions defined; infinity shows as 0.
    float t = showTime_;
    if (!std::isfinite(t))
        t = 0;
    constexpr float kWrap = 36000.0f * 1000.0f; // a multiple of 100 hours
    if (t >= kWrap)
        t = std::fmod(t, kWrap);
    const auto whole = static_cast<std::int64_t>(t);
    switch (position) {
    case 0:
    case 1: {
        const auto h = static_cast<std::int64_t>(t / 60.0f / 60.0f);
        return position == 0 ? static_cast<int>((h / 10) % 10) : static_cast<int>(h % 10);
    }
    case 2:
    case 3: {
        const std::int64_t m = (whole / 60) % 60;
        return position == 2 ? static_cast<int>(m / 10) : static_cast<int>(m % 10);
    }
    case 4:
    case 5: {
        const std::int64_t s = whole % 60;
        return position == 4 ? static_cast<int>(s / 10) : static_cast<int>(s % 10);
    }
    case 6:
    case 7: {
        const float fraction = t - static_cast<float>(whole);
        const auto c = static_cast<std::int64_t>(fraction * 100.0f) % 100;
        return position == 6 ? static_cast<int>(c / 10) : static_cast<int>(c % 10);
    }
    default:
        return 0;
    }
}

const QImage& TimeShowView::getImageForPointNum(int position) const
{
    // digitForPointNum gives 0 to 9, and 0 for an unknown position, so the index stays inside the
    // array.
    return aryDigitalImage_[digitForPointNum(position)];
}

QString TimeShowView::timeText() const
{
    QString text;
    for (int p = 0; p < 8; ++p) {
        text += QChar(u'0' + digitForPointNum(p));
        if (p == 1 || p == 3)
            text += QLatin1Char(':');
        else if (p == 5)
            text += QLatin1Char('.');
    }
    return text;
}

void TimeShowView::drawRect(const Rect&, QPainter& painter)
{
    if (!backImage_.isNull())
        drawImage(painter, bounds(), backImage_);
    float x = static_cast<float>(pointStart_.x);
    const double y = pointStart_.y;
    for (int p = 0; p < 8; ++p) {
        drawImage(painter, makeRect(x, y, digitalSize_.width, digitalSize_.height), getImageForPointNum(p));
        x += static_cast<float>(digitalSize_.width);
        // The separator follows positions 1 and 3 and the dot position 5, as in timeText; x then
        // moves on by the mark's own width.
        const QImage* mark = (p == 1 || p == 3) ? &timeSepImage_ : (p == 5 ? &timeDotImage_ : nullptr);
        if (mark) {
            drawImage(painter, makeRect(x, y, mark->width(), mark->height()), *mark);
            x += static_cast<float>(mark->width());
        }
    }
}
