/*
 * Draws a menu thumbnail and keeps the choice exclusive without the thumbnails knowing each other.
 * A press runs chooseTheItem, which marks the view, posts a notice, begins to listen for the next
 * one and reports its menu to the delegate. A thumbnail chosen that way hears the next notice in
 * chooseDidChange, where it drops its mark and stops listening.
 */
#include "export/windows/SingleMenuView.h"

#include "foundation/Color.h"
#include "foundation/NotificationCenter.h"
#include "halvern/DVDMenu.h"
#include "model/ToolControl.h"

#include <QPainter>
#include <QPainterPath>

SingleMenuView::SingleMenuView(QWidget* parent) : View(parent)
{
}

SingleMenuView::SingleMenuView(const Rect& frame, QWidget* parent) : View(frame, parent)
{
}

SingleMenuView::~SingleMenuView()
{
    // The observer's callback captures this, so it must be gone before the view is.
    if (m_observing)
        NotificationCenter::defaultCenter().removeObserver(this, kChooseMenuItemDidChange);
}

void SingleMenuView::setDvdMenu(const std::shared_ptr<DVDMenu>& menu)
{
    m_dvdMenu = menu;
    // The cached picture belongs to the old menu; clearing the flag makes the next draw fetch the
    // new one.
    m_image = QImage();
    m_imageFetched = false;
    setNeedsDisplay();
}

void SingleMenuView::setIsChoose(bool chosen)
{
    // Changes the mark alone; the notice, the listening and the delegate call belong to
    // chooseTheItem.
    m_isChoose = chosen;
    setNeedsDisplay();
}

void SingleMenuView::chooseTheItem()
{
    if (m_isChoose)
        return;
    setIsChoose(true);
    // Posted before observing, so this thumbnail does not hear its own notice.
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.postNotification(kChooseMenuItemDidChange);
    if (!m_observing) {
        center.addObserver(this, kChooseMenuItemDidChange, nullptr, [this](const Notification&) { chooseDidChange(); });
        m_observing = true;
    }
    // Comes after the notice, so the previous thumbnail's null reaches the delegate first and this
    // menu is what it hears last.
    if (m_delegate)
        m_delegate->chooseMenuItem(m_dvdMenu);
}

void SingleMenuView::chooseDidChange()
{
    if (m_observing) {
        NotificationCenter::defaultCenter().removeObserver(this, kChooseMenuItemDidChange);
        m_observing = false;
    }
    setIsChoose(false);
    if (m_delegate)
        m_delegate->chooseMenuItem(nullptr);
}

const QImage& SingleMenuView::image()
{
    // Fetched at the first draw. The flag is set even when the picture comes back null, so a
    // failed fetch is not repeated at each redraw.
    if (!m_imageFetched && m_dvdMenu) {
        m_image = m_dvdMenu->menuThumbnailImage();
        m_imageFetched = true;
    }
    return m_image;
}

Rect SingleMenuView::imageRect() const
{
    // Aspect type 0 means 4:3; any other type, or no menu, means 16:9. Bounds of 180 by 110 leave
    // 160 by 90 for the fit.
    const Size aspect = (m_dvdMenu && m_dvdMenu->aspectType() == 0) ? makeSize(4, 3) : makeSize(16, 9);
    return ToolControl::sizeMaxInSourceRect(insetRect(bounds(), 10, 10), aspect);
}

void SingleMenuView::drawRect(const Rect&, QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const Rect r = imageRect();
    const QImage& picture = image();
    if (!picture.isNull()) {
        drawImage(painter, r, picture);
    } else {
        painter.fillRect(QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height), colorWithWhite(0.12));
    }
    if (m_isChoose) {
        // The frame lies 5 inside the bounds, within the margin of 10 that imageRect keeps free,
        // and its faint tint covers the picture drawn before it.
        const Rect box = insetRect(bounds(), 5, 5);
        QPainterPath path;
        path.addRoundedRect(QRectF(box.origin.x, box.origin.y, box.size.width, box.size.height), 5, 5);
        painter.fillPath(path, colorWithRGBA(1, 1, 0, 0.1));
        painter.setPen(QPen(yellowColor(), 2));
        painter.drawPath(path);
    }
}

void SingleMenuView::mouseDown(const MouseEvent&)
{
    chooseTheItem();
}
