#pragma once
// A grid of items with thumbnails and titles: the data source hands out the items, the view lays
// them out in rows (the zoom sets the cell size), draws only what is visible, keeps a selection
// (click, Shift-click for a range, Command-click to toggle), deletes the selection through the
// data source on the Delete key and drags the selected items out as the data source writes them.
//
// An item shows either a picture it holds (image representation) or the file at a path (path
// representation): the view then shows the file's thumbnail, made off the main thread and cached
// (ImageBrowserThumbnails), with a placeholder until it arrives. A drag never removes anything:
// whatever operation the destination performed, the items stay where they are.
//
// Main thread only. The data source and delegate are not owned and must outlive the view or be
// cleared first.
#include "foundation/Pasteboard.h"
#include "appkit/View.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <algorithm>
#include <memory>
#include <vector>

class ImageBrowserThumbnails;
class ImageBrowserView;
class QScrollBar;

enum class ImageBrowserRepresentation { Path, Image };

class ImageBrowserItem {
public:
    virtual ~ImageBrowserItem() = default;
    virtual QString imageUID() const = 0;
    virtual ImageBrowserRepresentation imageRepresentationType() const = 0;
    // A QString path or a QImage, as the type says; a null image draws an empty cell.
    virtual QVariant imageRepresentation() const = 0;
    virtual QString imageTitle() const = 0;
};

// Indexes in ascending order, without repeats.
using ImageBrowserIndexes = QList<int>;

class ImageBrowserDataSource {
public:
    virtual ~ImageBrowserDataSource() = default;
    virtual int numberOfItemsInImageBrowser(ImageBrowserView*) { return 0; }
    virtual ImageBrowserItem* imageBrowserItemAtIndex(ImageBrowserView*, int) { return nullptr; }
    // Puts the drag data on the pasteboard; the number of items written (0: no drag).
    virtual int imageBrowserWriteItemsAtIndexes(ImageBrowserView*, const ImageBrowserIndexes&, Pasteboard&)
    {
        return 0;
    }
    virtual void imageBrowserRemoveItemsAtIndexes(ImageBrowserView*, const ImageBrowserIndexes&) {}
};

// For data sources over an owned list of items (unique pointers to a type with path()): the item
// at an index, null out of range; and the drag data, the paths at the indexes in ascending order as
// one file-names list, answering how many were written.
template <class List>
ImageBrowserItem* imageBrowserItemInList(const List& items, int index)
{
    return index >= 0 && index < static_cast<int>(items.size()) ? items[static_cast<size_t>(index)].get() : nullptr;
}

template <class List>
int writeItemPathsToPasteboard(const List& items, ImageBrowserIndexes indexes, Pasteboard& pasteboard)
{
    std::sort(indexes.begin(), indexes.end());
    QStringList paths;
    for (int i : indexes)
        if (i >= 0 && i < static_cast<int>(items.size()))
            paths.push_back(items[static_cast<size_t>(i)]->path());
    pasteboard.clearContents();
    pasteboard.setFilenames(paths);
    return static_cast<int>(paths.size());
}

class ImageBrowserDelegate {
public:
    virtual ~ImageBrowserDelegate() = default;
    virtual void imageBrowserSelectionDidChange(ImageBrowserView*) {}
    virtual void imageBrowserCellWasDoubleClickedAtIndex(ImageBrowserView*, int) {}
};

class ImageBrowserView : public View {
    Q_OBJECT
public:
    explicit ImageBrowserView(QWidget* parent = nullptr);
    ~ImageBrowserView() override;

    void setDataSource(ImageBrowserDataSource* dataSource) { dataSource_ = dataSource; }
    ImageBrowserDataSource* dataSource() const { return dataSource_; }
    void setDelegate(ImageBrowserDelegate* delegate) { delegate_ = delegate; }
    ImageBrowserDelegate* delegate() const { return delegate_; }

    // Asks the data source again; the selection keeps the indexes still present.
    void reloadData();
    // After items were added at the end and nothing else changed: cheaper than reloadData.
    void itemsWereAppended();
    int numberOfItems() const { return count_; }

    // 0..1: the smallest to the largest cells.
    void setZoomValue(float zoom);
    float zoomValue() const { return zoom_; }
    // The side of a cell's picture at the current zoom, in pixels.
    int cellSide() const;

    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return background_; }
    void setTitleAttributes(const QFont& font, const QColor& color);
    QFont titleFont() const { return titleFont_; }
    QColor titleColor() const { return titleColor_; }

    ImageBrowserIndexes selectionIndexes() const { return selection_; }
    void setSelectionIndexes(const ImageBrowserIndexes& indexes, bool byExtendingSelection = false);

    // The cell under a point (bottom-left view coordinates), or -1; and a cell's frame.
    int indexOfItemAtPoint(const Point& point) const;
    Rect itemFrameAtIndex(int index) const;
    // The indexes whose cells are on screen now.
    std::pair<int, int> visibleRange() const;
    void scrollIndexToVisible(int index);
    QScrollBar* verticalScrollBar() const { return scrollBar_; }

    // Deletes the selection through the data source (what the Delete key does).
    void deleteSelection();
    // Writes the selection and starts the drag (what dragging a selected cell does); the
    // operation the destination performed, or DragOperationNone.
    unsigned dragSelection();

    // The thumbnails of path-represented items; shared by views that want one cache.
    void setThumbnails(std::shared_ptr<ImageBrowserThumbnails> thumbnails);
    ImageBrowserThumbnails* thumbnails() const { return thumbnails_.get(); }
    // How many cells beyond the visible ones have their thumbnails made ahead.
    void setPrefetchCount(int count) { prefetch_ = std::max(0, count); }

    // What the drag offers: within this application and to other applications.
    virtual unsigned draggingSourceOperationMaskForLocal(bool local) const;

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;
    void mouseDown(const MouseEvent& event) override;
    void mouseDragged(const MouseEvent& event) override;
    void mouseUp(const MouseEvent& event) override;
    void keyDown(const KeyEvent& event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Metrics {
        int side;
        int cellWidth;
        int cellHeight;
        int columns;
        int margin;
    };
    Metrics metrics() const;
    void relayout();
    // Asks for the visible thumbnails and prefetches those after them from index prefetchFrom on.
    void requestThumbnails(int prefetchFrom = 0);
    QImage imageForItem(ImageBrowserItem* item, int side, bool* placeholder);
    // What a cell draws, made once per item, size and picture.
    struct Cell {
        QImage picture; // at its drawn size; null while there is none
        QString title;  // elided to the cell
        bool placeholder = false;
    };
    const Cell& cellFor(ImageBrowserItem* item, int side, int titleWidth);
    void changeSelection(ImageBrowserIndexes indexes);

    ImageBrowserDataSource* dataSource_ = nullptr;
    ImageBrowserDelegate* delegate_ = nullptr;
    int count_ = 0;
    float zoom_ = 0.4f;
    QColor background_;
    QFont titleFont_;
    QColor titleColor_;
    ImageBrowserIndexes selection_;
    int anchor_ = -1;
    QScrollBar* scrollBar_ = nullptr;
    std::shared_ptr<ImageBrowserThumbnails> thumbnails_;
    int prefetch_ = 200;
    QHash<QString, Cell> cells_;
    Point pressPoint_;
    int pressIndex_ = -1;
    bool dragStarted_ = false;
};
