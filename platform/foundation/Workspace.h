#pragma once
// Hand-offs to the desktop: reveal a file, open a web address, open a file with its
// default program. A WorkspaceRecorder, while alive, keeps the requests instead.
#include <QString>
#include <QUrl>
#include <vector>

struct WorkspaceRequest {
    enum class Kind { RevealFile, OpenUrl, OpenFile };
    Kind kind;
    QString path; // RevealFile, OpenFile
    QUrl url;     // OpenUrl
};

class Workspace {
public:
    // Shows the file's folder in the file manager. False when the file does not exist.
    static bool revealFile(const QString& path);
    // Only http, https and mailto addresses are opened.
    static bool openUrl(const QUrl& url);
    // Opens a local file with the user's default program (a movie with the player).
    static bool openFile(const QString& path);
};

class WorkspaceRecorder {
public:
    WorkspaceRecorder();
    ~WorkspaceRecorder();
    WorkspaceRecorder(const WorkspaceRecorder&) = delete;
    WorkspaceRecorder& operator=(const WorkspaceRecorder&) = delete;
    const std::vector<WorkspaceRequest>& requests() const { return m_requests; }

private:
    friend class Workspace;
    std::vector<WorkspaceRequest> m_requests;
};
