#pragma once
// The export's modal progress window: a bar, a percentage held between 1 and 98, the
// elapsed time on a one-second clock, and Cancel, which ends the export.
#include "foundation/RunLoopTimer.h"
#include "appkit/WindowController.h"

#include <QPointer>
#include <memory>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

class ProgressWndController : public WindowController {
    Q_OBJECT
public:
    explicit ProgressWndController(QObject* parent = nullptr);
    ~ProgressWndController() override;

    // Progress 0, elapsed time 0, and the clock (re)started.
    void startExport();
    // p from 0 to 1; below 0.001 (or not a number) shows 0.001.
    void showConverteredProgress(float p);
    // Stops the clock, closes the window and ends the application's modal loop.
    void cancelExport(QObject* sender = nullptr);
    int finishExportDo();
    void showExportState(const QString& state);

    // One tick of the clock: a second more.
    void flushUsedTime();
    int usedTime() const { return m_usedTime; }
    bool isClockRunning() const { return m_timerUsed && m_timerUsed->isValid(); }

    // The controls, for the main window's tests.
    QProgressBar* progressBar();
    QLabel* progressLabel();
    QLabel* usedTimeLabel();
    QPushButton* cancelButton();
    // The bar's value as a fraction.
    double progressValue();

    // Height of the bar along the window's bottom edge.
    static constexpr double kContentBorderThickness = 30;

protected:
    void windowDidLoad() override;

private:
    void stopClock();

    QPointer<QProgressBar> pIndProgressShow_;
    QPointer<QLabel> lblProgressShow_;
    QPointer<QLabel> lblShowUsedTime_;
    QPointer<QComboBox> popFinishConverterDo_;
    QPointer<QLabel> lblComverterState_;
    QPointer<QPushButton> btnCancel_;
    std::unique_ptr<RunLoopTimer> m_timerUsed;
    int m_usedTime = 0;
};
