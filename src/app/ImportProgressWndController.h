#pragma once
// The sheet over the main window while photos and clips are added (layout
// "ImportProgressWnd"): a determinate bar that starts at 0.005 and moves to done / count after
// each file. No timer: the import drives it. While it is started the main window does not save.
// Main thread only: the import's workers hand their per-file step to the main thread.
#include "appkit/WindowController.h"

#include <QPointer>

class QProgressBar;

class ImportProgressWndController : public WindowController {
    Q_OBJECT
public:
    explicit ImportProgressWndController(QObject* parent = nullptr);
    ~ImportProgressWndController() override;

    // count files to add (0 or more): started, the bar at 0.005.
    void startProgress(int count);
    // One file done. Without a positive count (or past it) the bar stays where it is.
    void finishOneItemAdd();
    // Closes the sheet when it was started; otherwise nothing.
    void endProgress();
    bool isStartProgress() const { return isStartProgress_; }

    // The bar's fraction, 0 to 1.
    double doubleValue() const { return m_value; }
    QProgressBar* progressBar();

protected:
    void windowDidLoad() override;

private:
    void setBarValue(double fraction);

    QPointer<QProgressBar> pIndImportProgress_;
    bool isStartProgress_ = false;
    int allNum_ = -1;
    int addedNum_ = 0;
    double m_value = 0;
};
