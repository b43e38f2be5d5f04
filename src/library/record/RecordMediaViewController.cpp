/*
 * Shows one folder of recordings in an image browser and deletes files from it. Each change of
 * folder and each deletion goes through updateRecordDirectoryPath(), which rebuilds items_,
 * reloads the browser and starts a background pass for video stills. The worker thread gets only
 * copied paths and sends each still back to the main thread, where items_ is read and changed. A
 * generation number, raised on each rebuild, lets late stills from an earlier listing be
 * recognised and dropped.
 */
#include "library/record/RecordMediaViewController.h"

#include "foundation/FileManager.h"
#include "appkit/ImageBrowserThumbnails.h"
#include "foundation/MainThread.h"
#include "library/record/RecordImageBrowserView.h"
#include "library/record/RecordLog.h"
#include "library/record/RecordViews.h"

#include <QDir>
#include <QFileInfo>
#include <QSlider>
#include <cmath>

namespace {

// The slider holds whole steps, so a zoom of 0.5 is step 500.
constexpr double kZoomScale = 1000.0;

} // namespace

RecordMediaViewController::RecordMediaViewController(const QString& folderPath, QObject* parent)
    : ViewController(QStringLiteral("RecordMediaViewController"), parent), strRecordDirectoryPath_(folderPath)
{
    registerRecordViews();
}

RecordMediaViewController::~RecordMediaViewController()
{
    // The view holds this controller as data source and delegate. Clearing both keeps a view that
    // outlives the controller from calling into it.
    if (vRecordImageBrowserView_) {
        vRecordImageBrowserView_->setDataSource(nullptr);
        vRecordImageBrowserView_->setDelegate(nullptr);
    }
}

RecordImageBrowserView* RecordMediaViewController::vRecordImageBrowserView()
{
    view();
    return vRecordImageBrowserView_;
}

void RecordMediaViewController::awakeFromNib()
{
    vRecordImageBrowserView_ = outlet<RecordImageBrowserView>(QStringLiteral("vRecordImageBrowserView_"));
    sldZoom_ = outlet<QSlider>(QStringLiteral("sldZoom_"));
    if (vRecordImageBrowserView_) {
        vRecordImageBrowserView_->setDelegate(this);
        vRecordImageBrowserView_->setDataSource(this);
    }
    if (sldZoom_) {
        // Set before the signal is connected, so taking over the view's zoom does not write a
        // rounded value back to it.
        if (vRecordImageBrowserView_)
            sldZoom_->setValue(static_cast<int>(std::lround(vRecordImageBrowserView_->zoomValue() * kZoomScale)));
        connect(sldZoom_, &QSlider::valueChanged, this, [this](int v) { zoomValueChange(v / kZoomScale); });
    }
    // The folder given to the constructor is read only now, because filling the browser needs the
    // outlets above.
    if (!strRecordDirectoryPath_.isEmpty())
        updateRecordDirectoryPath(strRecordDirectoryPath_);
}

void RecordMediaViewController::updateRecordDirectoryPath(const QString& path)
{
    view();
    strRecordDirectoryPath_ = path;
    items_.clear();
    // Raised even when the same folder is read again, so stills still under way for the old items
    // are not applied to the new ones.
    ++generation_;
    bool isDirectory = false;
    // An empty path, a missing folder or a plain file leaves the list empty; the browser is still
    // reloaded below and shows nothing.
    if (!path.isEmpty() && FileManager::fileExists(path, &isDirectory) && isDirectory) {
        QString error;
        const QStringList names = FileManager::contentsOfDirectory(path, &error);
        if (!error.isEmpty()) {
            qCWarning(lcRecord, "\nError In: %s\nRecord Enumerate SubDirectories\n%s", "updateRecordDirectoryPath",
                      qUtf8Printable(error));
        } else {
            const QDir dir(path);
            for (const QString& name : names) {
                const QString full = dir.filePath(name);
                // Leaves out entries that cannot be read, dangling links among them.
                if (!QFileInfo(full).isReadable())
                    continue;
                auto item = std::make_unique<RecordBrowserItem>(full);
                item->setBIsVideo(bIsVideoRecordDirecotry_);
                items_.push_back(std::move(item));
            }
        }
    }
    if (vRecordImageBrowserView_) {
        // A file may have been replaced under the same path, so thumbnails kept by path are
        // forgotten before the reload asks for them again.
        if (ImageBrowserThumbnails* thumbnails = vRecordImageBrowserView_->thumbnails())
            for (const auto& item : items_)
                thumbnails->forget(item->path());
        vRecordImageBrowserView_->reloadData();
    }
    makeStills();
}

// Collects the paths on the calling thread, so the worker never touches items_. Folders in the
// listing and non-video items get no still.
void RecordMediaViewController::makeStills()
{
    QStringList paths;
    for (const auto& item : items_)
        if (item->bIsVideo() && QFileInfo(item->path()).isFile())
            paths.push_back(item->path());
    if (paths.isEmpty())
        return;
    // Counts passes, not files: a folder with three videos adds one, taken off again by the last
    // call the worker posts.
    ++pendingStills_;
    const unsigned generation = generation_;
    // The controller may be gone before the worker finishes. The worker only carries this pointer
    // along; it is tested on the main thread, right before use.
    QPointer<RecordMediaViewController> self(this);
    detachNewThread([self, generation, paths] {
        for (const QString& path : paths) {
            QImage still = RecordBrowserItem::readVideoStill(path);
            performOnMainThread(
                [self, generation, path, still = std::move(still)] {
                    if (self)
                        self->takeStill(generation, path, still);
                },
                false);
        }
        performOnMainThread(
            [self] {
                if (self)
                    --self->pendingStills_;
            },
            false);
    });
}

// Finds the item by path within the current generation. A null still is stored as well, so a video
// that cannot be decoded simply has no picture.
void RecordMediaViewController::takeStill(unsigned generation, const QString& path, const QImage& still)
{
    if (generation != generation_)
        return;
    for (const auto& item : items_) {
        if (item->path() == path) {
            item->setImgThumbnail(still);
            if (vRecordImageBrowserView_)
                vRecordImageBrowserView_->update();
            return;
        }
    }
}

void RecordMediaViewController::zoomValueChange(double value)
{
    // The accessor makes sure the view is loaded, so the zoom can be set before the browser has
    // been shown.
    if (vRecordImageBrowserView())
        vRecordImageBrowserView_->setZoomValue(static_cast<float>(value));
}

void RecordMediaViewController::setRecordBackColor(const QColor& background, const QColor& text, const QFont& font)
{
    if (!vRecordImageBrowserView())
        return;
    vRecordImageBrowserView_->setBackgroundColor(background);
    vRecordImageBrowserView_->setTitleAttributes(font, text);
}

int RecordMediaViewController::numberOfItemsInImageBrowser(ImageBrowserView*)
{
    return static_cast<int>(items_.size());
}

ImageBrowserItem* RecordMediaViewController::imageBrowserItemAtIndex(ImageBrowserView*, int index)
{
    return imageBrowserItemInList(items_, index);
}

int RecordMediaViewController::imageBrowserWriteItemsAtIndexes(ImageBrowserView*, const ImageBrowserIndexes& indexes,
                                                               Pasteboard& pasteboard)
{
    writeItemsAtIndexes(indexes, pasteboard);
    // The browser learns how many indexes it gave, written or not.
    return static_cast<int>(indexes.size());
}

int RecordMediaViewController::writeItemsAtIndexes(const ImageBrowserIndexes& indexes, Pasteboard& pasteboard)
{
    return writeItemPathsToPasteboard(items_, indexes, pasteboard);
}

void RecordMediaViewController::imageBrowserRemoveItemsAtIndexes(ImageBrowserView*, const ImageBrowserIndexes& indexes)
{
    ImageBrowserIndexes sorted = indexes;
    // Sorting and removing duplicates turns {3, 1, 3} into {1, 3}, so no file is deleted twice and
    // no neighbour is erased by a repeated index.
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (int i : sorted) {
        if (i < 0 || i >= static_cast<int>(items_.size()))
            continue;
        const QString path = items_[static_cast<size_t>(i)]->path();
        const QFileInfo info(path);
        // Deletable: the entry exists (a dangling link too) and its folder may be written.
        const bool exists = info.exists() || info.isSymLink();
        // Removing an entry needs write permission on its folder, not on the file itself. Entries
        // that fail the test are passed over without a warning.
        if (!exists || !QFileInfo(info.absolutePath()).isWritable())
            continue;
        QString error;
        if (!FileManager::removeItem(path, &error))
            qCWarning(lcRecord, "%s", qUtf8Printable(error));
    }
    // Files were removed first, while the indexes still matched items_. Erasing from the highest
    // index down keeps the lower ones valid: taking out 3 does not move 1.
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
        if (*it >= 0 && *it < static_cast<int>(items_.size()))
            items_.erase(items_.begin() + *it);
    // Reading the folder again brings back items whose files could not be deleted, so the list
    // follows the disk rather than the request.
    updateRecordDirectoryPath(strRecordDirectoryPath_);
}
