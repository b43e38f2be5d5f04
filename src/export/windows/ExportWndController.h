#pragma once
// The export settings window ("ExportWnd"), run modally for one of five kinds: 0 DVD,
// 1 iTunes, 2 Movie, 3 Facebook, 4 YouTube. Movie kinds collect the name, folder, frame
// rate and bit rate; a DVD the menu, aspect, TV standard, output (burn, folder or image),
// name, folder and burner, whose readiness it shows. Share closes the window and tells the
// delegate to start; the delegate then reads the settings back through the getters.
#include "appkit/WindowController.h"
#include "export/windows/SingleMenuView.h"
#include "halvern/DVDBurnNotification.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class DVDBurn;
class DVDMenu;
class HalvernResource;
class MainWndServices;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class WndTitleBackView;

class ExportWndController : public WindowController, public DVDBurnNotificationDelegate, public SingleMenuViewDelegate {
    Q_OBJECT
public:
    enum ExportKind { KindDVD = 0, KindiTunes = 1, KindMovie = 2, KindFacebook = 3, KindYouTube = 4 };
    // Output choices of the DVD: index 1 is a separator.
    enum DVDOutput { OutputBurn = 0, OutputFolder = 2, OutputImage = 3 };

    // Window heights: a movie kind, a DVD with its menu strip and one without.
    static constexpr double kMovieHeight = 468;
    static constexpr double kDVDMenuHeight = 560;
    static constexpr double kDVDNoMenuHeight = 460;
    // The bar with Cancel and Share, and the title strip's band.
    static constexpr double kBottomBarHeight = 56;
    static constexpr double kTitleHeight = 24;

    explicit ExportWndController(QObject* parent = nullptr);
    ~ExportWndController() override;

    MainWndServices* delegate() const { return m_delegate; }
    void setDelegate(MainWndServices* delegate) { m_delegate = delegate; }

    // Prepares the window for a kind before it runs modally.
    void shareVideoFormat(int kind);

    // The settings the main window reads when the export starts.
    int shareType_() const { return m_shareType; }
    float frameRate_();
    float bitRate_();
    // Where the timeline is rendered; whatever is already at that path is removed.
    QString getVideoPath();
    QString exportVideoPath() const { return m_exportVideoPath; }
    void setExportVideoPath(const QString& path) { m_exportVideoPath = path; }
    bool exportDVDHaveMenu_();
    std::shared_ptr<DVDMenu> chooseDVDMenu_() const { return m_chooseDVDMenu; }
    int dvdZoomType_();
    int tvStandardType_();
    int saveDVDType_();
    // Empty for a burn; else a free DVD folder or disc-image path.
    QString saveDVDPath_();
    DVDBurn* dVDBurn_() const { return m_dVDBurn.get(); }
    QString dvdName_();

    bool canBurn() const { return m_canBurn; }
    int64_t totalUsedSpace_() const { return m_totalUsedSpace; }
    // The folders shown for the movie and for the DVD output.
    QString moviePath();
    QString dvdPath();

    // Passed to the delegate (getVideoLength answers 0 without one).
    void startConverting();
    float getVideoLength();

    // Sent by the menu thumbnails.
    void chooseMenuItem(const std::shared_ptr<DVDMenu>& menu) override;
    // Sent by the burner notification.
    void deviceStatusDidChanged() override;
    void devicesDidChanged() override;

    void initDVDDeviceName();
    void selectDVDDeviceWithIndex(int index);
    void updateDVDBurnStatus();
    void setStatusString(const QString& status);
    QColor statusColor() const { return m_statusColor; }
    void loadMenuView();
    void flushDVDMenuShow();
    void flushResolution();
    QList<SingleMenuView*> menuViews();

    // Actions.
    void share(QObject* sender = nullptr);
    void cancel(QObject* sender = nullptr);
    void chooseVideoFormat(QObject* sender = nullptr);
    void openPath(QObject* sender = nullptr);
    void openDVDOutputDir(QObject* sender = nullptr);
    void changePath(QObject* sender = nullptr);
    void changeDVDOuputDir(QObject* sender = nullptr);
    void burnTypeChanged(QObject* sender = nullptr);
    void dvdDeviceChanged(QObject* sender = nullptr);
    void chooseHaveDVDMenu(QObject* sender = nullptr);
    void dvdMenuModeChanged(QObject* sender = nullptr);

    WndTitleBackView* titleStrip() const;

    // The names given when a name is left empty where it cannot be seen or is optional.
    static QString defaultMovieName();
    static QString defaultDVDName();
    // The alert's title when a name cannot stand as a file name, else empty.
    static QString fileNameProblem(const QString& name);

protected:
    void windowDidLoad() override;

private:
    void setCanBurn(bool canBurn);
    void setWindowHeight(double height, bool keepTop);
    bool checkFileName(const QString& name);
    static int selectedColumn(QRadioButton* first, QRadioButton* second);
    static float leadingNumber(const QString& title);

    MainWndServices* m_delegate = nullptr;

    // From the layout.
    QPointer<QLabel> lblResolution_;
    QPointer<QLineEdit> edtVideoName_;
    QPointer<QLabel> lblSavePath_;
    QPointer<QLabel> lblExportType_;
    QPointer<QLabel> lblExportInfo_;
    QPointer<QLabel> imgExportType_;
    QPointer<QComboBox> popVideoFormat_;
    QPointer<QComboBox> popFrameRate_;
    QPointer<QComboBox> popBitRate_;
    QPointer<QPushButton> btnShare_;
    QPointer<QPushButton> btnCancel_;
    QPointer<View> backView_;
    QPointer<View> exportVideoView_;
    QPointer<View> exportDVDView_;
    QPointer<QComboBox> popBurnType_;
    QPointer<QComboBox> popDeviceName_;
    QPointer<QLineEdit> edtDVDName_;
    QPointer<QLabel> lblSaveDVDPath_;
    QPointer<QCheckBox> btnAddMenu_;
    QPointer<View> burnBackView_;
    QPointer<View> burnDVDView_;
    QPointer<View> burnISOView_;
    QPointer<QLabel> lblBurnStart_;
    QPointer<View> menuBackView_;
    QPointer<QRadioButton> matZoomSize0_;
    QPointer<QRadioButton> matZoomSize1_;
    QPointer<QRadioButton> matTVStandard0_;
    QPointer<QRadioButton> matTVStandard1_;
    QPointer<View> menuShowBackView_;
    QPointer<View> dvdChooseBackView_;
    QPointer<WndTitleBackView> itemTitleBack_;

    HalvernResource* dvdLibSource_ = nullptr;
    std::shared_ptr<DVDMenu> m_chooseDVDMenu;
    std::unique_ptr<DVDBurn> m_dVDBurn;
    std::unique_ptr<DVDBurnNotification> m_burnNotification;
    bool m_canBurn = false;
    int64_t m_totalUsedSpace = 0;
    int m_shareType = KindMovie;
    QString m_exportVideoPath;
    QString m_moviePath;
    QString m_dvdPath;
    QColor m_statusColor;
};
