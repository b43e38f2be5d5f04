// The photo track's side of drag and drop: the insertion marker, the run of single entries a
// slideshow template would merge and the merge itself, entries made from dropped tiles, the drag
// of the chosen entries, and the checks of the track's own drag data against the lists now.
#include "timeline/PhotoLineViewController.h"

#include "timeline/InsertLineDrawView.h"
#include "timeline/PhotoImportWork.h"
#include "timeline/PhotoLineBackView.h"
#include "timeline/PhotoTemplateView.h"
#include "timeline/TimelineDrawing.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// Before an entry without a transition the marker stands in the middle of the 10 px gap; before
// one with a transition over the left half of its tile.
constexpr double kMarkerGap = 5, kMarkerGapBeforeTransition = 14, kMarkerAtStart = 2;
} // namespace

// Moves the marker to the slot before entry n; 0 is the start of the track and a negative n hides
// it. The place comes from the right edge of entry n - 1 plus a gap chosen by the entry that
// follows. With n = 2, entry 1 ending at 210 and no transition on entry 2, x is 215 and the marker
// covers 214 to 216.
void PhotoLineViewController::drawInsertLineAtNum(int n)
{
    // The marker is placed only when the slot changes, so a drag hovering over one slot costs
    // nothing here.
    if (n == m_insert)
        return;
    const auto& entries = m_model.aryTemplateItems();
    const int count = int(entries.size());
    double x = kMarkerAtStart;
    if (n >= 1 && count > 0) {
        // A slot past the end counts as the end, and m_insert keeps the clamped number. There is
        // no following entry there, so the gap stays 0 and the marker touches the last entry's
        // edge.
        n = std::min(n, count);
        const Rect previous = entries[std::size_t(n) - 1]->frame();
        double gap = 0;
        if (n < count)
            gap = entries[std::size_t(n)]->isContainTransition_() ? kMarkerGapBeforeTransition : kMarkerGap;
        x = previous.origin.x + previous.size.width + gap;
    }
    if (m_insertLineDrawView) {
        // As high as the track, whatever its height became since the marker was made.
        m_insertLineDrawView->setFrame(makeRect(x - 1, 0, 2, view()->frame().size.height));
        if (n >= 0) {
            m_insertLineDrawView->raise(); // above the entries
            m_insertLineDrawView->show();
        } else {
            m_insertLineDrawView->hide();
        }
    }
    m_insert = n;
}

void PhotoLineViewController::draggingExited(const DraggingInfo* info)
{
    if (PhotoLineBackView* back = photoLineBackView())
        back->draggingExited(info);
}

void PhotoLineViewController::dragIntoTemplateNum(int k)
{
    m_model.dragIntoTemplateNum(k);
    flushDragTemplateDraw();
}

void PhotoLineViewController::clearAllDragChoose()
{
    m_model.clearAllDragChoose();
    flushDragTemplateDraw();
}

// Brings the red frame in line with the model's run. Both methods above change the model first and
// then call this, since the back view keeps its own copy of the edges.
void PhotoLineViewController::flushDragTemplateDraw()
{
    if (!isViewLoaded())
        return;
    const auto [x0, x1] = m_model.dragTemplateSpan();
    if (PhotoLineBackView* back = photoLineBackView())
        back->drawDragTemplateChoose(x0, x1);
}

// Merges the pending run into one slideshow entry at its left end. A negative start or end means
// no run is pending, so nothing is merged. An entry that is already a slideshow takes the template
// itself and ends the loop; singles gathered before it still become a new entry.
void PhotoLineViewController::finishTemplateDraged(const QVariantMap& info)
{
    int s = m_model.startDragInNum_(), e = m_model.endDragInNum_();
    if (s < 0 || e < 0) {
        clearAllDragChoose();
        return;
    }
    // The run may have been dragged from right to left.
    if (s > e)
        std::swap(s, e);
    m_model.clearAllDragChoose(); // the layouts below must not see a half-merged run
    TileList merged;
    for (int k = s; k <= e; ++k) {
        // The index stays at s because each removal shifts the next entry down into it. A run from
        // 2 to 4 takes index 2 three times.
        const auto entry = m_model.getTemplateItemAtIndex(s);
        if (!entry)
            break;
        if (!entry->isSinglePhotoTemplate_()) {
            entry->setSlideTemplateDicInfo(info);
            break;
        }
        // A copy, because the loop takes the tiles out of the entry while walking the list.
        const TileList tiles = entry->aryPhotoItems();
        for (const auto& tile : tiles) {
            entry->clearPhotoViewFromView(tile);
            merged.push_back(tile);
        }
        m_model.removeTemplateItem(entry);
    }
    if (!merged.empty())
        createNewSlideTemplateWithPhotoItems(merged, s, info);
    else
        refreshTemplateItemPoint();
    clearAllDragChoose();
}

// Builds one slideshow entry from the tiles and inserts it at p. The template comes from info, so
// only a transition is picked here, and at p = 0 the entry is marked as having none.
void PhotoLineViewController::createNewSlideTemplateWithPhotoItems(const TileList& tiles, int p,
                                                                   const QVariantMap& info)
{
    TimelineChoice::postChoiceDidChange();
    view();
    auto entry = std::make_shared<PhotoTemplateModel>(PhotoImportWork::newEntryFrame(view()->frame().size.height));
    entry->setIsSinglePhotoTemplate_(false);
    entry->setDelegate(this);
    entry->insertPhotoItems(tiles, 0);
    entry->setSlideTemplateDicInfo(info);
    applyNewTransition(*entry, p);
    insertTemplateItems({entry}, p);
}

void PhotoLineViewController::loadTemplateFromPhotoItems(const TileList& tiles, int p)
{
    if (tiles.empty())
        return;
    view();
    const int count = int(m_model.aryTemplateItems().size());
    // A negative or too large slot appends.
    p = p < 0 || p > count ? count : p;
    TimelineChoice::postChoiceDidChange();
    for (const auto& tile : tiles) {
        auto entry = std::make_shared<PhotoTemplateModel>(PhotoImportWork::newEntryFrame(view()->frame().size.height));
        entry->setDelegate(this);
        entry->setIsSinglePhotoTemplate_(true);
        entry->insertPhotoItems({tile}, 0);
        applyNewEntryDefaults(*entry, p);
        m_model.insertTemplateItems({entry}, p, this);
        // Stepping p keeps the tiles in their order: three tiles dropped at 1 become entries 1, 2
        // and 3. The layout is refreshed once, after the last.
        ++p;
        templateItemCommandChoose(entry);
    }
    refreshTemplateItemPoint();
}

// The positions must be ascending: each removal moves the later entries down by one, which
// subtracting k makes up for. {1, 3, 4} removes at 1, 2 and 2.
void PhotoLineViewController::clearTemplateViewFromNumberAry(const QList<int>& positions)
{
    for (qsizetype k = 0; k < positions.size(); ++k)
        if (const auto entry = m_model.getTemplateItemAtIndex(positions[k] - int(k)))
            m_model.removeTemplateItem(entry);
}

// The drag carries positions, not entries, in the order of the choice, so they have to be checked
// against the track again before use.
QVariantMap PhotoLineViewController::getDargTemplatePhotoDicInfo()
{
    QVariantList positions;
    for (const auto& entry : m_model.aryChooseTemplateItems())
        positions.append(qint64(m_model.getNumFromAryForItem(entry.get())));
    return {{PhotoTrackDrag::kTemplatePhotosKey, positions}};
}

namespace {
// The left and right edges of the chosen entries; -1 and -1 when none is chosen.
std::pair<double, double> chosenSpan(const PhotoLineModel::Entries& chosen)
{
    // -1 doubles as "not set yet", so the first entry always sets both edges. Entries at 110 to
    // 210 and 20 to 100 give 20 and 210.
    double lo = -1, hi = -1;
    for (const auto& entry : chosen) {
        const Rect f = entry->frame();
        if (lo > f.origin.x || lo < 0)
            lo = f.origin.x;
        if (hi < f.origin.x + f.size.width || hi < 0)
            hi = f.origin.x + f.size.width;
    }
    return {lo, hi};
}
} // namespace

// The picture runs from the leftmost chosen edge to the rightmost, each entry shifted left by lo.
// Unchosen entries in between leave gaps, so the chosen ones keep their spacing.
QImage PhotoLineViewController::getDragTemplatePhotoImage()
{
    const auto& chosen = m_model.aryChooseTemplateItems();
    const auto [lo, hi] = chosenSpan(chosen);
    if (lo < 0)
        return {};
    return TimelineDrawing::dragPicture(hi - lo, PhotoTemplateModel::kEntryHeight, [&](QPainter& painter) {
        for (const auto& entry : chosen) {
            const Rect f = entry->frame();
            if (PhotoTemplateView* v = viewForTemplate(entry.get()))
                v->drawImageInRect(painter, makeRect(f.origin.x - lo, 0, f.size.width, f.size.height));
        }
    });
}

// Where the picture's left edge lies relative to the given entry. With entries at 20 and 110
// chosen, the one at 110 gets -90.
float PhotoLineViewController::getDragTemplatePhotoPointX(const PhotoTemplateModel* entry)
{
    if (!entry)
        return -1;
    const auto [lo, hi] = chosenSpan(m_model.aryChooseTemplateItems());
    (void)hi;
    return static_cast<float>(lo - entry->frame().origin.x);
}

// Turns the drag's positions back into tiles, in the entry's order. They must match the entry's
// chosen tiles exactly, in number and in membership; otherwise the result is empty and the drop is
// refused.
PhotoLineViewController::TileList PhotoLineViewController::draggedPhotoItems(const PhotoTrackDrag::TileDrag& drag)
{
    const auto source = m_model.getTemplateItemAtIndex(drag.templateLocalNum);
    if (!source)
        return {};
    const auto& tiles = source->aryPhotoItems();
    const auto sorted = PhotoTrackDrag::sortedPositionsIn(drag.positions, qsizetype(tiles.size()));
    if (!sorted || std::size_t(sorted->size()) != source->aryChoosePhotoItems().size())
        return {};
    TileList named;
    const auto& chosen = source->aryChoosePhotoItems();
    for (int q : *sorted) {
        const auto& tile = tiles[std::size_t(q)];
        if (std::find(chosen.begin(), chosen.end(), tile) == chosen.end())
            return {}; // the track changed under the drag
        named.push_back(tile);
    }
    return named;
}

// The same check for whole entries: the positions come back sorted only while they name exactly
// the chosen entries. It runs while hovering and again at the drop, as the choice may change in
// between.
std::optional<QList<int>> PhotoLineViewController::draggedTemplatePositions(const QList<int>& positions)
{
    const auto& entries = m_model.aryTemplateItems();
    const auto sorted = PhotoTrackDrag::sortedPositionsIn(positions, qsizetype(entries.size()));
    const auto& chosen = m_model.aryChooseTemplateItems();
    if (!sorted || std::size_t(sorted->size()) != chosen.size())
        return std::nullopt;
    for (int q : *sorted)
        if (std::find(chosen.begin(), chosen.end(), entries[std::size_t(q)]) == chosen.end())
            return std::nullopt; // the track changed under the drag
    return sorted;
}
