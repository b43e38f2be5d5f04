/*
 * Keeps one tile controller per project header and stacks the tiles in a document view whose y
 * axis points up. A reload matches headers to existing tiles, creates and drops the rest, refills
 * them from the data source and ends in arrange, which computes the frames. Requests from the
 * tiles come in through the delegate methods, update the current tile and go on to the browser's
 * own delegate. The current tile is a plain pointer, so it is cleared before its tile is deleted.
 * The data source and delegate are not owned, and either may be null.
 */
#include "library/ProjectInfoSetViewController.h"

#include "appkit/ScrollView.h"
#include "foundation/NotificationCenter.h"
#include "library/LibraryViews.h"
#include "library/ProjectInfoView.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <algorithm>

ProjectInfoSetViewController::ProjectInfoSetViewController(QObject* parent)
    : ViewController(QStringLiteral("ProjectInfoSetViewController"), parent)
{
    // The names must be known before the layout that uses them is loaded.
    registerLibraryViews();
}

ProjectInfoSetViewController::~ProjectInfoSetViewController()
{
    // Keeps the animation, destroyed after this body with the other members, from calling back
    // into a controller that is being torn down.
    if (m_oViewsAnimation)
        m_oViewsAnimation->setDelegate(nullptr);
}

void ProjectInfoSetViewController::awakeFromNib()
{
    m_sclProjectInfoViews = outlet<ScrollView>(QStringLiteral("sclProjectInfoViews"));
    if (m_sclProjectInfoViews) {
        m_sclProjectInfoViews->setHasHorizontalScroller(false);
        m_sclProjectInfoViews->setDrawsBackground(false);
        // The observer added below depends on these notifications to lay the rows out again.
        m_sclProjectInfoViews->setPostsFrameChangedNotifications(true);
    }
    if (auto* button = outlet<QAbstractButton>(QStringLiteral("btnNewProject")))
        connect(button, &QAbstractButton::clicked, this, [this] { newProject(); });
    if (auto* button = outlet<QAbstractButton>(QStringLiteral("btnOpenProject")))
        connect(button, &QAbstractButton::clicked, this, [this] { openProject(); });
    // The rows follow the list's size.
    if (m_sclProjectInfoViews)
        NotificationCenter::defaultCenter().addObserver(this, kViewFrameDidChangeNotification,
                                                        static_cast<View*>(m_sclProjectInfoViews.data()),
                                                        [this](const Notification&) { arrange(false); });
}

ScrollView* ProjectInfoSetViewController::sclProjectInfoViews()
{
    // Called for its effect: the scroll view pointer is filled in awakeFromNib, once the layout is
    // loaded.
    view();
    return m_sclProjectInfoViews;
}

View* ProjectInfoSetViewController::vInfoDocumentView()
{
    return sclProjectInfoViews() ? m_sclProjectInfoViews->documentView() : nullptr;
}

QList<ProjectInfoViewController*> ProjectInfoSetViewController::tiles() const
{
    return m_mtAryViewControllers;
}

ProjectInfoViewController*
ProjectInfoSetViewController::projectInfoViewControllerOfItem(const ProjectInfoItem& header) const
{
    for (ProjectInfoViewController* tile : m_mtAryViewControllers)
        if (tile->isRelatedTo(header))
            return tile;
    return nullptr;
}

void ProjectInfoSetViewController::reloadProjectInfosWithAnimation(bool animated)
{
    // With no source or no list to fill, the present tiles stay as they are.
    if (!m_oProjectInfoDataSource || !vInfoDocumentView())
        return;
    View* document = vInfoDocumentView();
    const qsizetype count = m_oProjectInfoDataSource->numberOfProjectInfos();
    QList<ProjectInfoViewController*> tiles;
    for (qsizetype i = 0; i < count; ++i) {
        const ProjectInfoItemPtr header = m_oProjectInfoDataSource->projectInfoOfIndex(i);
        if (!header)
            continue;
        // Searches the old list, which is not replaced until the loop is over. A tile found there
        // is reused and so keeps its chosen and applied state.
        ProjectInfoViewController* tile = projectInfoViewControllerOfItem(*header);
        if (!tile) {
            // Makes arrange scroll to the first row once the new tile has its place.
            m_bIsFirstVisible = true;
            tile = new ProjectInfoViewController(this);
            tile->setODelegate(this);
            View* v = tile->view();
            document->addSubview(v);
            // It starts just above the visible top and slides in.
            v->setFrameOrigin(makePoint(v->frame().origin.x, document->frame().size.height));
            v->show();
        }
        tiles.append(tile);
    }
    // Tiles whose headers left the source go with them.
    for (ProjectInfoViewController* old : m_mtAryViewControllers)
        if (!tiles.contains(old)) {
            // Cleared before the tile goes, or currentProjectInfo would read a deleted object.
            if (old == m_oCurrentViewController)
                m_oCurrentViewController = nullptr;
            old->view()->removeFromSuperview();
            // Deletion waits for the event loop, so a tile whose own event led to this reload
            // still exists when control returns to it.
            old->deleteLater();
        }
    // Must come before the refill, because updateProjectInfoAtIndex checks its index against this
    // list and takes the tile from it.
    m_mtAryViewControllers = tiles;
    for (qsizetype i = 0; i < tiles.size(); ++i)
        updateProjectInfoAtIndex(i);

    ProjectInfoViewController* chosen = nullptr;
    for (ProjectInfoViewController* tile : tiles)
        if (tile->isChoosen()) {
            chosen = tile;
            break;
        }
    // With no chosen tile left, the choice falls to the first applied one. If there is none
    // either, nothing is chosen.
    if (!chosen)
        for (ProjectInfoViewController* tile : tiles)
            if (tile->isApplied()) {
                chosen = tile;
                chosen->getChoosen();
                break;
            }
    // A current tile that survived the reload is kept, even if the search found another.
    if (!m_oCurrentViewController)
        m_oCurrentViewController = chosen;
    // A single tile has no others to move among, so it is placed at once.
    arrange(animated && tiles.size() >= 2);
}

void ProjectInfoSetViewController::arrange(bool animated)
{
    ScrollView* scroll = sclProjectInfoViews();
    if (!scroll)
        return;
    View* document = scroll->documentView();
    const double W = scroll->bounds().size.width;
    const double visibleHeight = scroll->bounds().size.height;
    // The document is at least as high as the visible area, so that a short list sits at the top.
    // Three rows in a height of 400 need only 258, so H is 400 and the rows start at y 314, 228
    // and 142. Ten rows give H 860, with the first at 774.
    const double H = std::max(double(m_mtAryViewControllers.size()) * kRowHeight, visibleHeight);
    document->setFrameSize(makeSize(W, H));

    std::vector<ViewAnimation::Entry> entries;
    for (qsizetype i = 0; i < m_mtAryViewControllers.size(); ++i) {
        View* v = m_mtAryViewControllers[i]->view();
        const Rect target = makeRect(0, H - double(i + 1) * kRowHeight, W, kRowHeight);
        // The starting frames are read before a running animation is stopped, so a new slide
        // begins where the tiles are at this moment.
        if (animated)
            entries.push_back({v, v->frame(), target});
        else
            v->setFrame(target);
    }
    if (m_oViewsAnimation) {
        // Detached first: an end reported while stopping would reach animationDidEnd, which gives
        // up the pointer still in use here.
        m_oViewsAnimation->setDelegate(nullptr);
        m_oViewsAnimation->stopAnimation();
        m_oViewsAnimation.reset();
    }
    if (animated) {
        m_oViewsAnimation = std::make_unique<ViewAnimation>(std::move(entries), m_dAnimationDuration);
        m_oViewsAnimation->setDelegate(this);
        m_oViewsAnimation->startAnimation();
    }
    // Done once per batch of new tiles; other layouts, such as those after a resize, leave the
    // scroll position alone.
    if (m_bIsFirstVisible) {
        m_bIsFirstVisible = false;
        scroll->scrollRectToVisible(makeRect(0, H - kRowHeight, W, kRowHeight));
    }
}

void ProjectInfoSetViewController::animationDidEnd(ViewAnimation* animation)
{
    // An animation that has since been replaced no longer matches and is left alone.
    if (m_oViewsAnimation.get() == animation) {
        // Released after the animation has finished returning.
        m_oViewsAnimation.release()->deleteLater();
    }
}

void ProjectInfoSetViewController::updateProjectInfoAtIndex(qsizetype index)
{
    if (!m_oProjectInfoDataSource || index < 0 || index >= m_mtAryViewControllers.size())
        return;
    const ProjectInfoItemPtr header = m_oProjectInfoDataSource->projectInfoOfIndex(index);
    if (!header)
        return;
    ProjectInfoViewController* tile = m_mtAryViewControllers[index];
    tile->updateInterfaceWith(header);
    tile->updatePreviewImage(header->imgPreviewImage());
}

// Changes this one tile only. When another project opens, the caller must also take the look away
// from the previous tile.
void ProjectInfoSetViewController::makeProjectInfoApplied(const ProjectInfoItemPtr& header, bool applied)
{
    if (!header)
        return;
    if (ProjectInfoViewController* tile = projectInfoViewControllerOfItem(*header))
        applied ? tile->getApplied() : tile->loseApplied();
}

bool ProjectInfoSetViewController::isAnyProjectInfoChoosen() const
{
    // Asks the tiles themselves, because being the current tile does not by itself make a tile
    // chosen.
    return std::any_of(m_mtAryViewControllers.begin(), m_mtAryViewControllers.end(),
                       [](ProjectInfoViewController* tile) { return tile->isChoosen(); });
}

void ProjectInfoSetViewController::chooseAppliedProjection()
{
    for (ProjectInfoViewController* tile : m_mtAryViewControllers)
        if (tile->isApplied()) {
            // Set before getChoosen, so if the tile reports its choice back, chooseProjectInfoFrom
            // finds it already current and returns.
            m_oCurrentViewController = tile;
            tile->getChoosen();
            return;
        }
}

ProjectInfoItemPtr ProjectInfoSetViewController::currentProjectInfo() const
{
    return m_oCurrentViewController ? m_oCurrentViewController->oProjectInfo() : nullptr;
}

void ProjectInfoSetViewController::newProject()
{
    NotificationCenter::defaultCenter().postNotification(kNotificationNewProject, this);
}

void ProjectInfoSetViewController::openProject()
{
    // The button ignores a project that is already open. Requests from a tile go straight to
    // openPorjectInfoFrom, without this test.
    if (m_oCurrentViewController && m_oCurrentViewController->isChoosen() && !m_oCurrentViewController->isApplied())
        openPorjectInfoFrom(m_oCurrentViewController);
}

void ProjectInfoSetViewController::chooseProjectInfoFrom(ProjectInfoViewController* tile)
{
    // Without this return, picking the current tile again would take its chosen state away. The
    // new tile's own look is not set here; only the previous tile is told.
    if (tile == m_oCurrentViewController)
        return;
    if (m_oCurrentViewController)
        m_oCurrentViewController->loseChoosen();
    m_oCurrentViewController = tile;
}

void ProjectInfoSetViewController::openPorjectInfoFrom(ProjectInfoViewController* tile)
{
    // The choice comes first, so currentProjectInfo already names this project while the delegate
    // opens it.
    chooseProjectInfoFrom(tile);
    if (m_oProjectInfoDeleagte)
        m_oProjectInfoDeleagte->willOpenProjectItem(tile->oProjectInfo());
}

// Leaves at most the calling tile's delete button lit.
void ProjectInfoSetViewController::becomeDeletableFrom(ProjectInfoViewController* tile)
{
    for (ProjectInfoViewController* other : m_mtAryViewControllers)
        if (other != tile)
            other->loseDeletable();
}

void ProjectInfoSetViewController::deleteProjectInfoFrom(ProjectInfoViewController* tile)
{
    // A tile already removed but still waiting for its deletion gives -1, so a second request for
    // it does nothing.
    const qsizetype index = m_mtAryViewControllers.indexOf(tile);
    if (index < 0)
        return;
    // Counted before the removal: deleting one of two tiles lets the other slide into place, while
    // deleting the last one leaves nothing to animate.
    const bool several = m_mtAryViewControllers.size() > 1;
    if (tile == m_oCurrentViewController)
        m_oCurrentViewController = nullptr;
    for (ProjectInfoViewController* other : m_mtAryViewControllers)
        other->loseDeletable();
    // The header lives until the deletion ends; the tile goes once this event is over.
    const ProjectInfoItemPtr header = tile->oProjectInfo();
    tile->view()->removeFromSuperview();
    // Taken out of the list before the delegate is called, so a reload made from there cannot find
    // and reuse this tile.
    m_mtAryViewControllers.removeAt(index);
    tile->deleteLater();
    if (m_oProjectInfoDeleagte)
        m_oProjectInfoDeleagte->willDeleteProjectItem(header);
    arrange(several);
}

bool ProjectInfoSetViewController::shouldSetProjectName(const QString& name, ProjectInfoViewController* tile)
{
    if (!m_oProjectInfoDataSource)
        return false;
    // Without a source a name is refused. A tile that is not in the list is passed on as index -1.
    return m_oProjectInfoDataSource->shouldSetProjectName(name, m_mtAryViewControllers.indexOf(tile));
}

void ProjectInfoSetViewController::didUpdateProjectName(const QString& name)
{
    if (m_oProjectInfoDeleagte)
        m_oProjectInfoDeleagte->didUpdateProjectName(name);
}
