#pragma once
// The view of an audio track and its drop target: files ("text/uri-list" from other programs)
// are added as items at the drop's x, and the track's own item drags (music or voice-over
// items, only from drags this process started) re-order the chosen items there. A red 2 px
// marker shows where a drop would land. Draws nothing itself.
//
// Threads: main thread only.
#include "appkit/View.h"

#include <QPointer>
#include <QStringList>

class RecordingBackView;

// What the back view asks of its track; a missing track takes nothing.
class MusicLineBackViewDelegate {
public:
    virtual ~MusicLineBackViewDelegate() = default;
    virtual bool loadAudioItemFromPaths(const QStringList& paths, int x)
    {
        (void)paths, (void)x;
        return false;
    }
    virtual void dragMusicItemsInsrtPointX(float x) { (void)x; }
};

class MusicLineBackView : public View {
    Q_OBJECT
public:
    explicit MusicLineBackView(QWidget* parent = nullptr);

    void setDelegate(MusicLineBackViewDelegate* delegate) { m_delegate = delegate; }
    // Registers for files and for the item drag type of the music or the voice-over track.
    void setIsRecordViewControl_(bool voiceOver);
    bool isRecordViewControl_() const { return m_isRecordViewControl; }
    QString strDragKey_() const { return m_strDragKey; }

    // The marker at x (hidden for x below -0.5); the last x is shared by every audio track.
    void drawInsertLine(float x);
    View* insertLineDrawView() const { return m_insertLine; }
    static float insertX();

    unsigned draggingEntered(const DraggingInfo& info) override;
    unsigned draggingUpdated(const DraggingInfo& info) override;
    void draggingExited(const DraggingInfo* info) override;
    bool performDragOperation(const DraggingInfo& info) override;

    bool loadAudioItemFromPaths(const QStringList& paths, int x);
    void dragMusicItemsInsrtPointX(float x);

protected:
    void resizeSubviewsWithOldSize(const Size& oldSize) override;

private:
    // The drag is one of the track's own item drags, started here.
    bool isOwnItemDrag(const DraggingInfo& info) const;
    // The pointer's distance from the dragged items' left edge (0 for files), bounded.
    double dragOffset(const DraggingInfo& info) const;
    double dropX(const DraggingInfo& info) const;

    QPointer<View> m_insertLine;
    QString m_strDragKey;
    bool m_isRecordViewControl = false;
    MusicLineBackViewDelegate* m_delegate = nullptr;
};

// The red bar of a voice-over being recorded: a rounded rectangle, red at 70 %.
class RecordingBackView : public View {
    Q_OBJECT
public:
    explicit RecordingBackView(QWidget* parent = nullptr) : View(parent) {}

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;
};

// Registers the audio tracks' view classes for layout files. Safe to call more than once.
void registerMusicTrackViews();
