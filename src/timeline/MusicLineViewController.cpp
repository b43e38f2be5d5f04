/*
 * Keeps the widgets of an audio track in step with its model. The model reports changes of its
 * list through a hook, and syncViews then matches the views to the items; until the view is loaded
 * that hook does nothing, so loadView runs one sync itself to catch up. Edits go straight to the
 * model, while the players read its published list. The voice-over subclass adds a bar which a
 * repeating timer widens with the playhead from the start of a recording to its stop.
 */
#include "timeline/MusicLineViewController.h"

#include "foundation/RunLoopTimer.h"
#include "timeline/MusicItemView.h"
#include "timeline/TimelineDrawing.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

MusicLineViewController::MusicLineViewController(QObject* parent)
    : MusicLineViewController(QStringLiteral("MusicLineViewController"), parent)
{
}

MusicLineViewController::MusicLineViewController(const QString& layoutName, QObject* parent)
    : ViewController(layoutName, parent)
{
    // Both hooks capture this, so the destructor clears them first. Members are destroyed in
    // reverse order: m_views is gone before m_model, and a hook still set then could reach it.
    m_model.setItemsChangedHook([this] { syncViews(); });
    m_model.setDragImageHook([this] { return getDragImage(); });
}

MusicLineViewController::~MusicLineViewController()
{
    // The views may outlive us in a window; they must not draw through a dead track.
    m_model.setItemsChangedHook({});
    m_model.setDragImageHook({});
    for (auto& [item, view] : m_views)
        if (view) {
            view->releaseModel();
            view->deleteLater();
        }
}

void MusicLineViewController::setDelegate(MainWndServices* delegate)
{
    m_delegate = delegate;
    m_model.setDelegate(delegate, delegate);
}

void MusicLineViewController::setIsRecordViewControl_(bool voiceOver)
{
    m_model.setIsRecordViewControl_(voiceOver);
    // musicLineBackView() goes through view(), so the loaded test comes first. A view loaded later
    // gets the flag from loadView.
    if (isViewLoaded())
        if (MusicLineBackView* back = musicLineBackView())
            back->setIsRecordViewControl_(voiceOver);
}

void MusicLineViewController::loadView()
{
    registerMusicTrackViews();
    ViewController::loadView();
    // The track needs a MusicLineBackView as its root, so a root of another class, or none, is
    // replaced by a new one.
    if (!qobject_cast<MusicLineBackView*>(view())) {
        auto* back = new MusicLineBackView;
        back->setFrameSize(makeSize(1200, MusicLineModel::kDefaultTrackHeight));
        setView(back);
    }
    MusicLineBackView* back = musicLineBackView();
    back->setDelegate(this);
    back->setIsRecordViewControl_(m_model.isRecordViewControl_());
    // Set before the sync because the model centres its items in this height: 40 gives y = 4 for
    // items 32 high.
    m_model.setTrackHeight(back->frame().size.height);
    syncViews();
}

MusicLineBackView* MusicLineViewController::musicLineBackView()
{
    return qobject_cast<MusicLineBackView*>(view());
}

MusicItemView* MusicLineViewController::viewForItem(const MusicItemModel* item) const
{
    for (const auto& [model, view] : m_views)
        if (model == item)
            return view;
    return nullptr;
}

bool MusicLineViewController::loadAudioItemFromPaths(const QStringList& paths, int x)
{
    return m_model.loadAudioItemFromPaths(paths, x);
}

bool MusicLineViewController::deleteChosenItem()
{
    if (!m_model.deleteChosenItem())
        return false;
    // Focus moves here only when something was deleted; clearAllData takes it even for an empty
    // track.
    becomeFirstResponder();
    return true;
}

void MusicLineViewController::clearAllData()
{
    m_model.clearAllData();
    becomeFirstResponder();
}

void MusicLineViewController::becomeFirstResponder()
{
    if (isViewLoaded())
        view()->makeFirstResponder();
}

std::vector<std::shared_ptr<MusicItemSource>> MusicLineViewController::aryMusicItems() const
{
    // Holding the snapshot keeps the list alive during the copy. The result shares ownership of
    // the items, so they outlast a removal on the main thread.
    const auto items = m_model.snapshot();
    return {items->begin(), items->end()};
}

QImage MusicLineViewController::getDragImage() const
{
    const auto& chosen = m_model.aryChooseMusicItem();
    const Rect span = TimelineNeighbours::chosenSpan(chosen, m_model.trackHeight());
    return TimelineDrawing::dragPicture(span.size.width, span.size.height, [&](QPainter& p) {
        for (const auto& item : chosen) {
            const Rect f = item->frame();
            p.save();
            // Frames are in track coordinates, so the span's left edge is subtracted: with a span
            // from x = 200, an item at 260 is painted at 60. The y is kept.
            p.translate(f.origin.x - span.origin.x, f.origin.y);
            MusicItemView::drawViewItemInRect(p, *item, makeRect(0, 0, f.size.width, f.size.height));
            p.restore();
        }
    });
}

void MusicLineViewController::syncViews()
{
    if (!isViewLoaded())
        return;
    View* parent = view();
    const auto& items = m_model.aryMusicItems();
    std::vector<std::pair<const MusicItemModel*, QPointer<MusicItemView>>> views;
    views.reserve(items.size());
    for (const auto& item : items) {
        // The QPointer of a destroyed view reads as null, so its item gets a new view here.
        MusicItemView* v = viewForItem(item.get());
        if (!v) {
            v = new MusicItemView(item);
            parent->addSubview(v);
            v->show();
        }
        v->setFrame(item->frame());
        views.emplace_back(item.get(), v);
    }
    // Must run before m_views is replaced, since the old list is what tells which views are left
    // over.
    for (auto& [item, v] : m_views)
        if (v && std::none_of(views.begin(), views.end(), [&](const auto& kept) { return kept.second == v; })) {
            v->releaseModel();
            v->removeFromSuperview();
        }
    m_views = std::move(views);
    // Views just added would lie above the insertion marker, so it is raised again last.
    if (MusicLineBackView* back = musicLineBackView())
        if (View* marker = back->insertLineDrawView())
            marker->raise();
}

RecordAudioLineViewController::RecordAudioLineViewController(QObject* parent)
    : MusicLineViewController(QStringLiteral("RecordAudioLineViewController"), parent)
{
    setIsRecordViewControl_(true);
}

RecordAudioLineViewController::~RecordAudioLineViewController() = default;

void RecordAudioLineViewController::loadView()
{
    MusicLineViewController::loadView();
    m_recordingBackView = new RecordingBackView;
    m_recordingBackView->setFrame(restingBarFrame());
    view()->addSubview(m_recordingBackView);
    m_recordingBackView->hide();
}

Rect RecordAudioLineViewController::restingBarFrame()
{
    // Width 0 until a recording runs, with 2 px free above and below: a track 40 high gives a bar
    // of 36. A track lower than 4 px gives height 0, not a negative one.
    return makeRect(0, 2, 0, std::max(0.0, view()->frame().size.height - 4));
}

RecordingBackView* RecordAudioLineViewController::recordingBackView()
{
    // Called for its effect: loadView makes the bar, so the view has to be loaded before the
    // pointer is read.
    view();
    return m_recordingBackView;
}

void RecordAudioLineViewController::startRecordVoiceover()
{
    RecordingBackView* bar = recordingBackView();
    if (!bar)
        return;
    const double x = std::trunc(std::clamp<double>(model().getCurrentPointx(), 0, 1e7));
    bar->setFrameOrigin(makePoint(x, bar->frame().origin.y));
    bar->show();
    bar->raise();
    // The old timer goes before the new one is made, so two never tick together. isRecording()
    // tests this pointer.
    m_timerRecordLine.reset();
    m_timerRecordLine = RunLoopTimer::scheduledTimer(0.1, true, [this](RunLoopTimer&) { timerShowRecordView(); });
}

void RecordAudioLineViewController::timerShowRecordView()
{
    RecordingBackView* bar = recordingBackView();
    if (!bar)
        return;
    // Measured from the bar's own x: begun at 123.7 the bar stands at 123, and a playhead at 160.4
    // gives 37 px. A playhead moved left of the start gives 0.
    const double w = std::trunc(std::clamp<double>(model().getCurrentPointx() - bar->frame().origin.x, 0, 1e7));
    bar->setFrameSize(makeSize(w, bar->frame().size.height));
}

void RecordAudioLineViewController::stopRecordVoiceover()
{
    m_timerRecordLine.reset();
    if (RecordingBackView* bar = recordingBackView()) {
        bar->hide();
        bar->setFrame(restingBarFrame());
    }
}
