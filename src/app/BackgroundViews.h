#pragma once
// The main window's painted panels: flat or gradient fills with hairline borders, and the
// track-icon column at the left of the timeline. They have no state; the window's layout places
// them. Hairlines lie on half-point coordinates so each covers one row or column of pixels.
#include "appkit/View.h"

// The media-source panel: a flat fill with a double rule at the right and one at the top.
class MediaSourceBackView : public View {
    Q_OBJECT
public:
    using View::View;

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;
};

// The picture area.
class PlayAreaBackView : public View {
    Q_OBJECT
public:
    using View::View;

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;
};

// The timeline area with the borders between the tracks (voice-over lowest, photo/video highest).
class TimeLineBackView : public View {
    Q_OBJECT
public:
    using View::View;

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;
};

// The control bar. A click on its empty area ends the editing of a text field in the window.
class MidControlBackView : public View {
    Q_OBJECT
public:
    using View::View;

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;
    void mouseDown(const MouseEvent& event) override;
};

// The bottom bar.
class BottomBackView : public View {
    Q_OBJECT
public:
    using View::View;

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;
};

// The column at the left of the timeline, with one icon per track row.
class TimeLeftSortBackView : public View {
    Q_OBJECT
public:
    using View::View;

    struct TrackRow {
        Rect rect;
        const char* image;
    };
    // The rows, lowest first; they match the track borders of TimeLineBackView.
    static const TrackRow* trackRows(int* count);
    // The icon's square in a row for a column width (empty when the column is 22 points or less).
    static Rect iconRectInRow(const Rect& row, double columnWidth);

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;
};
