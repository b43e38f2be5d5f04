#pragma once
// The project events the store sends to the main window. Every message has a "does not
// answer" default, so a delegate implements only what it handles.
#include <QString>
#include <QVariantMap>

class UniversalMediaDelegate {
public:
    virtual ~UniversalMediaDelegate() = default;
    // A new project was opened, before its first write: fill its header from the window's
    // state and ask the store to updateCurrentProject().
    virtual void didCreateProject() {}
    // A project was made the open one; timeline is its "ProjectData" dictionary, or null for a
    // project without one (a new project). Set the window from the open header, then let the
    // tracks read their parts.
    virtual void willOpenProjectWith(const QVariantMap* timeline) { (void)timeline; }
    // Before the open project stops being open: stop playback and editing, save when edited,
    // clear the tracks.
    virtual void willCloseProject() {}
    // Before the open project is deleted: stop playback and editing and clear the tracks
    // without saving.
    virtual void willDeleteProject() {}
    // The open project got a new name. It reaches the project's folder with the next save, so
    // the window shows it and files a project change.
    virtual void didUpdateProjectName(const QString& name) { (void)name; }
};
