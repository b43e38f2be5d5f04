#pragma once
// The view of one audio item: draws its MusicItemModel (the music or voice-over gradient, the
// dark lines, the logo, the title, the chosen frame), shows the resize cursor over its 7 px
// edges, and turns presses into the item's choice, a resize, a group move, a re-ordering drag
// ("DragViewMusicItemPasteboard" / "DragViewAudioItemPasteboard") or the "Music Item Menu".
//
// Ownership: a child of its track's view; holds its model by shared_ptr. Main thread only.
#include "appkit/View.h"
#include "timeline/MusicItemGesture.h"

#include <memory>
#include <optional>

class MusicItemModel;
class QMenu;

class MusicItemView : public View {
    Q_OBJECT
public:
    inline static const QString kMusicItemDragType = QStringLiteral("DragViewMusicItemPasteboard");
    inline static const QString kAudioItemDragType = QStringLiteral("DragViewAudioItemPasteboard");
    // The key of the pointer's distance from the dragged span's left edge in the drag data.
    inline static const QString kMouseDownXValue = QStringLiteral("MouseDownXValue");

    explicit MusicItemView(std::shared_ptr<MusicItemModel> model, QWidget* parent = nullptr);
    ~MusicItemView() override;

    const std::shared_ptr<MusicItemModel>& model() const { return m_model; }
    // Lets go of the model at once (the track dropped the item; the view goes later).
    void releaseModel();
    // Draws the item into r of a y-up painter (nothing unless r is wider and higher than 3);
    // the lines, logo and title stand where the item's own bounds put them.
    static void drawViewItemInRect(QPainter& painter, const MusicItemModel& item, const Rect& r);
    // The item drag type of an item of the voice-over track or of the music track.
    static QString dragTypeFor(bool voiceOver) { return voiceOver ? kAudioItemDragType : kMusicItemDragType; }

    QMenu* menuForEvent(const MouseEvent& event) override;
    void mouseDown(const MouseEvent& event) override;
    void mouseDragged(const MouseEvent& event) override;
    void mouseUp(const MouseEvent& event) override;
    void rightMouseDown(const MouseEvent& event) override;

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;
    void resetCursorRects() override;

private:
    double trackX(const MouseEvent& event) const;
    void startReorderingDrag(const MouseEvent& event);

    std::shared_ptr<MusicItemModel> m_model;
    std::optional<MusicItemGesture> m_gesture;
    QMenu* m_menu = nullptr;
};
