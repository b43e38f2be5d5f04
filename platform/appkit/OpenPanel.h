#pragma once
// File choosers. In the application they are QFileDialogs; while a FilePanelScript lives
// the request is recorded and answered from the script.
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class QWidget;

struct FilePanelOptions {
    QString title;
    QString prompt; // the accept button's text
    QString message;
    QString directory;            // folder shown first
    QString nameFieldValue;       // save panels: the proposed name
    QStringList allowedFileTypes; // extensions without the dot; empty allows every type
    bool canChooseFiles = true;
    bool canChooseDirectories = false;
    bool allowsMultipleSelection = false;
    bool canCreateDirectories = true;
    bool resolvesAliases = true;
};

class OpenPanel {
public:
    // The chosen paths, or nothing when the user cancelled.
    static std::optional<QStringList> run(const FilePanelOptions& options, QWidget* parent = nullptr);
    // As a sheet on window; done runs on the main thread with the result.
    static void beginSheet(QWidget* window, const FilePanelOptions& options,
                           std::function<void(std::optional<QStringList>)> done);
};

class SavePanel {
public:
    static std::optional<QString> run(const FilePanelOptions& options, QWidget* parent = nullptr);
};

class FilePanelScript {
public:
    FilePanelScript();
    ~FilePanelScript();
    FilePanelScript(const FilePanelScript&) = delete;
    FilePanelScript& operator=(const FilePanelScript&) = delete;

    // The next panels answer these in turn; when the script runs out they are cancelled.
    void scriptPaths(const QStringList& paths);
    void scriptCancel();

    struct Request {
        bool save = false;
        bool asSheet = false;
        FilePanelOptions options;
    };
    std::vector<Request> requests() const;

    std::optional<QStringList> answer(Request request);

private:
    mutable std::mutex m_mutex;
    std::deque<std::pair<bool, QStringList>> m_script; // chosen?, paths
    std::vector<Request> m_requests;
};
