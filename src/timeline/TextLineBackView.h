#pragma once
// The text track's own view: holds the items and the drop insertion marker, and is the drop
// target for text templates from a gallery ("TORV_Quartz_Preview_Drag") and for the track's own
// re-ordering drags ("DragViewTextItemPasteboard", taken only from drags this process started).
// Draws nothing itself.
#include "appkit/View.h"

#include <QPointer>
#include <QVariantMap>
#include <optional>

// What the back view hands on to its track; defaults do nothing.
class TextLineBackViewDelegate {
public:
    virtual ~TextLineBackViewDelegate() = default;
    virtual void addTextItemInPoint(float x, const QVariantMap& templateInfo) { (void)x, (void)templateInfo; }
    virtual void dragTextItemsInsrtPointX(float x) { (void)x; }
};

class TextLineBackView : public View {
    Q_OBJECT
public:
    explicit TextLineBackView(QWidget* parent = nullptr);

    void setDelegate(TextLineBackViewDelegate* delegate) { m_delegate = delegate; }
    TextLineBackViewDelegate* delegate() const { return m_delegate; }

    // Moves the marker to x - 1; shows it for x >= 0 and hides it for x < -0.5.
    void drawInsertLine(float x);
    float insertX() const { return m_insertX; }
    View* insertLineDrawView() const { return m_insertLineDrawView; }

    unsigned draggingEntered(const DraggingInfo& info) override;
    unsigned draggingUpdated(const DraggingInfo& info) override;
    void draggingExited(const DraggingInfo* info) override;
    bool performDragOperation(const DraggingInfo& info) override;

protected:
    void resizeSubviewsWithOldSize(const Size& oldSize) override;

private:
    // What the drag carries: one of the track's own item drags (with the press offset into the
    // dragged image), a text template, or something this track does not take.
    struct Dragged {
        enum Kind { None, OwnItems, TextTemplate } kind = None;
        double offset = 0;
        QVariantMap templateInfo;
    };
    Dragged readDrag(const DraggingInfo& info) const;

    TextLineBackViewDelegate* m_delegate = nullptr;
    QPointer<View> m_insertLineDrawView;
    float m_insertX = -1;
};

// Registers the text track's view classes for layout files. Safe to call more than once.
void registerTextTrackViews();
