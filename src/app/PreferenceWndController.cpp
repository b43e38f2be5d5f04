/*
 * Runs the preferences window, whose two radio rows choose between keeping an imported image's
 * proportion (row 0) and cropping it automatically (row 1). The rows are filled from g_AutoCrop
 * when the window loads and matched to it again before each modal run. Nothing is applied while
 * the user clicks: windowShouldClose compares the chosen row with isKeepSourceRate_ and, on a
 * difference, updates the global, tells the delegate and stores the preference. The window also
 * shows a path and can reveal it in the file manager.
 */
#include "app/PreferenceWndController.h"

#include "app/AppLog.h"
#include "appkit/ModalSession.h"
#include "export/windows/ExportArtwork.h"
#include "export/windows/WndTitleBackView.h"
#include "foundation/UserDefaults.h"
#include "foundation/Workspace.h"
#include "model/Globals.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

PreferenceWndController::PreferenceWndController(QObject* parent)
    : WindowController(QStringLiteral("PreferencesWnd"), parent)
{
}

PreferenceWndController::~PreferenceWndController() = default;

QVariant PreferenceWndController::preferenceValueForKey(const QString& key, const QVariant& defaultValue)
{
    const QVariant stored = UserDefaults::standardUserDefaults().objectForKey(key);
    // Only a missing key yields the default. A stored false or 0 is still a valid QVariant and is
    // returned as it is.
    return stored.isValid() ? stored : defaultValue;
}

void PreferenceWndController::setPreferenceValue(const QVariant& value, const QString& key)
{
    UserDefaults::standardUserDefaults().setObject(value, key);
}

QString PreferenceWndController::sourceproportion()
{
    return QStringLiteral("Import Image keep source proportion");
}

QString PreferenceWndController::cropproportion()
{
    return QStringLiteral("Auto crop image to fit slideshow, keep best proportion for slideshow");
}

void PreferenceWndController::windowDidLoad()
{
    mtImageProportion0_ = outlet<QRadioButton>(QStringLiteral("mtImageProportion_0"));
    mtImageProportion1_ = outlet<QRadioButton>(QStringLiteral("mtImageProportion_1"));
    btnOpenSavePath_ = outlet<QPushButton>(QStringLiteral("btnOpenSavePath_"));
    lblShowPath_ = outlet<QLabel>(QStringLiteral("lblShowPath_"));

    // The strip lies behind the whole window here, not only behind the title band.
    if (View* content = contentView()) {
        if (WndTitleBackView* strip = WndTitleBackView::installInView(content, window()->windowTitle())) {
            strip->setFrame(content->bounds());
            strip->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
        }
    }

    const QFont rowFont = ExportArtwork::fontOfSize(13, false, QStringLiteral("Lucida Grande"));
    const QString titles[] = {sourceproportion(), cropproportion()};
    QRadioButton* rows[] = {mtImageProportion0_, mtImageProportion1_};
    for (int i = 0; i < 2; ++i) {
        // A row missing from the window's layout is skipped, and the other one is still set up.
        if (!rows[i])
            continue;
        rows[i]->setText(titles[i]);
        rows[i]->setFont(rowFont);
        rows[i]->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    }
    if (btnOpenSavePath_)
        connect(btnOpenSavePath_, &QPushButton::clicked, this, &PreferenceWndController::showSavePath);

    // The flag is the opposite of g_AutoCrop and serves as the reference for windowShouldClose.
    // With auto crop on it is false and row 1 is selected.
    isKeepSourceRate_ = !g_AutoCrop.load();
    selectRow(g_AutoCrop.load() ? 1 : 0);
    if (lblShowPath_)
        lblShowPath_->setText(g_StrBundleIDPath());
}

int PreferenceWndController::selectedRow() const
{
    if (mtImageProportion0_ && mtImageProportion0_->isChecked())
        return 0;
    if (mtImageProportion1_ && mtImageProportion1_->isChecked())
        return 1;
    // Reached when neither button exists or is checked, so callers must expect a value that is no
    // row.
    return -1;
}

void PreferenceWndController::selectRow(int row)
{
    QRadioButton* button = row == 0 ? mtImageProportion0_.data() : row == 1 ? mtImageProportion1_.data() : nullptr;
    if (button)
        button->setChecked(true);
}

void PreferenceWndController::initAutoCropMode()
{
    // Called for its effect: the outlets are set in windowDidLoad, so the window has to be loaded
    // before the rows are read.
    window();
    const int row = g_AutoCrop.load() ? 1 : 0;
    if (selectedRow() != row)
        selectRow(row);
}

void PreferenceWndController::runPreferences()
{
    QWidget* w = window();
    initAutoCropMode();
    ModalSession::runModalForWindow(w);
}

bool PreferenceWndController::windowShouldClose()
{
    // Only our own modal run: another window's loop may be the innermost one.
    if (ModalSession::isRunning() && ModalSession::modalWindow() == window())
        ModalSession::stopModal();
    const bool keep = selectedRow() == 0;
    // An unchanged choice ends here, so the delegate is not asked to redo the photos for nothing.
    if (keep == isKeepSourceRate_)
        return true;
    // Example: auto crop was on, so the flag was false, and the user picks row 0. The flag becomes
    // true, g_AutoCrop false, the delegate receives true and false is stored.
    isKeepSourceRate_ = keep;
    g_AutoCrop = selectedRow() == 1;
    qCInfo(lcApp, "%d", int(g_AutoCrop.load()));
    reflushPhotoKeepSourceRate(isKeepSourceRate_);
    setPreferenceValue(g_AutoCrop.load(), kAutoCropPhotoKey);
    return true;
}

void PreferenceWndController::reflushPhotoKeepSourceRate(bool keepSourceRate)
{
    if (delegate_)
        delegate_->reflushPhotoKeepSourceRate(keepSourceRate);
}

QLabel* PreferenceWndController::pathLabel()
{
    // Loads the window first, as the label pointer is empty until then; it can still be null if
    // the layout has no such label.
    window();
    return lblShowPath_;
}

QPushButton* PreferenceWndController::openPathButton()
{
    window();
    return btnOpenSavePath_;
}

void PreferenceWndController::showSavePath()
{
    // Takes the path from the label's text, so what is revealed is exactly what the user sees
    // there.
    if (lblShowPath_)
        Workspace::revealFile(lblShowPath_->text());
}
