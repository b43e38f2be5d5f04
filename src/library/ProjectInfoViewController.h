#pragma once
// One row of the project browser: a project's name, length, output size and creation date
// beside the folder icon and the preview picture. It shows the chosen and applied looks, and
// passes every request (choose, open, delete, rename) to its delegate, the browser; apart from
// storing a new name in its header it does nothing to the project itself.
#include "appkit/ViewController.h"
#include "library/ProjectInfoItem.h"
#include "library/ProjectTileDelegate.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <optional>

class ProjectDeleteView;
class ProjectInfoView;
class ProjectInfoViewController;
class ProjectTextField;

// What a tile tells the browser; "does not answer" defaults.
class ProjectInfoViewControllerDelegate {
public:
    virtual ~ProjectInfoViewControllerDelegate() = default;
    virtual void chooseProjectInfoFrom(ProjectInfoViewController* tile) { (void)tile; }
    virtual void openPorjectInfoFrom(ProjectInfoViewController* tile) { (void)tile; }
    virtual void deleteProjectInfoFrom(ProjectInfoViewController* tile) { (void)tile; }
    virtual void becomeDeletableFrom(ProjectInfoViewController* tile) { (void)tile; }
    virtual bool shouldSetProjectName(const QString& name, ProjectInfoViewController* tile)
    {
        (void)name, (void)tile;
        return false;
    }
    virtual void didUpdateProjectName(const QString& name) { (void)name; }
};

class ProjectInfoViewController : public ViewController, public ProjectTileDelegate {
    Q_OBJECT
public:
    explicit ProjectInfoViewController(QObject* parent = nullptr);
    ~ProjectInfoViewController() override;

    void setODelegate(ProjectInfoViewControllerDelegate* delegate) { m_oDelegate = delegate; }

    // Keeps the header and fills the texts.
    void updateInterfaceWith(const ProjectInfoItemPtr& header);
    // The preview cut to the preview box with rounded corners; none clears it.
    void updatePreviewImage(const QImage& image);
    ProjectInfoItemPtr oProjectInfo() const { return m_oProjectInfo; }
    bool isRelatedTo(const ProjectInfoItem& header) const;

    void getChoosen();
    void loseChoosen();
    bool isChoosen();
    void getApplied();
    void loseApplied();
    bool isApplied();
    void loseDeletable();

    // "%02ld:%02ld:%02ld" of whole seconds, the hours unbounded.
    static QString lengthText(qint64 seconds);
    // "%ldx%ld" of the size truncated to whole pixels.
    static QString sizeText(const Size& size);

    // ProjectTileDelegate
    void chooseProjectInfoView() override;
    void openProjectInfoView() override;
    void deleteProjectInfoView() override;
    void didBecomeDeletable() override;
    void chooseProjectDeleteView() override;
    void chooseProjectTextField() override;

    ProjectTextField* edtInfoName();
    QLabel* tldInfoLength();
    QLabel* tldInfoSize();
    QLabel* tldInfoDate();
    ProjectInfoView* vProjectInfoView();
    ProjectDeleteView* vDeleteBackView();
    View* vPreviewBackView();

protected:
    void awakeFromNib() override;

private:
    void controlTextDidBeginEditing();
    void controlTextDidEndEditing();

    QPointer<ProjectTextField> m_edtInfoName;
    QPointer<QLabel> m_tldInfoLength, m_tldInfoSize, m_tldInfoDate;
    QPointer<ProjectInfoView> m_vProjectInfoView;
    QPointer<View> m_vTypeBackView, m_vPreviewBackView;
    QPointer<ProjectDeleteView> m_vDeleteBackView;
    ProjectInfoItemPtr m_oProjectInfo;
    std::optional<QString> m_strTempString;
    QString m_textAtFocus;
    ProjectInfoViewControllerDelegate* m_oDelegate = nullptr;
};
