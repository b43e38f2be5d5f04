#pragma once
// What the two record dialogs' volume slider and level meter do alike.
#include <QPointer>

class AudioRecorder;
class QLabel;
class QSlider;
class RecordLevelHistory;
class RecordLevelIndicator;

namespace RecordControls {

// The slider runs over whole steps 0..1000; the volume is the step / 1000 (1 without a slider).
double sliderVolume(const QSlider* slider);
// Hands the slider's volume to the recorder and shows it as truncated per cent ("50%" for 0.505).
void applyVolume(const QSlider* slider, QLabel* label, AudioRecorder& recorder);
// One meter tick: level x 3 joins the history, and the meter shows its maximum x the smoothed value.
void showLevel(RecordLevelIndicator* meter, RecordLevelHistory& history, double level);

} // namespace RecordControls
