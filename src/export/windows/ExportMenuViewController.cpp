/*
 * Builds the rows of the export menu and passes the user's choice on. awakeFromNib makes one
 * SingleExportItemView per title, stacks them in the container and sets this controller as their
 * delegate. closeExportMenu and the Export methods then hand each call on to the controller's own
 * delegate under the same name.
 */
#include "export/windows/ExportMenuViewController.h"

#include "export/windows/ExportArtwork.h"
#include "export/windows/ExportWindowViews.h"
#include "export/windows/SingleExportItemView.h"

namespace {
constexpr double kRowWidth = 180;
constexpr double kRowHeight = 40;
constexpr double kFirstRowY = 2;
} // namespace

ExportMenuViewController::ExportMenuViewController(QObject* parent)
    : ViewController(QStringLiteral("ExportMenuViewController"), parent)
{
    registerExportWindowViews();
}

ExportMenuViewController::~ExportMenuViewController() = default;

QStringList ExportMenuViewController::titleArray()
{
    // Paired by position with imageNameArray: index 1 is Facebook in both. A row added or moved
    // here needs the same change there, since awakeFromNib indexes both lists with one counter.
    return {QStringLiteral("YouTube..."), QStringLiteral("Facebook..."), QStringLiteral("Movie..."),
            QStringLiteral("iTunes..."), QStringLiteral("DVD...")};
}

QStringList ExportMenuViewController::imageNameArray()
{
    return {QStringLiteral("Youtube.png"), QStringLiteral("Facebook.png"), QStringLiteral("Local.png"),
            QStringLiteral("iTunes.png"), QStringLiteral("DVD.png")};
}

View* ExportMenuViewController::containerView()
{
    view();
    return m_containerView;
}

QList<SingleExportItemView*> ExportMenuViewController::itemViews()
{
    // awakeFromNib fills m_items, so the view is asked for first.
    view();
    QList<SingleExportItemView*> items;
    for (const auto& item : m_items)
        if (item)
            items.append(item);
    return items;
}

void ExportMenuViewController::awakeFromNib()
{
    View* root = view();
    m_containerView = outlet<View>(QStringLiteral("containerView"));
    if (!m_containerView)
        m_containerView = root;
    const QStringList titles = titleArray();
    const QStringList images = imageNameArray();
    for (int i = 0; i < titles.size(); ++i) {
        // Rows lie edge to edge: the first starts at y 2, the fifth at 2 + 40 * 4 = 162 and ends
        // at 202.
        auto* item = new SingleExportItemView(makeRect(0, kFirstRowY + kRowHeight * i, kRowWidth, kRowHeight));
        item->setObjectName(QStringLiteral("exportItem%1").arg(i));
        item->setTitle(titles[i]);
        item->setImage(ExportArtwork::imageNamed(images[i], 56));
        item->setDelegate(this);
        m_containerView->addSubview(item);
        m_items.append(item);
    }
    // The pop-over sizes its panel from the content's hint.
    root->setFixedSize(root->size());
}

void ExportMenuViewController::closeExportMenu()
{
    // Without a delegate the call is dropped; the same holds for the five Export methods below.
    if (m_delegate)
        m_delegate->closeExportMenu();
}

void ExportMenuViewController::ExportBurnDVD()
{
    if (m_delegate)
        m_delegate->ExportBurnDVD();
}

void ExportMenuViewController::ExportiTunes()
{
    if (m_delegate)
        m_delegate->ExportiTunes();
}

void ExportMenuViewController::ExportMovie()
{
    if (m_delegate)
        m_delegate->ExportMovie();
}

void ExportMenuViewController::ExportFacebook()
{
    if (m_delegate)
        m_delegate->ExportFacebook();
}

void ExportMenuViewController::ExportYouTube()
{
    if (m_delegate)
        m_delegate->ExportYouTube();
}
