#pragma once
// The recorded-media browser: the files of one recordings folder as a grid with titles, dragged
// out as file names and deleted with the Delete key. The media panel makes one over
// "RecordAudio" and one over "RecordVideo" (the latter marked as holding videos, shown by a still
// of their first frame).
//
// Listing reads the folder on the main thread (names only); the stills of videos are decoded on
// a worker thread and shown as they arrive, so an unreadable or huge file never stalls the grid.
// A missing folder, or a path that is not a folder, lists nothing.
#include "appkit/ImageBrowserView.h"
#include "appkit/ViewController.h"
#include "library/record/RecordBrowserItem.h"

#include <QPointer>
#include <memory>
#include <vector>

class RecordImageBrowserView;
class QSlider;

class RecordMediaViewController : public ViewController, public ImageBrowserDataSource, public ImageBrowserDelegate {
    Q_OBJECT
public:
    // The folder is listed when the view loads (and again by updateRecordDirectoryPath).
    explicit RecordMediaViewController(const QString& folderPath = {}, QObject* parent = nullptr);
    ~RecordMediaViewController() override;

    void setBIsVideoRecordDirecotry(bool isVideo) { bIsVideoRecordDirecotry_ = isVideo; }
    bool bIsVideoRecordDirecotry() const { return bIsVideoRecordDirecotry_; }
    QString strRecordDirectoryPath() const { return strRecordDirectoryPath_; }
    const std::vector<std::unique_ptr<RecordBrowserItem>>& mtAryRecordBrowserItems() const { return items_; }
    RecordImageBrowserView* vRecordImageBrowserView();

    // Lists the folder and reloads the grid.
    void updateRecordDirectoryPath(const QString& path);
    // The zoom control's action: the grid's zoom becomes value.
    void zoomValueChange(double value);
    // The grid's background and titles (the media panel's colours).
    void setRecordBackColor(const QColor& background, const QColor& text, const QFont& font);
    // True while video stills are still being read.
    bool isMakingStills() const { return pendingStills_ > 0; }

    // Data source.
    int numberOfItemsInImageBrowser(ImageBrowserView*) override;
    ImageBrowserItem* imageBrowserItemAtIndex(ImageBrowserView*, int index) override;
    int imageBrowserWriteItemsAtIndexes(ImageBrowserView*, const ImageBrowserIndexes& indexes,
                                        Pasteboard& pasteboard) override;
    void imageBrowserRemoveItemsAtIndexes(ImageBrowserView*, const ImageBrowserIndexes& indexes) override;

    // The drag data: the items' paths, in ascending index order, as one file-names list.
    int writeItemsAtIndexes(const ImageBrowserIndexes& indexes, Pasteboard& pasteboard);

protected:
    void awakeFromNib() override;

private:
    void makeStills();
    void takeStill(unsigned generation, const QString& path, const QImage& still);

    QPointer<RecordImageBrowserView> vRecordImageBrowserView_;
    QPointer<QSlider> sldZoom_;
    bool bIsVideoRecordDirecotry_ = false;
    QString strRecordDirectoryPath_;
    std::vector<std::unique_ptr<RecordBrowserItem>> items_;
    unsigned generation_ = 0;
    int pendingStills_ = 0;
};
