#pragma once
// The project store's way to the tiles of the project browser, and the browser's data source
// and delegate, which the store is.
#include "library/ProjectInfoItem.h"

#include <QString>

// What the store asks of the browser; ProjectInfoSetViewController is the one in the window.
class ProjectInfoBrowser {
public:
    virtual ~ProjectInfoBrowser() = default;
    virtual void reloadProjectInfosWithAnimation(bool animated) = 0;
    // Refills the tile at the index from the data source; an index out of range does nothing.
    virtual void updateProjectInfoAtIndex(qsizetype index) = 0;
    // Gives the tile of the header (matched by creation date) the applied look, or takes it
    // away; nothing when there is no such tile.
    virtual void makeProjectInfoApplied(const ProjectInfoItemPtr& header, bool applied) = 0;
    virtual bool isAnyProjectInfoChoosen() const = 0;
    // The first applied tile becomes the chosen one.
    virtual void chooseAppliedProjection() = 0;
    // The header of the chosen tile (the one being renamed), or null.
    virtual ProjectInfoItemPtr currentProjectInfo() const = 0;
};

// The browser's list of headers.
class ProjectInfoDateSource {
public:
    virtual ~ProjectInfoDateSource() = default;
    virtual qsizetype numberOfProjectInfos() const = 0;
    // Null outside 0 .. count - 1.
    virtual ProjectInfoItemPtr projectInfoOfIndex(qsizetype index) const = 0;
    virtual bool shouldSetProjectName(const QString& name, qsizetype index) = 0;
};

// The browser's requests; "does not answer" defaults.
class ProjectInfoDelegate {
public:
    virtual ~ProjectInfoDelegate() = default;
    virtual void willOpenProjectItem(const ProjectInfoItemPtr& header) { (void)header; }
    virtual void willDeleteProjectItem(const ProjectInfoItemPtr& header) { (void)header; }
    virtual void didUpdateProjectName(const QString& name) { (void)name; }
};
