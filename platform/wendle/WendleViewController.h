#pragma once
// The media browser's view: a source list (main items Photos, Music, Movies; under each its
// folder, with expandable sub-folders) over a grid of the chosen folder's media, dragged out as
// file names. The folder is read on a worker thread and handed over in batches, and the grid's
// thumbnails are made off the main thread and cached, so a folder of thousands of photos shows its
// placeholders at once and the main thread never waits on a file.
//
// Main thread only, but for the listing worker, which touches nothing of the controller.
#include "appkit/ImageBrowserView.h"
#include "appkit/ViewController.h"
#include "wendle/Wendle.h"

#include <QPointer>
#include <memory>
#include <vector>

class QSlider;
class QTreeWidget;
class QTreeWidgetItem;

class WendleBrowserItem : public ImageBrowserItem {
public:
    explicit WendleBrowserItem(const QString& path);
    const QString& path() const { return path_; }
    QString imageUID() const override { return path_; }
    ImageBrowserRepresentation imageRepresentationType() const override { return ImageBrowserRepresentation::Path; }
    QVariant imageRepresentation() const override { return path_; }
    QString imageTitle() const override { return title_; }

private:
    QString path_;
    QString title_;
};

class WendleViewController : public ViewController, public ImageBrowserDataSource, public ImageBrowserDelegate {
    Q_OBJECT
public:
    explicit WendleViewController(QObject* parent = nullptr);
    ~WendleViewController() override;

    // Expands main item `main` of the source list, chooses its sub item `sub` (0 the source's
    // folder) and sets the grid's zoom; out-of-range items change nothing but the zoom.
    void initialyExpandMainItem(unsigned main, unsigned sub, double zoomRatio);

    // Lists a folder (of one of the sources, or below one) in the grid.
    void showFolder(const QString& path, const QSet<QString>& kinds);
    QString currentFolder() const { return currentFolder_; }
    bool isListing() const { return listing_; }
    // Reads the sources again (after the folders changed).
    void reloadSources();

    QTreeWidget* sourceList();
    ImageBrowserView* browserView();
    const std::vector<std::unique_ptr<WendleBrowserItem>>& items() const { return items_; }

    // Data source.
    int numberOfItemsInImageBrowser(ImageBrowserView*) override;
    ImageBrowserItem* imageBrowserItemAtIndex(ImageBrowserView*, int index) override;
    int imageBrowserWriteItemsAtIndexes(ImageBrowserView*, const ImageBrowserIndexes& indexes,
                                        Pasteboard& pasteboard) override;

    // The media files directly in folder, of the given kinds, sorted by name; nothing excluded.
    // Reads the folder on the calling thread; batch runs for every batch of paths.
    static void listFolder(const QString& folder, const QSet<QString>& kinds, int batchSize,
                           const std::function<bool(QStringList)>& batch);

protected:
    void loadView() override;

private:
    void fillSubfolders(QTreeWidgetItem* item);
    void chooseTreeItem(QTreeWidgetItem* item);
    void takeBatch(unsigned generation, const QStringList& paths, bool last);

    QPointer<QTreeWidget> sourceList_;
    QPointer<ImageBrowserView> browser_;
    QPointer<QSlider> zoom_;
    std::vector<std::unique_ptr<WendleBrowserItem>> items_;
    QString currentFolder_;
    unsigned generation_ = 0;
    bool listing_ = false;
};
