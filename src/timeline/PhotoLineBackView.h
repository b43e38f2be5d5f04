#pragma once
// The photo track's own view: it holds the entries, their transition tiles and the insertion
// marker, and it is the track's drop target wherever the pointer is not over an entry that takes
// the dragged type. It takes files, slideshow templates from the galleries, tiles dragged out of
// a slideshow entry and the track's own chosen entries, shows where they would land through its
// delegate's marker, and draws the red frame around the run of single entries that a slideshow
// template would merge.
//
// Ownership: the track controller's view; its delegate (the controller) is not owned.
// Threads: main thread only.
#include "appkit/View.h"
#include "timeline/PhotoTemplateModel.h"
#include "timeline/PhotoTrackDrag.h"

#include <QStringList>
#include <optional>

// The checks every drop target of the track makes.
namespace PhotoTrackDrop {

// The template a drag carries: whether it carries the template type, and the store's own
// dictionary of the template it names (none for garbage or a template the store lacks).
struct TemplateDrag {
    bool present = false;
    std::optional<QVariantMap> info;
    bool isSlideshow() const;
    bool isTransition() const;
};
TemplateDrag templateOf(const DraggingInfo& info);

// Whether the track's own item types in the drag (if any) name items that are there now.
bool ownItemsUsable(const DraggingInfo& info, PhotoTemplateDelegate* track);

} // namespace PhotoTrackDrop

class PhotoLineBackView : public View {
    Q_OBJECT
public:
    explicit PhotoLineBackView(QWidget* parent = nullptr);

    void setDelegate(PhotoTemplateDelegate* delegate) { m_delegate = delegate; }
    PhotoTemplateDelegate* delegate() const { return m_delegate; }

    // The highlighted run's left and right edges in the track (-1 and -1 hide it).
    void drawDragTemplateChoose(float start, float end);
    float dragStartPointx_() const { return m_dragStartPointx; }
    float dragEndPointx_() const { return m_dragEndPointx; }
    // The red frame drawn around the run, when one is shown.
    std::optional<Rect> dragTemplateFrame() const;

    // The drop target.
    unsigned draggingEntered(const DraggingInfo& info) override;
    unsigned draggingUpdated(const DraggingInfo& info) override;
    void draggingExited(const DraggingInfo* info) override;
    void draggingEnded(const DraggingInfo* info) override;
    bool performDragOperation(const DraggingInfo& info) override;

    // The drag types the view takes, in the order it registers them.
    static QStringList dragTypes();

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;

private:
    float pointXInTrack(const DraggingInfo& info) const;

    PhotoTemplateDelegate* m_delegate = nullptr;
    float m_dragStartPointx = -1;
    float m_dragEndPointx = -1;
};

// Registers the track's view classes for layout files. Safe to call more than once.
void registerTimelineViews();
