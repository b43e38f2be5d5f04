/*
 * Connects slider and meter widgets to the recorder's numbers. A missing widget is tolerated: the
 * volume still reaches the recorder and the level still enters the history.
 */
#include "library/record/RecordControls.h"

#include "library/record/RecordLevelHistory.h"
#include "library/record/RecordLevelIndicator.h"
#include "tamsel/AudioRecorder.h"

#include <QLabel>
#include <QSlider>

namespace RecordControls {

double sliderVolume(const QSlider* slider)
{
    return slider ? slider->value() / 1000.0 : 1.0;
}

void applyVolume(const QSlider* slider, QLabel* label, AudioRecorder& recorder)
{
    const double value = sliderVolume(slider);
    recorder.setRecordVolume(value);
    if (label)
        label->setText(QStringLiteral("%1%").arg(static_cast<int>(value * 100)));
}

void showLevel(RecordLevelIndicator* meter, RecordLevelHistory& history, double level)
{
    // On a cleared history a level of 0.2 enters as 0.6 and comes out as 0.3, since the newest
    // reading weighs one half.
    const float smoothed = history.push(static_cast<float>(level * 3.0));
    if (meter)
        meter->setDoubleValue(meter->maxValue() * smoothed);
}

} // namespace RecordControls
