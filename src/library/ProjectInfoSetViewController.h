#pragma once
// The project browser: a scrolling list with one tile per project in the store's order, the
// newest at the top, 86 points a row. It shows which project is open (applied) and which tile
// the user picked (chosen), relays the tiles' open, delete and rename requests to its delegate,
// posts the new-project request, and slides tiles into place when the list changes.
#include "appkit/ViewAnimation.h"
#include "appkit/ViewController.h"
#include "library/ProjectInfoBrowser.h"
#include "library/ProjectInfoViewController.h"

#include <QList>
#include <QPointer>
#include <memory>

class ScrollView;

inline const QString kNotificationNewProject = QStringLiteral("NotificationNewProject");

class ProjectInfoSetViewController : public ViewController,
                                     public ProjectInfoBrowser,
                                     public ProjectInfoViewControllerDelegate,
                                     public AnimationDelegate {
    Q_OBJECT
public:
    static constexpr double kRowHeight = 86;

    explicit ProjectInfoSetViewController(QObject* parent = nullptr);
    ~ProjectInfoSetViewController() override;

    void setOProjectInfoDataSource(ProjectInfoDateSource* source) { m_oProjectInfoDataSource = source; }
    void setOProjectInfoDeleagte(ProjectInfoDelegate* delegate) { m_oProjectInfoDeleagte = delegate; }

    // ProjectInfoBrowser
    void reloadProjectInfosWithAnimation(bool animated) override;
    void updateProjectInfoAtIndex(qsizetype index) override;
    void makeProjectInfoApplied(const ProjectInfoItemPtr& header, bool applied) override;
    bool isAnyProjectInfoChoosen() const override;
    void chooseAppliedProjection() override;
    ProjectInfoItemPtr currentProjectInfo() const override;

    // The tile whose header has the header's creation date, or null.
    ProjectInfoViewController* projectInfoViewControllerOfItem(const ProjectInfoItem& header) const;
    ProjectInfoViewController* oCurrentViewController() const { return m_oCurrentViewController; }
    QList<ProjectInfoViewController*> tiles() const;
    double dAnimationDuration() const { return m_dAnimationDuration; }
    ViewAnimation* oViewsAnimation() const { return m_oViewsAnimation.get(); }
    ScrollView* sclProjectInfoViews();
    View* vInfoDocumentView();

    // The layout's buttons.
    void newProject();
    void openProject();

    // ProjectInfoViewControllerDelegate
    void chooseProjectInfoFrom(ProjectInfoViewController* tile) override;
    void openPorjectInfoFrom(ProjectInfoViewController* tile) override;
    void deleteProjectInfoFrom(ProjectInfoViewController* tile) override;
    void becomeDeletableFrom(ProjectInfoViewController* tile) override;
    bool shouldSetProjectName(const QString& name, ProjectInfoViewController* tile) override;
    void didUpdateProjectName(const QString& name) override;

    // AnimationDelegate
    void animationDidEnd(ViewAnimation* animation) override;

protected:
    void awakeFromNib() override;

private:
    void arrange(bool animated);

    QPointer<ScrollView> m_sclProjectInfoViews;
    QList<ProjectInfoViewController*> m_mtAryViewControllers; // children of this controller
    std::unique_ptr<ViewAnimation> m_oViewsAnimation;
    double m_dAnimationDuration = 0.3;
    bool m_bIsFirstVisible = false;
    ProjectInfoViewController* m_oCurrentViewController = nullptr;
    ProjectInfoDateSource* m_oProjectInfoDataSource = nullptr;
    ProjectInfoDelegate* m_oProjectInfoDeleagte = nullptr;
};
