/*
 * Feeds a grid of media files from a tree of folders. Selecting a folder in the tree leads through
 * chooseTreeItem() to showFolder(), which empties the grid and starts a detached thread running
 * listFolder(); its batches return to the main thread, where takeBatch() appends them to items_
 * for the grid to ask for. generation_ ties the steps together: each showFolder() raises it, and
 * results carrying an older number are dropped. The tree is filled lazily, one level at a time, as
 * its folders are expanded.
 */
#include "wendle/WendleViewController.h"

#include "appkit/ImageBrowserThumbnails.h"
#include "foundation/MainThread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QSlider>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <dirent.h>

namespace {

// Data kept on the tree's folder rows: the path, the kinds to show and whether the sub-folders
// were read. Main items carry no path, which is how the slots tell them from folders.
constexpr int kPathRole = Qt::UserRole;
constexpr int kKindsRole = Qt::UserRole + 1;
constexpr int kFilledRole = Qt::UserRole + 2;
// QSlider holds whole numbers, so the zoom is scaled: 0.35 becomes position 350.
constexpr double kZoomScale = 1000.0;
// The first batch is small so that the grid shows its first row at once.
constexpr int kFirstBatch = 64;
constexpr int kBatch = 512;
// A folder holding more than this lists only that many.
constexpr int kMaxListed = 200000;

// The kinds travel in a tree item's QVariant, which converts to and from a string list directly;
// kindsSet() turns them back.
QStringList kindsList(const QSet<QString>& kinds)
{
    return QStringList(kinds.begin(), kinds.end());
}
QSet<QString> kindsSet(const QStringList& kinds)
{
    return QSet<QString>(kinds.begin(), kinds.end());
}

} // namespace

WendleBrowserItem::WendleBrowserItem(const QString& path) : path_(path), title_(QFileInfo(path).fileName())
{
}

WendleViewController::WendleViewController(QObject* parent) : ViewController(QStringLiteral("Wendle"), parent)
{
}

WendleViewController::~WendleViewController()
{
    // Raises the number so that no listing still under way counts as current.
    ++generation_;
    // The grid may already be gone with its widgets, or may still exist and call its data source,
    // so it is detached only if present.
    if (browser_) {
        browser_->setDataSource(nullptr);
        browser_->setDelegate(nullptr);
    }
}

void WendleViewController::loadView()
{
    auto* root = new View;
    root->setObjectName(QStringLiteral("Wendle"));
    root->resize(300, 520);
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* splitter = new QSplitter(Qt::Vertical, root);
    sourceList_ = new QTreeWidget(splitter);
    sourceList_->setObjectName(QStringLiteral("sourceList_"));
    sourceList_->setHeaderHidden(true);
    sourceList_->setStyleSheet(
        QStringLiteral("QTreeWidget { background-color: rgb(34, 34, 34); color: rgb(210, 210, 215); border: none; }"));
    browser_ = new ImageBrowserView(splitter);
    browser_->setObjectName(QStringLiteral("browser_"));
    browser_->setBackgroundColor(QColor(41, 41, 41));
    browser_->setDataSource(this);
    browser_->setDelegate(this);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    splitter->setChildrenCollapsible(false);
    sourceList_->setMinimumHeight(60);
    browser_->setMinimumHeight(120);
    splitter->setSizes({130, 370});
    layout->addWidget(splitter);
    zoom_ = new QSlider(Qt::Horizontal, root);
    zoom_->setObjectName(QStringLiteral("zoom_"));
    zoom_->setRange(0, static_cast<int>(kZoomScale));
    zoom_->setValue(static_cast<int>(std::lround(browser_->zoomValue() * kZoomScale)));
    layout->addWidget(zoom_);
    // Connected after the slider got its first value, so that the rounded position is not written
    // back to the grid.
    connect(zoom_, &QSlider::valueChanged, this, [this](int v) {
        if (browser_)
            browser_->setZoomValue(static_cast<float>(v / kZoomScale));
    });
    connect(sourceList_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { fillSubfolders(item); });
    connect(sourceList_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { chooseTreeItem(item); });
    // The root has to be set before reloadSources(), which begins by asking for view().
    setView(root);
    reloadSources();
}

void WendleViewController::reloadSources()
{
    // The widget members are filled in loadView(), so the view is asked for before they are used.
    view();
    sourceList_->clear();
    for (const WendleSource& source : Wendle::sources()) {
        QTreeWidgetItem* group = nullptr;
        // Sources with the same group name share one main item; the first of them creates it.
        for (int i = 0; i < sourceList_->topLevelItemCount(); ++i)
            if (sourceList_->topLevelItem(i)->text(0) == source.group)
                group = sourceList_->topLevelItem(i);
        if (!group) {
            group = new QTreeWidgetItem(sourceList_, QStringList{source.group});
            // Without the selectable flag a main item can be expanded but not chosen as a folder.
            group->setFlags(Qt::ItemIsEnabled);
        }
        auto* folder = new QTreeWidgetItem(group, QStringList{source.title});
        folder->setData(0, kPathRole, source.path);
        folder->setData(0, kKindsRole, kindsList(source.kinds));
        // The sub-folders have not been read yet, so the arrow is shown unconditionally;
        // fillSubfolders() removes it if there turn out to be none.
        folder->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
}

void WendleViewController::fillSubfolders(QTreeWidgetItem* item)
{
    const QString path = item->data(0, kPathRole).toString();
    if (path.isEmpty() || item->data(0, kFilledRole).toBool())
        return;
    // Marks the row even if nothing is found, so each folder is read once. Sub-folders created
    // later appear after reloadSources() has rebuilt the tree.
    item->setData(0, kFilledRole, true);
    const QDir dir(path);
    const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable,
                                            QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        const QString sub = dir.filePath(name);
        if (Wendle::isExcluded(sub))
            continue;
        auto* child = new QTreeWidgetItem(item, QStringList{name});
        child->setData(0, kPathRole, sub);
        child->setData(0, kKindsRole, item->data(0, kKindsRole));
        child->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    if (item->childCount() == 0)
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

void WendleViewController::chooseTreeItem(QTreeWidgetItem* item)
{
    // The tree reports null when no item is current; the grid then keeps the folder it shows.
    if (!item)
        return;
    const QString path = item->data(0, kPathRole).toString();
    if (!path.isEmpty())
        showFolder(path, kindsSet(item->data(0, kKindsRole).toStringList()));
}

void WendleViewController::initialyExpandMainItem(unsigned main, unsigned sub, double zoomRatio)
{
    view();
    if (browser_ && std::isfinite(zoomRatio)) {
        browser_->setZoomValue(static_cast<float>(zoomRatio));
        // The slider follows the value the grid reports. Unblocked, its rounding would come back
        // as a new zoom: 0.3456 gives position 346, which would set 0.346.
        const QSignalBlocker block(zoom_);
        zoom_->setValue(static_cast<int>(std::lround(browser_->zoomValue() * kZoomScale)));
    }
    if (main >= static_cast<unsigned>(sourceList_->topLevelItemCount()))
        return;
    QTreeWidgetItem* group = sourceList_->topLevelItem(static_cast<int>(main));
    group->setExpanded(true);
    if (sub < static_cast<unsigned>(group->childCount())) {
        QTreeWidgetItem* folder = group->child(static_cast<int>(sub));
        // Both calls work through the tree's signals: expanding reads the sub-folders, and making
        // the row current lists the folder in the grid.
        folder->setExpanded(true);
        sourceList_->setCurrentItem(folder);
    }
}

void WendleViewController::listFolder(const QString& folder, const QSet<QString>& kinds, int batchSize,
                                      const std::function<bool(QStringList)>& batch)
{
    // The names alone, as the folder gives them: no file is looked at, so thousands of photos
    // list in a moment. Whether an entry reads is the thumbnail's business.
    QStringList names;
    // A folder that cannot be opened leaves names empty, and the caller still gets one empty
    // batch.
    if (DIR* dir = ::opendir(QFile::encodeName(folder).constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            // The limit counts names before they are sorted or filtered by kind, so the folder's
            // own order decides which are kept.
            if (names.size() >= kMaxListed)
                break;
            // Leaves out hidden files along with "." and "..". Links, and entries whose file
            // system reports no type, pass and are judged by their suffix.
            if (entry->d_type == DT_DIR || entry->d_name[0] == '.')
                continue;
            names.push_back(QFile::decodeName(entry->d_name));
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    const QDir dir(folder);
    QStringList out;
    // With a batchSize of 512 and 1000 matching files, the batches hold 64, 512 and 424 paths.
    int size = std::min(batchSize, kFirstBatch);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        // By name only: nothing is opened here.
        if (!kinds.contains(ImageBrowserThumbnails::kindOfSuffix(QFileInfo(name).suffix())))
            continue;
        out.push_back(path);
        if (out.size() >= size) {
            // The exchange hands over the full list and leaves out empty for the next batch. An
            // answer of false ends the listing without the closing call below.
            if (!batch(std::exchange(out, {})))
                return;
            size = batchSize;
        }
    }
    // Delivers the remainder, which is empty when the last full batch took everything.
    batch(out);
}

void WendleViewController::showFolder(const QString& path, const QSet<QString>& kinds)
{
    view();
    // Raised before anything else, so an earlier listing is cut off even when the new folder is
    // excluded and the grid stays empty.
    const unsigned generation = ++generation_;
    currentFolder_ = path;
    items_.clear();
    browser_->setSelectionIndexes({});
    browser_->reloadData();
    if (Wendle::isExcluded(path)) {
        listing_ = false;
        return;
    }
    listing_ = true;
    // The worker only carries this pointer along. It is tested and used on the main thread, where
    // the controller cannot vanish between the two.
    QPointer<WendleViewController> self(this);
    // The worker learns that its listing was superseded (or the controller went) from a flag the
    // main thread sets; it never touches the controller.
    auto stale = std::make_shared<std::atomic<bool>>(false);
    detachNewThread([self, generation, path, kinds, stale] {
        listFolder(path, kinds, kBatch, [&](QStringList batch) {
            if (stale->load())
                return false;
            performOnMainThread(
                [self, generation, batch = std::move(batch), stale] {
                    // The worker may send further batches before it sees the flag; this test drops
                    // each of them.
                    if (!self || self->generation_ != generation)
                        stale->store(true);
                    else
                        self->takeBatch(generation, batch, false);
                },
                false);
            return true;
        });
        // listFolder() does not mark its final batch, so the end is reported separately. It must
        // arrive after the batches, or isListing() would turn false with files still to come. A
        // superseded listing leaves listing_ to its successor.
        performOnMainThread(
            [self, generation] {
                if (self && self->generation_ == generation)
                    self->takeBatch(generation, {}, true);
            },
            false);
    });
}

void WendleViewController::takeBatch(unsigned generation, const QStringList& paths, bool last)
{
    if (generation != generation_)
        return;
    // Appending keeps the indexes of items already shown, so the grid is told of an addition and
    // need not reload.
    for (const QString& path : paths)
        items_.push_back(std::make_unique<WendleBrowserItem>(path));
    if (!paths.isEmpty())
        browser_->itemsWereAppended();
    if (last)
        listing_ = false;
}

QTreeWidget* WendleViewController::sourceList()
{
    view();
    return sourceList_;
}

ImageBrowserView* WendleViewController::browserView()
{
    view();
    return browser_;
}

int WendleViewController::numberOfItemsInImageBrowser(ImageBrowserView*)
{
    return static_cast<int>(items_.size());
}

// The item stays owned by items_. It lives on the heap, so its address survives later batches and
// lasts until the next showFolder() clears the list.
ImageBrowserItem* WendleViewController::imageBrowserItemAtIndex(ImageBrowserView*, int index)
{
    return imageBrowserItemInList(items_, index);
}

int WendleViewController::imageBrowserWriteItemsAtIndexes(ImageBrowserView*, const ImageBrowserIndexes& indexes,
                                                          Pasteboard& pasteboard)
{
    return writeItemPathsToPasteboard(items_, indexes, pasteboard);
}
