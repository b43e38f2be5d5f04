#pragma once
// The preferences window (layout "PreferencesWnd"): whether the photos of slideshow segments
// are cut to fill the picture, stored as the user default "AutoCropPhotoKey", and the data
// folder with a button that reveals it. The choice is read only when the window closes; a
// changed choice sets g_AutoCrop, is logged, told to the delegate and stored.
// Main thread only. The controller lives for the process; its window loads on first use.
#include "appkit/WindowController.h"

#include <QPointer>
#include <QVariant>

class QLabel;
class QPushButton;
class QRadioButton;

class PreferenceWndDelegate {
public:
    virtual ~PreferenceWndDelegate() = default;
    // keepSourceRate: true when the photos keep their own proportion (g_AutoCrop false).
    virtual void reflushPhotoKeepSourceRate(bool keepSourceRate) { (void)keepSourceRate; }
};

inline const QString kAutoCropPhotoKey = QStringLiteral("AutoCropPhotoKey");

class PreferenceWndController : public WindowController {
    Q_OBJECT
public:
    explicit PreferenceWndController(QObject* parent = nullptr);
    ~PreferenceWndController() override;

    // The stored value of key in the user's settings, or defaultValue when none is stored.
    static QVariant preferenceValueForKey(const QString& key, const QVariant& defaultValue);
    // Stores value under key; the settings write it out in their own time.
    static void setPreferenceValue(const QVariant& value, const QString& key);

    // Not owned; it outlives the controller (the application delegate).
    PreferenceWndDelegate* delegate() const { return delegate_; }
    void setDelegate(PreferenceWndDelegate* delegate) { delegate_ = delegate; }

    // Before each opening: shows g_AutoCrop's row without touching the controller's copy.
    void initAutoCropMode();
    // initAutoCropMode, then the window runs modally until it closes.
    void runPreferences();

    // The closing rule; always lets the window close.
    bool windowShouldClose() override;

    void reflushPhotoKeepSourceRate(bool keepSourceRate);
    // Reveals the folder shown in the window in the file manager.
    void showSavePath();

    // The rows' titles.
    static QString sourceproportion();
    static QString cropproportion();

    // The selected row: 0 keeps the source proportion, 1 crops; -1 before the window loads.
    int selectedRow() const;
    void selectRow(int row);
    bool isKeepSourceRate() const { return isKeepSourceRate_; }
    QLabel* pathLabel();
    QPushButton* openPathButton();

protected:
    void windowDidLoad() override;

private:
    QPointer<QRadioButton> mtImageProportion0_;
    QPointer<QRadioButton> mtImageProportion1_;
    QPointer<QPushButton> btnOpenSavePath_;
    QPointer<QLabel> lblShowPath_;
    bool isKeepSourceRate_ = false;
    PreferenceWndDelegate* delegate_ = nullptr;
};
