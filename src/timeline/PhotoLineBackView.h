#pragma once
// The photo track's own view, which holds the entries, their transition tiles and (later) the
// drop target's insertion marker. Draws nothing itself.
#include "appkit/View.h"

class PhotoLineBackView : public View {
    Q_OBJECT
public:
    explicit PhotoLineBackView(QWidget* parent = nullptr);
};

// Registers the track's view classes for layout files. Safe to call more than once.
void registerTimelineViews();
