/*
 * Geometry is worked out afresh from the widget size, the zoom and the scroll bar, whose value is
 * the one record of the scroll position; painting, hit testing and thumbnail requests all share
 * it. A change of item count or zoom is stored first, then relayout() sets the scroll range, and
 * only then does requestThumbnails() ask for what is on screen. Painting draws scaled pictures and
 * elided titles from cells_, and a finished thumbnail merely causes a repaint, which finds it in
 * the thumbnail cache. Selection edits pass through changeSelection(), except deletion, which
 * clears the selection itself.
 */
#include "appkit/ImageBrowserView.h"

#include "appkit/DragSession.h"
#include "appkit/ImageBrowserThumbnails.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

// Not QList's operator==: for two empty lists it may hand memcmp a null pointer (undefined).
bool sameIndexes(const ImageBrowserIndexes& a, const ImageBrowserIndexes& b)
{
    // The four-iterator form compares lengths too, so a list is not equal to one it merely begins.
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend());
}

// Picture sides at zoom 0 and zoom 1; cellSide() interpolates between them.
constexpr int kMinSide = 32;
constexpr int kMaxSide = 224;
constexpr int kSpacing = 10;
constexpr int kTitleHeight = 18;
constexpr double kDragThreshold = 4;

} // namespace

ImageBrowserView::ImageBrowserView(QWidget* parent)
    : View(parent), background_(QColor(40, 40, 40)), titleColor_(Qt::white),
      thumbnails_(std::make_shared<ImageBrowserThumbnails>())
{
    titleFont_.setPixelSize(12);
    setAcceptsFirstResponder(true);
    setFocusPolicy(Qt::StrongFocus);
    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    scrollBar_->setRange(0, 0);
    // Wheel scrolling, scrollIndexToVisible() and a range that shrinks below the current value all
    // arrive here, so those callers need no request or repaint of their own.
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this] {
        requestThumbnails();
        update();
    });
    // With this view as context the connection ends with the view, even if the thumbnails are
    // shared and live on.
    connect(thumbnails_.get(), &ImageBrowserThumbnails::ready, this, [this] { update(); });
}

ImageBrowserView::~ImageBrowserView() = default;

void ImageBrowserView::setThumbnails(std::shared_ptr<ImageBrowserThumbnails> thumbnails)
{
    // Null is refused so that thumbnails_ can be used everywhere without a check.
    if (!thumbnails || thumbnails == thumbnails_)
        return;
    // Cuts only the connections to this view; other views sharing the old thumbnails still hear
    // from them.
    disconnect(thumbnails_.get(), nullptr, this, nullptr);
    thumbnails_ = std::move(thumbnails);
    connect(thumbnails_.get(), &ImageBrowserThumbnails::ready, this, [this] { update(); });
}

void ImageBrowserView::reloadData()
{
    count_ = dataSource_ ? std::max(0, dataSource_->numberOfItemsInImageBrowser(this)) : 0;
    // selection_ keeps the old indexes until the new layout stands, so a delegate told of the
    // change sees geometry that matches the new count.
    ImageBrowserIndexes kept;
    for (int i : selection_)
        if (i < count_)
            kept.push_back(i);
    if (anchor_ >= count_)
        anchor_ = -1;
    // Waiting prefetches may be for items that moved or went; requestThumbnails() below queues the
    // ones that still matter.
    thumbnails_->cancelPrefetch();
    // The title is not part of a cell's key, so a renamed item would keep its old title if the
    // cells stayed.
    cells_.clear();
    relayout();
    if (!sameIndexes(kept, selection_))
        changeSelection(kept);
    requestThumbnails();
    update();
}

void ImageBrowserView::setZoomValue(float zoom)
{
    // NaN and infinities keep the current zoom, and so return at the next test.
    const float z = std::isfinite(zoom) ? std::clamp(zoom, 0.0f, 1.0f) : zoom_;
    if (z == zoom_)
        return;
    zoom_ = z;
    // Waiting prefetches are for the old side. The cells can stay, since their keys include the
    // side.
    thumbnails_->cancelPrefetch();
    relayout();
    requestThumbnails();
    update();
}

int ImageBrowserView::cellSide() const
{
    // The default zoom 0.4 gives 32 + round(0.4 * 192) = 32 + 77 = 109.
    return kMinSide + static_cast<int>(std::lround(zoom_ * (kMaxSide - kMinSide)));
}

void ImageBrowserView::setBackgroundColor(const QColor& color)
{
    background_ = color;
    update();
}

void ImageBrowserView::setTitleAttributes(const QFont& font, const QColor& color)
{
    // Titles were elided with the old font's widths. The colour alone would not need this, as it
    // is applied at each paint.
    cells_.clear();
    titleFont_ = font;
    titleColor_ = color;
    update();
}

ImageBrowserView::Metrics ImageBrowserView::metrics() const
{
    Metrics m;
    m.side = cellSide();
    m.cellWidth = m.side + kSpacing;
    m.cellHeight = m.side + kTitleHeight + kSpacing;
    // At side 109 a cell is 119 wide and 137 high. With 500 usable pixels that makes 4 columns,
    // and the 24 left over are split to give a margin of 5 + 12 = 17. A view narrower than one
    // cell still gets one column, which keeps the divisions by columns valid.
    const int usable = std::max(0, width() - scrollBar_->sizeHint().width() - kSpacing);
    m.columns = std::max(1, usable / m.cellWidth);
    m.margin = kSpacing / 2 + std::max(0, (usable - m.columns * m.cellWidth) / 2);
    return m;
}

void ImageBrowserView::relayout()
{
    const Metrics m = metrics();
    // Rounds up, so a part-filled last row counts: 10 items in 4 columns make 3 rows.
    const int rows = (count_ + m.columns - 1) / m.columns;
    const int content = rows * m.cellHeight + kSpacing;
    scrollBar_->setGeometry(width() - scrollBar_->sizeHint().width(), 0, scrollBar_->sizeHint().width(), height());
    scrollBar_->setPageStep(std::max(1, height()));
    scrollBar_->setSingleStep(std::max(1, m.cellHeight / 3));
    // May clamp the value and so emit valueChanged at once, which requests thumbnails; count_ and
    // zoom_ must therefore be current before relayout() is called.
    scrollBar_->setRange(0, std::max(0, content - height()));
}

void ImageBrowserView::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    relayout();
    requestThumbnails();
}

Rect ImageBrowserView::itemFrameAtIndex(int index) const
{
    if (index < 0 || index >= count_)
        return {};
    const Metrics m = metrics();
    const int row = index / m.columns, column = index % m.columns;
    // Top-left layout scrolled by the bar, given back bottom-left.
    const int top = kSpacing / 2 + row * m.cellHeight - scrollBar_->value();
    const int x = m.margin + column * m.cellWidth;
    // Flips to bottom-left. In a view 300 high, unscrolled, with 4 columns of 137-high cells,
    // index 5 is in row 1: top is 5 + 137 = 142 and y is 300 - (142 + 137) = 21.
    const double y = height() - (top + m.cellHeight);
    return makeRect(x, y, m.cellWidth, m.cellHeight);
}

int ImageBrowserView::indexOfItemAtPoint(const Point& point) const
{
    const Metrics m = metrics();
    // The inverse of itemFrameAtIndex(): in that same view y = 100 gives 300 - 100 - 5 = 195,
    // which is row 1. Negative values must be rejected before the casts, which round toward zero
    // and would turn -0.5 into row 0.
    const double topY = height() - point.y + scrollBar_->value() - kSpacing / 2.0;
    const double x = point.x - m.margin;
    if (topY < 0 || x < 0)
        return -1;
    const int row = static_cast<int>(topY / m.cellHeight);
    const int column = static_cast<int>(x / m.cellWidth);
    // Without this a point right of the last column would hit the first cell of the next row.
    if (column >= m.columns)
        return -1;
    const int index = row * m.columns + column;
    return index < count_ ? index : -1;
}

std::pair<int, int> ImageBrowserView::visibleRange() const
{
    if (count_ == 0)
        return {0, 0};
    const Metrics m = metrics();
    const int firstRow = std::max(0, (scrollBar_->value() - kSpacing / 2) / m.cellHeight);
    // One past the last row touched, so the range is half open. Unscrolled at height 300 with
    // 137-high cells, 300 / 137 + 1 = 3 covers rows 0 to 2; both ends are then capped at count_
    // for a short last row.
    const int lastRow = (scrollBar_->value() + height()) / m.cellHeight + 1;
    const int first = std::min(count_, firstRow * m.columns);
    const int end = std::min(count_, lastRow * m.columns);
    return {first, end};
}

void ImageBrowserView::scrollIndexToVisible(int index)
{
    const Rect f = itemFrameAtIndex(index);
    // An index out of range has an empty frame, and nothing scrolls.
    if (f.size.height <= 0)
        return;
    // The distance from the view's top edge to the cell's, negative when the cell starts above it.
    // A cell cut off below has a negative origin.y instead, and the bar moves by just the hidden
    // part.
    const double top = height() - (f.origin.y + f.size.height);
    if (top < 0)
        scrollBar_->setValue(scrollBar_->value() + static_cast<int>(top));
    else if (f.origin.y < 0)
        scrollBar_->setValue(scrollBar_->value() - static_cast<int>(f.origin.y));
}

QImage ImageBrowserView::imageForItem(ImageBrowserItem* item, int side, bool* placeholder)
{
    *placeholder = false;
    if (item->imageRepresentationType() == ImageBrowserRepresentation::Image)
        return item->imageRepresentation().value<QImage>();
    // This lookup also queues the thumbnail when it is not cached, so painting a cell is itself a
    // request. Only path items can be placeholders; a null picture held by an item is simply
    // empty.
    const QImage image = thumbnails_->thumbnail(item->imageRepresentation().toString(), side);
    *placeholder = image.isNull();
    return image;
}

void ImageBrowserView::requestThumbnails(int prefetchFrom)
{
    if (!dataSource_ || count_ == 0)
        return;
    const auto [first, end] = visibleRange();
    const int side = cellSide();
    // The returned image is dropped: the call is made for its side effect of queueing what is
    // missing.
    auto request = [&](int i, ImageBrowserThumbnails::Priority priority) {
        if (ImageBrowserItem* item = dataSource_->imageBrowserItemAtIndex(this, i))
            if (item->imageRepresentationType() == ImageBrowserRepresentation::Path)
                thumbnails_->thumbnail(item->imageRepresentation().toString(), side, priority);
    };
    for (int i = first; i < end; ++i)
        request(i, ImageBrowserThumbnails::Priority::Visible);
    const int stop = std::min(count_, end + prefetch_);
    // After an append, prefetchFrom skips the older items. With 40 visible, 200 to prefetch and a
    // count grown from 100 to 150, only 100 to 149 are asked for.
    for (int i = std::max(end, prefetchFrom); i < stop; ++i)
        request(i, ImageBrowserThumbnails::Priority::Prefetch);
}

void ImageBrowserView::itemsWereAppended()
{
    const int before = count_;
    count_ = dataSource_ ? std::max(0, dataSource_->numberOfItemsInImageBrowser(this)) : 0;
    // Fewer items than before cannot be an append, so the selection and anchor need the full
    // reload.
    if (count_ < before) {
        reloadData();
        return;
    }
    relayout();
    // What was asked for already stays asked for: only the new items join the prefetch.
    requestThumbnails(before);
    update();
}

// The reference points into cells_ and holds only until that hash next changes; drawRect()
// finishes with each cell before fetching another. titleWidth is not in the key because it follows
// from the side.
const ImageBrowserView::Cell& ImageBrowserView::cellFor(ImageBrowserItem* item, int side, int titleWidth)
{
    bool placeholder = false;
    const QImage image = imageForItem(item, side, &placeholder);
    // Keyed by what the cell shows, so a still that arrives or changes makes a new entry.
    const QString key = item->imageUID() + QLatin1Char('|') + QString::number(side) + QLatin1Char('|')
                        + QString::number(image.isNull() ? 0 : image.cacheKey());
    auto it = cells_.find(key);
    if (it != cells_.end())
        return it.value();
    Cell cell;
    cell.placeholder = placeholder;
    if (!image.isNull()) {
        // Scaled once, smoothly; every paint after that is a plain copy.
        const QSize fit = image.size().scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        // Small pictures are enlarged as well. The minimum of 1 by 1 matters for extreme shapes:
        // 2000 by 5 at side 109 would get height 0, and scaling to that yields a null image.
        cell.picture = (fit == image.size() ? image
                                            : image.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    cell.title = QFontMetrics(titleFont_).elidedText(item->imageTitle(), Qt::ElideMiddle, titleWidth);
    return cells_.insert(key, std::move(cell)).value();
}

void ImageBrowserView::drawRect(const Rect&, QPainter& painter)
{
    painter.fillRect(QRectF(0, 0, width(), height()), background_);
    if (!dataSource_ || count_ == 0)
        return;
    const Metrics m = metrics();
    const auto [first, end] = visibleRange();
    // The cache holds a few screens of cells; beyond that it starts again.
    if (cells_.size() > 4 * (end - first) + 256)
        cells_.clear();
    const QFontMetrics fm(titleFont_);
    painter.setFont(titleFont_);
    for (int i = first; i < end; ++i) {
        ImageBrowserItem* item = dataSource_->imageBrowserItemAtIndex(this, i);
        if (!item)
            continue;
        const Rect frame = itemFrameAtIndex(i);
        const double picX = frame.origin.x + kSpacing / 2.0;
        // The y axis points up, so the picture sits above the title strip.
        const double picY = frame.origin.y + kSpacing / 2.0 + kTitleHeight;
        const bool selected = selection_.contains(i);
        const Cell& cell = cellFor(item, m.side, m.cellWidth - 4);
        if (selected) {
            painter.setRenderHint(QPainter::Antialiasing, true);
            QPainterPath box;
            box.addRoundedRect(QRectF(picX - 4, picY - 4, m.side + 8, m.side + 8), 6, 6);
            painter.fillPath(box, QColor(255, 255, 255, 40));
            painter.setRenderHint(QPainter::Antialiasing, false);
        }
        if (cell.picture.isNull()) {
            const double inset = m.side * 0.1;
            // An item still waiting for its thumbnail shows a slightly brighter square than one
            // with no picture.
            painter.fillRect(QRectF(picX + inset, picY + inset, m.side - 2 * inset, m.side - 2 * inset),
                             QColor(255, 255, 255, cell.placeholder ? 22 : 12));
        } else {
            const QSize size = cell.picture.size();
            // Whole-pixel origins keep the copy unblurred when the leftover space is odd.
            drawImage(painter,
                      makeRect(std::floor(picX + (m.side - size.width()) / 2.0),
                               std::floor(picY + (m.side - size.height()) / 2.0), size.width(), size.height()),
                      cell.picture);
        }
        // The title, upright, centred under the picture.
        const Rect titleRect = makeRect(frame.origin.x + 2, frame.origin.y + kSpacing / 2.0 - 2, m.cellWidth - 4,
                                        kTitleHeight);
        if (selected) {
            painter.setRenderHint(QPainter::Antialiasing, true);
            const int tw = fm.horizontalAdvance(cell.title) + 10;
            QPainterPath pill;
            pill.addRoundedRect(QRectF(titleRect.origin.x + (titleRect.size.width - tw) / 2, titleRect.origin.y + 1, tw,
                                       kTitleHeight - 2),
                                (kTitleHeight - 2) / 2.0, (kTitleHeight - 2) / 2.0);
            painter.fillPath(pill, QColor(56, 117, 215));
            painter.setRenderHint(QPainter::Antialiasing, false);
        }
        painter.setPen(titleColor_);
        drawText(painter, titleRect, cell.title, Qt::AlignHCenter | Qt::AlignVCenter);
    }
}

void ImageBrowserView::changeSelection(ImageBrowserIndexes indexes)
{
    // Keeps selection_ ascending, unique and in range; unique() needs the sort before it. With 4
    // items, {5, 2, 5, -1} becomes {2}.
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    indexes.erase(std::remove_if(indexes.begin(), indexes.end(), [this](int i) { return i < 0 || i >= count_; }),
                  indexes.end());
    if (sameIndexes(indexes, selection_))
        return;
    // Stored before the delegate is told, so that it reads the new selection.
    selection_ = indexes;
    update();
    if (delegate_)
        delegate_->imageBrowserSelectionDidChange(this);
}

void ImageBrowserView::setSelectionIndexes(const ImageBrowserIndexes& indexes, bool byExtendingSelection)
{
    ImageBrowserIndexes next = byExtendingSelection ? selection_ + indexes : indexes;
    changeSelection(next);
}

void ImageBrowserView::mouseDown(const MouseEvent& event)
{
    makeFirstResponder();
    const int index = indexOfItemAtPoint(event.location);
    // Set on every press, so state left by a drag whose release never arrived cannot leak into
    // this one.
    pressPoint_ = event.location;
    pressIndex_ = index;
    dragStarted_ = false;
    if (index < 0) {
        if (!event.command() && !event.shift())
            changeSelection({});
        return;
    }
    if (event.clickCount >= 2) {
        if (delegate_)
            delegate_->imageBrowserCellWasDoubleClickedAtIndex(this, index);
        return;
    }
    if (event.command()) {
        ImageBrowserIndexes next = selection_;
        if (next.contains(index))
            next.removeAll(index);
        else
            next.push_back(index);
        // Also set when the click deselects. It comes before the callback in changeSelection(), so
        // that a reload made there can still reset it.
        anchor_ = index;
        changeSelection(next);
    } else if (event.shift() && anchor_ >= 0) {
        // The range replaces the selection and the anchor stays: with anchor 3, Shift-clicking 7
        // and then 5 selects 3 to 7, then 3 to 5.
        ImageBrowserIndexes next;
        for (int i = std::min(anchor_, index); i <= std::max(anchor_, index); ++i)
            next.push_back(i);
        changeSelection(next);
    } else {
        anchor_ = index;
        // A press on a selected cell keeps the selection so that it can be dragged whole.
        if (!selection_.contains(index))
            changeSelection({index});
    }
}

void ImageBrowserView::mouseDragged(const MouseEvent& event)
{
    // A Command-click that deselected its cell cannot start a drag.
    if (dragStarted_ || pressIndex_ < 0 || !selection_.contains(pressIndex_))
        return;
    if (std::hypot(event.location.x - pressPoint_.x, event.location.y - pressPoint_.y) < kDragThreshold)
        return;
    // Set first, so moves that arrive while the drag runs do not start a second one.
    dragStarted_ = true;
    dragSelection();
}

void ImageBrowserView::mouseUp(const MouseEvent& event)
{
    // A click on a cell of a larger selection (no drag) chooses that cell alone.
    if (!dragStarted_ && pressIndex_ >= 0 && !event.command() && !event.shift() && selection_.size() > 1
        && indexOfItemAtPoint(event.location) == pressIndex_)
        changeSelection({pressIndex_});
    pressIndex_ = -1;
    dragStarted_ = false;
}

unsigned ImageBrowserView::draggingSourceOperationMaskForLocal(bool) const
{
    return DragOperationCopy | DragOperationGeneric;
}

unsigned ImageBrowserView::dragSelection()
{
    if (!dataSource_ || selection_.isEmpty())
        return DragOperationNone;
    Pasteboard pasteboard;
    // Nothing written means no drag, so the picture is not even prepared.
    if (dataSource_->imageBrowserWriteItemsAtIndexes(this, selection_, pasteboard) <= 0)
        return DragOperationNone;
    // The picture under the pointer: the first selected item's, small.
    QImage image;
    if (ImageBrowserItem* item = dataSource_->imageBrowserItemAtIndex(this, selection_.first())) {
        bool placeholder = false;
        image = imageForItem(item, 64, &placeholder);
        if (!image.isNull())
            image = image.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // A destination inside or outside the application is offered the union of both masks.
    const unsigned mask = draggingSourceOperationMaskForLocal(true) | draggingSourceOperationMaskForLocal(false);
    // The operation performed is only reported: the items are never removed by a drag.
    return DragSession::start(this, pasteboard, image, makePoint(image.width() / 2.0, image.height() / 2.0), mask);
}

void ImageBrowserView::deleteSelection()
{
    if (!dataSource_ || selection_.isEmpty())
        return;
    const ImageBrowserIndexes doomed = selection_;
    // Cleared before the reload: deleting index 2 of 5 moves the next item to 2, which would
    // otherwise end up selected. It also leaves reloadData() no selection change to report, so the
    // delegate is told once, below.
    selection_.clear();
    anchor_ = -1;
    dataSource_->imageBrowserRemoveItemsAtIndexes(this, doomed);
    reloadData();
    if (delegate_)
        delegate_->imageBrowserSelectionDidChange(this);
}

void ImageBrowserView::keyDown(const KeyEvent& event)
{
    if (event.keyCode == KeyCodeDelete || event.keyCode == KeyCodeForwardDelete) {
        deleteSelection();
        return;
    }
    View::keyDown(event);
}

void ImageBrowserView::wheelEvent(QWheelEvent* event)
{
    // A device without pixel deltas reports 120 for a usual wheel notch, which scrolls 60 pixels.
    const int dy = event->pixelDelta().isNull() ? event->angleDelta().y() / 2 : event->pixelDelta().y();
    scrollBar_->setValue(scrollBar_->value() - dy);
    // Accepted even at the end of the range, so that an enclosing widget does not scroll instead.
    event->accept();
}
