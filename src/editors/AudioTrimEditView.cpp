/*
 * Maps audio positions between rates and view x, draws the bar from them, and turns mouse gestures
 * into requests. A press picks what to drag, each drag step sends a rate to the delegate, and the
 * release ends the drag. The picture follows the setters ending in an underscore, so a drag
 * without a delegate leaves it as it was. Drawing and hit tests share the play button picture's
 * size, which setUp has to read first.
 */
#include "editors/AudioTrimEditView.h"

#include "editors/AudioEditArtwork.h"

#include <QPainter>
#include <cmath>

AudioTrimEditView::AudioTrimEditView(QWidget* parent) : View(parent)
{
    setUp();
}

AudioTrimEditView::AudioTrimEditView(const Rect& frame, QWidget* parent) : View(frame, parent)
{
    setUp();
}

void AudioTrimEditView::setUp()
{
    m_imgLeftTrim = AudioEditArtwork::imageNamed(QStringLiteral("TrimLeft.png"));
    m_imgRightTrim = AudioEditArtwork::imageNamed(QStringLiteral("TrimRight.png"));
    m_imgTrimBtn = AudioEditArtwork::imageNamed(QStringLiteral("TrimPlaybtn.png"));
    m_imgTrimBack = AudioEditArtwork::imageNamed(QStringLiteral("ProcessBack.png"));
    m_imgTrimArea = AudioEditArtwork::imageNamed(QStringLiteral("TrimArea.png"));
    m_btnSize = makeSize(m_imgTrimBtn.width(), m_imgTrimBtn.height());
}

void AudioTrimEditView::setPlayRate_(float rate)
{
    if (!std::isfinite(rate))
        return;
    m_playRate = rate;
    repaint();
}

void AudioTrimEditView::setLeftTrimRate_(float rate)
{
    if (!std::isfinite(rate))
        return;
    // Moving both rates needs an order. From 0.2 and 0.8 to 0.85 and 0.95, the left rate set first
    // would stop at 0.8, so set the right one first; to move both down, start with the left.
    m_leftTrimRate = rate >= m_rightTrimRate ? m_rightTrimRate : rate;
    repaint();
}

void AudioTrimEditView::setRightTrimRate_(float rate)
{
    if (!std::isfinite(rate))
        return;
    m_rightTrimRate = m_leftTrimRate >= rate ? m_leftTrimRate : rate;
    repaint();
}

void AudioTrimEditView::seekPlay(float rate)
{
    if (m_delegate)
        m_delegate->seekPlay(rate);
}

void AudioTrimEditView::setLeftTrim(float rate)
{
    if (m_delegate)
        m_delegate->setLeftTrim(rate);
}

void AudioTrimEditView::setRightTrim(float rate)
{
    if (m_delegate)
        m_delegate->setRightTrim(rate);
}

double AudioTrimEditView::usableWidth() const
{
    return bounds().size.width - m_btnSize.width;
}

double AudioTrimEditView::xOfRate(float rate) const
{
    return m_btnSize.width / 2 + usableWidth() * double(rate);
}

float AudioTrimEditView::mousePointRate(const Point& point) const
{
    // For a width of 220 and a 20-point button, x = 60 gives (60 - 10) / 200 = 0.25. The tests
    // below are negated so that a NaN, as from 0 times infinity at zero usable width, ends as 0.
    const float rate = float((point.x - m_btnSize.width / 2) * (1.0 / usableWidth()));
    if (!(rate > 0))
        return 0;
    if (!(rate < 1))
        return 1;
    return rate;
}

Rect AudioTrimEditView::seekArea() const
{
    const Size size = bounds().size;
    return makeRect(0, m_btnSize.height, size.width, size.height - m_btnSize.height);
}

Rect AudioTrimEditView::leftHandleRect() const
{
    // The left handle ends at its rate's x and the right one starts at its own, so equal rates put
    // them side by side. With U = 200, bw = 20 and rate 0.2 this spans x 40 to 50.
    return makeRect(usableWidth() * m_leftTrimRate, 0, m_btnSize.width / 2, m_btnSize.height);
}

Rect AudioTrimEditView::rightHandleRect() const
{
    return makeRect(xOfRate(m_rightTrimRate), 0, m_btnSize.width / 2, m_btnSize.height);
}

void AudioTrimEditView::drawRect(const Rect& dirtyRect, QPainter& painter)
{
    (void)dirtyRect;
    const double bw = m_btnSize.width;
    const double bh = m_btnSize.height;
    const double u = usableWidth();
    const double h = bounds().size.height;
    if (!m_imgTrimBack.isNull())
        drawImage(painter, makeRect(bw / 2, bh, u, m_imgTrimBack.height()), m_imgTrimBack);
    drawImage(
        painter,
        makeRect(xOfRate(m_leftTrimRate), bh + 1, u * double(m_rightTrimRate - m_leftTrimRate), m_imgTrimArea.height()),
        m_imgTrimArea);
    // The handles are painted after the trim area and 2 points inwards, so they cover its ends;
    // the hit rectangles have no such shift.
    drawImage(painter, makeRect(u * m_leftTrimRate + 2, 0, bw / 2, bh), m_imgLeftTrim);
    drawImage(painter, makeRect(xOfRate(m_rightTrimRate) - 2, 0, bw / 2, bh), m_imgRightTrim);
    drawImage(painter, makeRect(u * m_playRate, h - bh, bw, bh), m_imgTrimBtn);
}

void AudioTrimEditView::mouseDown(const MouseEvent& event)
{
    if (!m_canBeEdit)
        return;
    const Point p = event.location;
    if (pointInRect(p, seekArea())) {
        m_dragType = DragPlayHead;
        seekPlay(mousePointRate(p));
    } else if (pointInRect(p, leftHandleRect())) {
        m_dragType = DragLeftTrim;
    } else if (pointInRect(p, rightHandleRect())) {
        m_dragType = DragRightTrim;
    }
}

void AudioTrimEditView::mouseDragged(const MouseEvent& event)
{
    if (!m_canBeEdit || m_dragType < 0)
        return;
    float rate = mousePointRate(event.location);
    switch (m_dragType) {
    case DragPlayHead:
        seekPlay(rate);
        break;
    case DragLeftTrim:
        // Held at the other handle before reporting, so the delegate is not asked for crossed
        // rates.
        if (rate >= m_rightTrimRate)
            rate = m_rightTrimRate;
        setLeftTrim(rate);
        break;
    case DragRightTrim:
        if (m_leftTrimRate >= rate)
            rate = m_leftTrimRate;
        setRightTrim(rate);
        break;
    default:
        break;
    }
}

void AudioTrimEditView::mouseUp(const MouseEvent& event)
{
    (void)event;
    m_dragType = DragNone;
}
