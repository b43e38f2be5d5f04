/*
 * Keeps one flag, set by the pointer entering and leaving, which selects the image to paint.
 * Presses and entries go on to the delegate, which may be null.
 */
#include "library/ProjectDeleteView.h"

#include "library/ProjectTileDelegate.h"

ProjectDeleteView::ProjectDeleteView(QWidget* parent) : View(parent)
{
    addTrackingAreaFollowingBounds();
}

void ProjectDeleteView::setImages(const QImage& highlight, const QImage& darkness)
{
    m_imgDeleteHighlight = highlight;
    m_imgDeleteDarkness = darkness;
    setNeedsDisplay(true);
}

void ProjectDeleteView::makeViewDeletableOrNot(bool deletable)
{
    m_bIsMouseEntered = deletable;
    setNeedsDisplay(true);
}

void ProjectDeleteView::drawRect(const Rect&, QPainter& painter)
{
    const QImage& image = m_bIsMouseEntered ? m_imgDeleteHighlight : m_imgDeleteDarkness;
    // Before setImages is called both images are null and nothing is painted.
    if (!image.isNull())
        drawImage(painter, bounds(), image);
}

void ProjectDeleteView::mouseEntered(const MouseEvent&)
{
    // The delegate goes first, so the lit state set afterwards holds even if the delegate clears
    // it while resetting buttons.
    if (m_oDelegate)
        m_oDelegate->didBecomeDeletable();
    makeViewDeletableOrNot(true);
}

void ProjectDeleteView::mouseExited(const MouseEvent&)
{
    makeViewDeletableOrNot(false);
}

void ProjectDeleteView::mouseDown(const MouseEvent&)
{
    if (m_oDelegate)
        m_oDelegate->chooseProjectDeleteView();
}
