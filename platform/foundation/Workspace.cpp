/*
 * Each call first checks its argument, then either appends a request to the living recorder or
 * passes it to QDesktopServices, so a recorder holds just requests that passed the checks.
 * Recorders are found through one process-wide pointer, and the newest one created receives the
 * requests.
 */
#include "foundation/Workspace.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <atomic>

namespace {
std::atomic<WorkspaceRecorder*> g_recorder{nullptr};
}

WorkspaceRecorder::WorkspaceRecorder()
{
    g_recorder = this;
}
WorkspaceRecorder::~WorkspaceRecorder()
{
    // Clears the pointer if it still names this recorder, so the end of an older one leaves a
    // newer one in place.
    WorkspaceRecorder* self = this;
    g_recorder.compare_exchange_strong(self, nullptr);
}

bool Workspace::revealFile(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return false;
    if (auto* r = g_recorder.load()) {
        // The record names the file itself, though the real hand-off opens its folder.
        r->m_requests.push_back({WorkspaceRequest::Kind::RevealFile, info.absoluteFilePath(), {}});
        return true;
    }
    // The portable hand-off can only open the folder that holds the file.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath()));
}

bool Workspace::openUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto")))
        return false;
    if (auto* r = g_recorder.load()) {
        r->m_requests.push_back({WorkspaceRequest::Kind::OpenUrl, {}, url});
        return true;
    }
    return QDesktopServices::openUrl(url);
}

bool Workspace::openFile(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return false;
    if (auto* r = g_recorder.load()) {
        r->m_requests.push_back({WorkspaceRequest::Kind::OpenFile, info.absoluteFilePath(), {}});
        return true;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}
