/*
 * Runs the tabbed media panel and links its project browser to the project store. Loading the view
 * fills the header fields, stacks the four content views in one area and connects store and
 * browser; methods that depend on this therefore ask for the view first. Header clicks and calls
 * from code share one switching path, which keeps one header chosen and one content view shown.
 * Finished recordings pass through the store's filing functions, and the matching tab is then
 * listed again.
 */
#include "library/UniversalMediaViewController.h"

#include "library/LibraryArtwork.h"
#include "library/LibraryViews.h"
#include "library/TopItemBackView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPixmap>

namespace {

// These four tables are indexed by tab number, in the order of MediaBrowserType. The outlet names
// are written out because they follow no single pattern, such as "lblAudio_" beside "lblVideos_".
const char* const kHeaderKinds[] = {"Media", "Audio", "Video", "Project"};
const char* const kBackNames[] = {"topMediaBack_", "topAudioBack_", "topVideoBack_", "topProjectBack_"};
const char* const kButtonNames[] = {"btnMedias_", "btnAudios_", "btnVideos_", "btnProjects_"};
const char* const kLabelNames[] = {"lblMedias_", "lblAudio_", "lblVideos_", "lblProjects_"};

// Must pass before a tab number is cast to size_t, where -1 would become a huge index.
bool isTab(int tab)
{
    return tab >= 0 && tab <= 3;
}

} // namespace

UniversalMediaViewController::UniversalMediaViewController(QObject* parent)
    : ViewController(QStringLiteral("UniversalMediaViewController"), parent),
      m_vCtrlMediaBrowserController(new WendleViewController(this)),
      m_vCtrlRecordAudioBrowserController(new RecordMediaViewController({}, this)),
      m_vCtrlRecordVideoBrowserController(new RecordMediaViewController({}, this)),
      m_vCtrlProjectInfoBrowserController(new ProjectInfoSetViewController(this))
{
    registerLibraryViews();
}

UniversalMediaViewController::~UniversalMediaViewController()
{
    // The browser is a child object, deleted by the QObject base only after the member m_store is
    // gone. Clearing the pointer first means the store is torn down with no browser to call.
    m_store.setBrowser(nullptr);
}

View* UniversalMediaViewController::contentViewOfTab(int tab)
{
    switch (tab) {
    case MediaBrowser:
        return m_vCtrlMediaBrowserController->view();
    case RecordAudio:
        return m_vCtrlRecordAudioBrowserController->view();
    case RecordVideo:
        return m_vCtrlRecordVideoBrowserController->view();
    case Projects:
        return m_vCtrlProjectInfoBrowserController->view();
    default:
        return nullptr;
    }
}

void UniversalMediaViewController::awakeFromNib()
{
    m_vBackView = outlet<View>(QStringLiteral("vBackView"));
    for (int tab = 0; tab < 4; ++tab) {
        m_headerBacks[size_t(tab)] = outlet<TopItemBackView>(QLatin1String(kBackNames[tab]));
        m_headerButtons[size_t(tab)] = outlet<QAbstractButton>(QLatin1String(kButtonNames[tab]));
        m_headerLabels[size_t(tab)] = outlet<QLabel>(QLatin1String(kLabelNames[tab]));
        // The tab number is captured by value, so each button keeps its own; a reference would
        // outlive the loop variable.
        if (QAbstractButton* button = m_headerButtons[size_t(tab)])
            connect(button, &QAbstractButton::clicked, this, [this, tab] { switchToMediaBrowserType(tab); });
        chooseHeader(tab, false);
    }
    // Without the outlet the contents go straight into the controller's own view.
    View* back = m_vBackView ? m_vBackView.data() : view();
    for (int tab = 0; tab < 4; ++tab) {
        View* content = contentViewOfTab(tab);
        // All four contents fill the same area and start hidden, so a switch only has to hide one
        // and show another.
        content->setFrame(back->bounds());
        content->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
        back->addSubview(content);
        content->hide();
    }
    const QColor background = QColor::fromRgbF(0.16f, 0.16f, 0.16f, 1);
    QFont titles = QApplication::font("QMessageBox");
    titles.setPointSize(12);
    m_vCtrlRecordAudioBrowserController->setRecordBackColor(background, Qt::white, titles);
    m_vCtrlRecordVideoBrowserController->setRecordBackColor(background, Qt::white, titles);
    ProjectInfoSetViewController* browser = m_vCtrlProjectInfoBrowserController;
    browser->setOProjectInfoDataSource(&m_store);
    browser->setOProjectInfoDeleagte(&m_store);
    // Connected before the first switch and before any store folder is set, so the first listing
    // already has its browser.
    m_store.setBrowser(browser);
    // The current type starts as Projects, so this call hides that already hidden view and shows
    // the media browser.
    switchToMediaBrowserType(MediaBrowser);
}

void UniversalMediaViewController::switchToMediaBrowserType(int type)
{
    if (!isTab(type))
        return;
    view();
    // Tests the header's plate and not m_enumMediaBrowserType, which names Projects before any tab
    // has been shown. If the plate is missing, a repeated choice just runs the switch again.
    if (m_headerBacks[size_t(type)] && m_headerBacks[size_t(type)]->isChoose_())
        return;
    for (int tab = 0; tab < 4; ++tab)
        chooseHeader(tab, false);
    chooseHeader(type, true);
    // m_enumMediaBrowserType still names the old tab here, so the hide must come before the
    // assignment. Going from 0 to 3 hides view 0, stores 3, shows view 3 and reloads the project
    // list.
    if (View* current = contentViewOfTab(m_enumMediaBrowserType))
        current->hide();
    m_enumMediaBrowserType = type;
    contentViewOfTab(type)->show();
    if (type == Projects)
        m_vCtrlProjectInfoBrowserController->reloadProjectInfosWithAnimation(false);
}

// Sets only the parts that were found, so a missing outlet costs that part of the look and nothing
// else. The tab must be in 0..3, as it is not checked here.
void UniversalMediaViewController::chooseHeader(int tab, bool chosen)
{
    if (TopItemBackView* back = m_headerBacks[size_t(tab)])
        back->setIsChoose_(chosen);
    if (QAbstractButton* button = m_headerButtons[size_t(tab)]) {
        const QString name = headerImageName(tab, chosen);
        button->setIcon(QPixmap::fromImage(LibraryArtwork::imageNamed(name)));
        // Keeps the picture's name readable on the button, since the icon is built from pixels
        // alone.
        button->setProperty("imageName", name);
    }
    if (QLabel* label = m_headerLabels[size_t(tab)]) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, chosen ? chosenLabelColor() : plainLabelColor());
        label->setPalette(palette);
    }
}

QString UniversalMediaViewController::headerImageName(int tab, bool chosen)
{
    if (!isTab(tab))
        return {};
    // Tab 1 gives "TopAudio2.png" when chosen and "TopAudio.png" otherwise.
    return QStringLiteral("Top%1%2.png")
        .arg(QLatin1String(kHeaderKinds[tab]), chosen ? QStringLiteral("2") : QString());
}

QColor UniversalMediaViewController::chosenLabelColor()
{
    return QColor::fromRgbF(72 / 255.0, 88 / 255.0, 241 / 255.0, 1);
}

QColor UniversalMediaViewController::plainLabelColor()
{
    return QColor::fromRgbF(183 / 255.0, 183 / 255.0, 183 / 255.0, 1);
}

void UniversalMediaViewController::updateProjectInfoDirecotry(const QString& folder)
{
    // Loading the view connects the browser to the store; otherwise the store would list and open
    // projects with no browser to reload.
    view();
    m_store.updateProjectInfoDirecotry(folder);
}

void UniversalMediaViewController::initialyExpandMainItem(unsigned main, unsigned sub, double zoomRatio)
{
    m_vCtrlMediaBrowserController->initialyExpandMainItem(main, sub, zoomRatio);
}

void UniversalMediaViewController::updateRecordAudioDirectory(const QString& path)
{
    m_vCtrlRecordAudioBrowserController->setBIsVideoRecordDirecotry(false);
    // Kept because loadReocrdAudio later files recordings into this folder and lists it again.
    m_strRecordAudioDirectory = path;
    m_vCtrlRecordAudioBrowserController->updateRecordDirectoryPath(path);
}

void UniversalMediaViewController::updateRecordVideoDirecotry(const QString& path)
{
    m_vCtrlRecordVideoBrowserController->setBIsVideoRecordDirecotry(true);
    m_strRecordVideoDirectory = path;
    m_vCtrlRecordVideoBrowserController->updateRecordDirectoryPath(path);
}

bool UniversalMediaViewController::loadReocrdAudio(const QString& recording)
{
    // On failure the tab keeps its present listing.
    if (!ProjectStore::loadReocrdAudio(recording, m_strRecordAudioDirectory))
        return false;
    m_vCtrlRecordAudioBrowserController->updateRecordDirectoryPath(m_strRecordAudioDirectory);
    return true;
}

bool UniversalMediaViewController::loadReocrdVideo(const QString& recording)
{
    if (!ProjectStore::loadReocrdVideo(recording, m_strRecordVideoDirectory))
        return false;
    m_vCtrlRecordVideoBrowserController->updateRecordDirectoryPath(m_strRecordVideoDirectory);
    return true;
}

void UniversalMediaViewController::startDisplaying()
{
    view()->show();
}

void UniversalMediaViewController::endDisplaying()
{
    view()->hide();
}

TopItemBackView* UniversalMediaViewController::headerBack(int tab)
{
    view();
    // Null for a number outside 0..3 and also when the outlet was not found.
    return isTab(tab) ? m_headerBacks[size_t(tab)].data() : nullptr;
}

QAbstractButton* UniversalMediaViewController::headerButton(int tab)
{
    view();
    return isTab(tab) ? m_headerButtons[size_t(tab)].data() : nullptr;
}

QLabel* UniversalMediaViewController::headerLabel(int tab)
{
    view();
    return isTab(tab) ? m_headerLabels[size_t(tab)].data() : nullptr;
}
