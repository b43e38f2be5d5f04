#pragma once
// The timeline's ruler, which is also its container: the four track views and the playhead lie
// inside it. It draws a dark strip along its top and, at the end time of every photo-track
// entry, a tick through its whole height with the time beside it in the strip. It knows no
// entries: the main window hands it the end times after every layout of the photo track, and
// converts between seconds and pixels for it. Main thread only.
#include "appkit/View.h"
#include "model/services/MainWndServices.h"

#include <QFont>
#include <QList>
#include <vector>

class TimeLineScaleView : public View {
    Q_OBJECT
public:
    static constexpr double kStripBottom = 221.5;
    // Where the main window places the tracks.
    static constexpr double kPhotoTrackY = 120;
    static constexpr double kTextTrackY = 80;
    static constexpr double kMusicTrackY = 40;
    static constexpr double kVoiceOverTrackY = 0;

    explicit TimeLineScaleView(QWidget* parent = nullptr);

    // The main window (not owned); it converts between seconds and pixels.
    void setDelegate(TimelineAxisDelegate* delegate) { m_delegate = delegate; }
    TimelineAxisDelegate* delegate() const { return m_delegate; }

    // Adds the track views at their heights and the playhead above them; any may be null.
    void placeTimelineViews(View* photo, View* text, View* music, View* voiceOver, View* playhead);

    // The end times of the photo track's entries, in seconds; replaces the last list.
    void flushDrawLine(const QList<double>& endTimes);
    const QList<double>& aryDrawTimeLines_() const { return m_aryDrawTimeLines; }

    // Both give 0 without a delegate.
    float getScalePixelForTime(float seconds) const;
    float getTimeForScalePixel(float x) const;

    // A tick as a redraw of dirtyRect places it: the line's x and where its label starts.
    struct Tick {
        float x = 0;
        QString label;
        Point labelOrigin;
    };
    std::vector<Tick> ticksInRect(const Rect& dirtyRect) const;
    const QFont& labelFont() const { return m_font; }

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;
    void mouseDown(const MouseEvent& event) override;

private:
    bool drawsIn(const Rect& dirtyRect) const;

    QList<double> m_aryDrawTimeLines;
    QFont m_font;
    TimelineAxisDelegate* m_delegate = nullptr;
};
