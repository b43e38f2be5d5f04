#include "library/UniversalMediaViewController.h"

#include "library/LibraryArtwork.h"
#include "library/LibraryViews.h"
#include "library/TopItemBackView.h"

#include <QAbstractButton>
#include <QPixmap>

namespace {

const char* const kHeaderKinds[] = {"Media", "Audio", "Video", "Project"};
const char* const kBackNames[] = {"topMediaBack_", "topAudioBack_", "topVideoBack_", "topProjectBack_"};
const char* const kButtonNames[] = {"btnMedias_", "btnAudios_", "btnVideos_", "btnProjects_"};
const char* const kLabelNames[] = {"lblMedias_", "lblAudio_", "lblVideos_", "lblProjects_"};

bool isTab(int tab)
{
    return tab >= 0 && tab <= 3;
}

} // namespace

UniversalMediaViewController::UniversalMediaViewController(QObject* parent)
    : ViewController(QStringLiteral("UniversalMediaViewController"), parent),
      m_vCtrlProjectInfoBrowserController(new ProjectInfoSetViewController(this))
{
    registerLibraryViews();
    for (auto& placeholder : m_placeholderViews)
        placeholder = new View;
}

UniversalMediaViewController::~UniversalMediaViewController()
{
    m_store.setBrowser(nullptr);
    for (auto& placeholder : m_placeholderViews)
        if (placeholder && !placeholder->parentWidget())
            delete placeholder.data();
}

View* UniversalMediaViewController::contentViewOfTab(int tab)
{
    if (tab == Projects)
        return m_vCtrlProjectInfoBrowserController->view();
    return isTab(tab) ? m_placeholderViews[size_t(tab)].data() : nullptr;
}

void UniversalMediaViewController::awakeFromNib()
{
    m_vBackView = outlet<View>(QStringLiteral("vBackView"));
    for (int tab = 0; tab < 4; ++tab) {
        m_headerBacks[size_t(tab)] = outlet<TopItemBackView>(QLatin1String(kBackNames[tab]));
        m_headerButtons[size_t(tab)] = outlet<QAbstractButton>(QLatin1String(kButtonNames[tab]));
        m_headerLabels[size_t(tab)] = outlet<QLabel>(QLatin1String(kLabelNames[tab]));
        if (QAbstractButton* button = m_headerButtons[size_t(tab)])
            connect(button, &QAbstractButton::clicked, this, [this, tab] { switchToMediaBrowserType(tab); });
        chooseHeader(tab, false);
    }
    View* back = m_vBackView ? m_vBackView.data() : view();
    for (int tab = 0; tab < 4; ++tab) {
        View* content = contentViewOfTab(tab);
        content->setFrame(back->bounds());
        content->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
        back->addSubview(content);
        content->hide();
    }
    ProjectInfoSetViewController* browser = m_vCtrlProjectInfoBrowserController;
    browser->setOProjectInfoDataSource(&m_store);
    browser->setOProjectInfoDeleagte(&m_store);
    m_store.setBrowser(browser);
    switchToMediaBrowserType(MediaBrowser);
}

void UniversalMediaViewController::switchToMediaBrowserType(int type)
{
    if (!isTab(type))
        return;
    view();
    if (m_headerBacks[size_t(type)] && m_headerBacks[size_t(type)]->isChoose_())
        return;
    for (int tab = 0; tab < 4; ++tab)
        chooseHeader(tab, false);
    chooseHeader(type, true);
    if (View* current = contentViewOfTab(m_enumMediaBrowserType))
        current->hide();
    m_enumMediaBrowserType = type;
    contentViewOfTab(type)->show();
    if (type == Projects)
        m_vCtrlProjectInfoBrowserController->reloadProjectInfosWithAnimation(false);
}

void UniversalMediaViewController::chooseHeader(int tab, bool chosen)
{
    if (TopItemBackView* back = m_headerBacks[size_t(tab)])
        back->setIsChoose_(chosen);
    if (QAbstractButton* button = m_headerButtons[size_t(tab)]) {
        const QString name = headerImageName(tab, chosen);
        button->setIcon(QPixmap::fromImage(LibraryArtwork::imageNamed(name)));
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
    view();
    m_store.updateProjectInfoDirecotry(folder);
}

bool UniversalMediaViewController::loadReocrdAudio(const QString& recording)
{
    return ProjectStore::loadReocrdAudio(recording, m_strRecordAudioDirectory);
}

bool UniversalMediaViewController::loadReocrdVideo(const QString& recording)
{
    return ProjectStore::loadReocrdVideo(recording, m_strRecordVideoDirectory);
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
