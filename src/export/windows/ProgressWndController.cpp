/*
 * Binds the progress window's controls and drives them during an export. windowDidLoad fetches the
 * outlets, startExport resets the display and starts a repeating one-second timer, and each tick
 * lands in flushUsedTime, while progress and state text are pushed in by the caller. Public
 * methods that need a control call window() first, so that the outlets are bound, and still check
 * them for null. stopClock is the shared way to end the timer, both on a restart and on
 * cancelling.
 */
#include "export/windows/ProgressWndController.h"

#include "appkit/ModalSession.h"
#include "export/windows/ExportBottomBackBiew.h"
#include "export/windows/ExportWindowViews.h"
#include "model/ToolControl.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace {
// QProgressBar holds whole numbers, so a fraction is stored in thousandths: 0.25 becomes 250.
// progressValue divides by the same constant, so both must change together.
constexpr int kBarSteps = 1000;
}

ProgressWndController::ProgressWndController(QObject* parent) : WindowController(QStringLiteral("ProgressWnd"), parent)
{
    registerExportWindowViews();
}

ProgressWndController::~ProgressWndController() = default;

void ProgressWndController::windowDidLoad()
{
    pIndProgressShow_ = outlet<QProgressBar>(QStringLiteral("pIndProgressShow_"));
    lblProgressShow_ = outlet<QLabel>(QStringLiteral("lblProgressShow_"));
    lblShowUsedTime_ = outlet<QLabel>(QStringLiteral("lblShowUsedTime_"));
    popFinishConverterDo_ = outlet<QComboBox>(QStringLiteral("popFinishConverterDo_"));
    lblComverterState_ = outlet<QLabel>(QStringLiteral("lblComverterState_"));
    btnCancel_ = outlet<QPushButton>(QStringLiteral("btnCancel_"));
    if (pIndProgressShow_) {
        pIndProgressShow_->setRange(0, kBarSteps);
        pIndProgressShow_->setTextVisible(false);
    }
    if (btnCancel_)
        connect(btnCancel_, &QPushButton::clicked, this, [this] { cancelExport(btnCancel_); });

    // The content border along the bottom edge, behind the controls.
    if (View* content = contentView()) {
        auto* border = new ExportBottomBackBiew(makeRect(0, 0, content->bounds().size.width, kContentBorderThickness));
        border->setObjectName(QStringLiteral("contentBorder"));
        // The width follows the content view and spare height goes above the strip, which keeps it
        // at the bottom edge when the window is resized.
        border->setAutoresizingMask(ViewWidthSizable | ViewMaxYMargin);
        content->addSubview(border);
        border->lower();
    }
    window()->setWindowFlag(Qt::Dialog);
}

void ProgressWndController::stopClock()
{
    // Without a timer this does nothing, so callers need not ask whether the clock runs.
    if (m_timerUsed)
        m_timerUsed->invalidate();
    m_timerUsed.reset();
}

void ProgressWndController::startExport()
{
    window();
    showConverteredProgress(0);
    // The old clock goes before the count is zeroed, so a repeated start leaves one timer counting
    // from 0.
    stopClock();
    m_usedTime = 0;
    if (lblShowUsedTime_)
        lblShowUsedTime_->setText(ToolControl::getTimeString(0));
    // A QTimer: it keeps firing inside the modal loop, menus and sheets.
    m_timerUsed = RunLoopTimer::scheduledTimer(1.0, true, [this](RunLoopTimer&) { flushUsedTime(); });
}

void ProgressWndController::flushUsedTime()
{
    // Counts ticks instead of reading the time, so the figure is only as exact as the timer's
    // firing.
    ++m_usedTime;
    if (lblShowUsedTime_)
        lblShowUsedTime_->setText(ToolControl::getTimeString(m_usedTime));
}

void ProgressWndController::showConverteredProgress(float p)
{
    window();
    // Any comparison with NaN is false, so NaN falls to 0.001 together with values that are too
    // small; 1.7 is cut to 1.
    const float q = (p >= 0.001f) ? std::min(p, 1.0f) : 0.001f;
    if (pIndProgressShow_)
        pIndProgressShow_->setValue(int(std::lround(double(q) * kBarSteps)));
    // The percentage is truncated, then clamped: 0.456 shows 45%, 0.001 gives 0 and shows 1%, and
    // 1.0 shows 98% although the bar itself is full.
    const int percent = std::clamp(int(100 * q), 1, 98);
    if (lblProgressShow_)
        lblProgressShow_->setText(QStringLiteral("%1%").arg(percent));
}

void ProgressWndController::cancelExport(QObject*)
{
    // The clock stops first, so no tick updates a window that is already closed; the modal loop
    // ends last.
    stopClock();
    close();
    ModalSession::stopModal();
}

int ProgressWndController::finishExportDo()
{
    window();
    // -1 means either that the layout has no such list or that nothing is selected in it.
    return popFinishConverterDo_ ? popFinishConverterDo_->currentIndex() : -1;
}

void ProgressWndController::showExportState(const QString& state)
{
    window();
    if (lblComverterState_)
        lblComverterState_->setText(state);
}

QProgressBar* ProgressWndController::progressBar()
{
    window();
    return pIndProgressShow_;
}

QLabel* ProgressWndController::progressLabel()
{
    window();
    return lblProgressShow_;
}

QLabel* ProgressWndController::usedTimeLabel()
{
    window();
    return lblShowUsedTime_;
}

QPushButton* ProgressWndController::cancelButton()
{
    window();
    return btnCancel_;
}

double ProgressWndController::progressValue()
{
    window();
    return pIndProgressShow_ ? double(pIndProgressShow_->value()) / kBarSteps : 0;
}
