// The photo track's imports and entry moves.
#include "timeline/PhotoLineViewController.h"

#include "foundation/MainThread.h"
#include "foundation/MonotonicClock.h"
#include "model/Globals.h"
#include "render/RenderController.h"
#include "timeline/PhotoImportWork.h"
#include "timeline/TimelineLog.h"

#include <QVariantMap>

#include <algorithm>

namespace {
constexpr int kMotionKind = 1, kTransitionKind = 3;
} // namespace

const QStringList& PhotoLineViewController::aryTransNames_()
{
    static const QStringList names{QStringLiteral("Fold 1.qtz"),   QStringLiteral("Float Up.qtz"),
                                   QStringLiteral("Furl1.qtz"),    QStringLiteral("Evert2.qtz"),
                                   QStringLiteral("Close3.qtz"),   QStringLiteral("Page Curl Mid.qtz"),
                                   QStringLiteral("Mid Open.qtz"), QStringLiteral("Zoom Dissolve.qtz"),
                                   QStringLiteral("Dissolve.qtz"), QStringLiteral("Circle Close.qtz")};
    return names;
}

void PhotoLineViewController::applyNewEntryDefaults(PhotoTemplateModel& entry, int insertPort) const
{
    const RenderController* store = g_renderController.load();
    const QString motion = MonotonicClock::nanoseconds() % 2 == 0 ? QStringLiteral("ZoomIn.qtz")
                                                                  : QStringLiteral("ZoomOut.qtz");
    if (const auto info = store ? store->informationOfQuartzType(kMotionKind, motion) : std::nullopt)
        entry.setSlideTemplateDicInfo(*info);
    applyNewTransition(entry, insertPort);
}

void PhotoLineViewController::applyNewTransition(PhotoTemplateModel& entry, int insertPort) const
{
    const RenderController* store = g_renderController.load();
    const QString& transition = aryTransNames_()[qsizetype(MonotonicClock::nanoseconds() % 10)];
    if (const auto info = store ? store->informationOfQuartzType(kTransitionKind, transition) : std::nullopt)
        entry.setTransTemplateDicInfo(*info);
    entry.setIsContainTransition_(insertPort != 0);
}

bool PhotoLineViewController::loadTemplateFromPaths(const QStringList& paths, int insertPort)
{
    view(); // the new entries are centred in the track's view
    const int count = int(m_model.aryTemplateItems().size());
    Import import;
    import.insertPort = insertPort < 0 ? count : insertPort;
    startImport(paths, std::move(import));
    return true;
}

void PhotoLineViewController::loadPhotosIntoTemplateItem(const std::shared_ptr<PhotoTemplateModel>& entry,
                                                         const QStringList& paths, int insertPort)
{
    if (!entry)
        return;
    view();
    Import import;
    import.insertPort = insertPort < 0 ? int(entry->aryPhotoItems().size()) : insertPort;
    import.into = entry;
    import.intoEntry = true;
    startImport(paths, std::move(import));
}

void PhotoLineViewController::startImport(const QStringList& paths, Import import)
{
    const QVariantMap argument{{QStringLiteral("ImagePaths"), paths},
                               {QStringLiteral("InsertPort"), import.insertPort}};

    // Every hand-off goes through the main thread's queue in order, so the entries land in file
    // order between the sheet's start and its end. The worker does not wait for the main thread:
    // it reads the next file while an entry is placed. Each job holds its work, so a canceled
    // work's late entries are known and dropped.
    const QPointer<PhotoLineViewController> self(this);
    // The sheet's start and end go even to a canceled import's track; its entries do not.
    using Job = std::function<void(PhotoLineViewController&, PhotoImportWork&)>;
    auto onMain = [self](std::shared_ptr<PhotoImportWork> work, Job fn, bool evenIfCanceled) {
        performOnMainThread(
            [self, work = std::move(work), fn = std::move(fn), evenIfCanceled] {
                if (self && (evenIfCanceled || !work->isCanceled()))
                    fn(*self, *work);
            },
            false);
    };
    auto work = std::make_shared<PhotoImportWork>(
        argument.value(QStringLiteral("ImagePaths")).toStringList(), view()->frame().size.height,
        [onMain](PhotoImportWork& work, std::shared_ptr<PhotoTemplateModel> entry) {
            onMain(
                work.shared_from_this(),
                [entry = std::move(entry)](PhotoLineViewController& track, PhotoImportWork& work) {
                    track.placeImportedEntry(work, entry);
                },
                false);
        });
    if (import.intoEntry) {
        // A drop on an entry counts every file done, taken or not.
        work->setSkipped([onMain](PhotoImportWork& work) {
            onMain(
                work.shared_from_this(),
                [](PhotoLineViewController& track, PhotoImportWork&) { track.finishOneItemAdd(); }, false);
        });
    }
    import.work = work;
    m_imports.push_back(std::move(import));

    detachNewThread([work, onMain] {
        const int total = int(work->paths().size());
        onMain(
            work, [total](PhotoLineViewController& track, PhotoImportWork&) { track.startLoadPhoto(total); }, true);
        work->start();
        onMain(
            work, [](PhotoLineViewController& track, PhotoImportWork& work) { track.finishImport(work); }, true);
    });
}

void PhotoLineViewController::placeImportedEntry(const PhotoImportWork& work,
                                                 const std::shared_ptr<PhotoTemplateModel>& entry)
{
    const auto import = std::find_if(m_imports.begin(), m_imports.end(),
                                     [&](const Import& i) { return i.work.get() == &work; });
    if (import == m_imports.end() || !entry)
        return;
    if (import->intoEntry) {
        placeImportedTile(*import, entry);
        finishOneItemAdd();
        return;
    }
    // Entries may have gone since the last placement.
    const int p = std::clamp(import->insertPort, 0, int(m_model.aryTemplateItems().size()));
    entry->setDelegate(this);
    applyNewEntryDefaults(*entry, p);
    insertTemplateItems({entry}, p);
    import->insertPort = p + 1;
    finishOneItemAdd();
}

void PhotoLineViewController::placeImportedTile(Import& import, const std::shared_ptr<PhotoTemplateModel>& loaded)
{
    // The file was read into an entry of its own; its tile moves into the entry it was dropped
    // on, when that entry is still on the track.
    const auto target = import.into.lock();
    if (!target || m_model.getNumFromAryForItem(target.get()) < 0 || loaded->aryPhotoItems().empty())
        return;
    const auto tile = loaded->aryPhotoItems().front();
    loaded->clearPhotoViewFromView(tile);
    const int p = std::clamp(import.insertPort, 0, int(target->aryPhotoItems().size()));
    target->insertLoadedPhotoItems({tile}, p);
    import.insertPort = p + 1;
    import.tookFile = true;
    refreshTemplateItemPoint(); // the entry grew: the entries after it move along
}

void PhotoLineViewController::finishImport(const PhotoImportWork& work)
{
    const auto import = std::find_if(m_imports.begin(), m_imports.end(),
                                     [&](const Import& i) { return i.work.get() == &work; });
    std::shared_ptr<PhotoTemplateModel> into;
    if (import != m_imports.end() && import->tookFile)
        into = import->into.lock();
    std::erase_if(m_imports, [&](const Import& i) { return i.work.get() == &work; });
    endLoadPhoto();
    if (into) {
        into->flushAllphotoItemDuration(into->getDuration());
        into->refreshPhotoItemPoint();
    }
    refreshTemplateItemPoint();
    qCInfo(lcTimeline) << "finish loadddd";
}

void PhotoLineViewController::cancelImports()
{
    // The threads run on to the end of their current file; nothing they hand over is placed.
    for (const Import& import : m_imports)
        import.work->cancel();
    m_imports.clear();
}

bool PhotoLineViewController::moveTemplateItems(const QList<int>& indexes, int insertIndex)
{
    if (!m_model.moveTemplateItems(indexes, insertIndex))
        return false;
    refreshTemplateItemPoint();
    return true;
}
