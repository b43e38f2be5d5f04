#include "app/ImportProgressWndController.h"

#include "appkit/ModalSession.h"

#include <QProgressBar>
#include <algorithm>
#include <cmath>

namespace {
constexpr int kBarSteps = 1000;
}

ImportProgressWndController::ImportProgressWndController(QObject* parent)
    : WindowController(QStringLiteral("ImportProgressWnd"), parent)
{
}

ImportProgressWndController::~ImportProgressWndController() = default;

void ImportProgressWndController::windowDidLoad()
{
    pIndImportProgress_ = outlet<QProgressBar>(QStringLiteral("pIndImportProgress_"));
    if (pIndImportProgress_) {
        pIndImportProgress_->setRange(0, kBarSteps);
        pIndImportProgress_->setTextVisible(false);
    }
    // A grey of 0.3; a style sheet, since the application's theme is one too.
    QWidget* w = window();
    w->setAttribute(Qt::WA_StyledBackground);
    w->setStyleSheet(QStringLiteral("#ImportProgressWnd { background-color: rgb(77, 77, 77); }"));
}

QProgressBar* ImportProgressWndController::progressBar()
{
    window();
    return pIndImportProgress_;
}

void ImportProgressWndController::setBarValue(double fraction)
{
    m_value = std::clamp(fraction, 0.0, 1.0);
    if (QProgressBar* bar = progressBar())
        bar->setValue(int(std::lround(m_value * kBarSteps)));
}

void ImportProgressWndController::startProgress(int count)
{
    isStartProgress_ = true;
    setBarValue(0.005);
    addedNum_ = 0;
    allNum_ = count;
}

void ImportProgressWndController::finishOneItemAdd()
{
    ++addedNum_;
    // A count of 0 (or a call before any start) has no fraction to show.
    if (allNum_ > 0)
        setBarValue(double(addedNum_) / double(allNum_));
}

void ImportProgressWndController::endProgress()
{
    if (!isStartProgress_)
        return;
    isStartProgress_ = false;
    if (!isWindowLoaded())
        return;
    QWidget* sheet = window();
    ModalSession::endSheet(sheet); // nothing when it was not shown as a sheet
    sheet->hide();
}
