#pragma once
// The "Motion:" panel of a single photo or clip: its motion template (picked in the picker,
// applied by the main window) and its timing. The end of motion runs to the duration for a
// photo and to at most 5 s for a clip.
#include "editors/MotionTimingPanelController.h"

class PhotoMotionViewController : public MotionTimingPanelController {
    Q_OBJECT
public:
    explicit PhotoMotionViewController(QObject* parent = nullptr);

    static constexpr qint64 kExpandedHeight = 176;
    // A clip's motion ends within its first 5 seconds.
    static constexpr double kClipMotionEndLimit = 5;

    void previewItemDidChangedToNewTitle(const QString& title) override;

protected:
    double motionEndLimit(double duration) const override;
    void showMotionName(const QString& name) override;
};
