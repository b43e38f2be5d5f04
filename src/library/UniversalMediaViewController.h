#pragma once
// The media panel on the left of the main window: four tabs under a strip of four headers
// (0 the media browser, 1 recorded audio, 2 recorded video, 3 the project browser) and the
// project store, which it owns and hands to the project browser as its data source and
// delegate. The tabs' content controllers are its children.
#include "appkit/ViewController.h"
#include "library/ProjectInfoSetViewController.h"
#include "library/ProjectStore.h"
#include "library/record/RecordMediaViewController.h"
#include "wendle/WendleViewController.h"

#include <QLabel>
#include <QPointer>
#include <array>

class QAbstractButton;
class TopItemBackView;

class UniversalMediaViewController : public ViewController {
    Q_OBJECT
public:
    enum MediaBrowserType : int { MediaBrowser = 0, RecordAudio = 1, RecordVideo = 2, Projects = 3 };

    explicit UniversalMediaViewController(QObject* parent = nullptr);
    ~UniversalMediaViewController() override;

    ProjectStore& projectStore() { return m_store; }
    ProjectInfoSetViewController* vCtrlProjectInfoBrowserController() { return m_vCtrlProjectInfoBrowserController; }
    WendleViewController* vCtrlMediaBrowserController() { return m_vCtrlMediaBrowserController; }
    RecordMediaViewController* vCtrlRecordAudioBrowserController() { return m_vCtrlRecordAudioBrowserController; }
    RecordMediaViewController* vCtrlRecordVideoBrowserController() { return m_vCtrlRecordVideoBrowserController; }
    // The content view of a tab (0..3); null for other values.
    View* contentViewOfTab(int tab);

    int enumMediaBrowserType() const { return m_enumMediaBrowserType; }
    // 0..3 act as a click on that tab's header; other values are ignored.
    void switchToMediaBrowserType(int type);
    // The header buttons.
    void mediaChoose() { switchToMediaBrowserType(MediaBrowser); }
    void audioChoose() { switchToMediaBrowserType(RecordAudio); }
    void videoChoose() { switchToMediaBrowserType(RecordVideo); }
    void projectChoose() { switchToMediaBrowserType(Projects); }

    // Start, in this order: the media browser's first folder, the two recording folders (each
    // listed in its tab), then the store folder.
    void initialyExpandMainItem(unsigned main, unsigned sub, double zoomRatio);
    void updateRecordAudioDirectory(const QString& path);
    void updateRecordVideoDirecotry(const QString& path);
    void updateProjectInfoDirecotry(const QString& folder);
    QString strRecordAudioDirectory() const { return m_strRecordAudioDirectory; }
    QString strRecordVideoDirectory() const { return m_strRecordVideoDirectory; }
    // Files a finished recording into its folder and lists the folder again in its tab; false
    // when it could be neither linked nor copied.
    bool loadReocrdAudio(const QString& recording);
    bool loadReocrdVideo(const QString& recording);

    void startDisplaying();
    void endDisplaying();

    // A header's look: its plate, its picture and its label colour.
    TopItemBackView* headerBack(int tab);
    QAbstractButton* headerButton(int tab);
    QLabel* headerLabel(int tab);
    static QColor chosenLabelColor();
    static QColor plainLabelColor();
    // The header picture names, chosen and not.
    static QString headerImageName(int tab, bool chosen);

protected:
    void awakeFromNib() override;

private:
    void chooseHeader(int tab, bool chosen);

    ProjectStore m_store;
    QString m_strRecordAudioDirectory;
    QString m_strRecordVideoDirectory;
    int m_enumMediaBrowserType = Projects;
    // The tabs' content controllers, children of this controller.
    WendleViewController* m_vCtrlMediaBrowserController;
    RecordMediaViewController* m_vCtrlRecordAudioBrowserController;
    RecordMediaViewController* m_vCtrlRecordVideoBrowserController;
    ProjectInfoSetViewController* m_vCtrlProjectInfoBrowserController;
    QPointer<View> m_vBackView;
    std::array<QPointer<TopItemBackView>, 4> m_headerBacks;
    std::array<QPointer<QAbstractButton>, 4> m_headerButtons;
    std::array<QPointer<QLabel>, 4> m_headerLabels;
};
