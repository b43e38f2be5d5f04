/*
 * Collects the text of Qt log messages in one process-wide list while a capture object lives: the
 * constructor empties the list before installing the handler, and the destructor puts the previous
 * handler back.
 */
#include "LogCapture.h"

#include <mutex>

namespace {
std::mutex g_mutex;
QStringList g_lines;

void collect(QtMsgType, const QMessageLogContext&, const QString& msg)
{
    std::lock_guard lock(g_mutex);
    g_lines << msg;
}
} // namespace

LogCapture::LogCapture()
{
    std::lock_guard lock(g_mutex);
    g_lines.clear();
    m_previous = qInstallMessageHandler(collect);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
}

const QStringList& LogCapture::lines() const
{
    return g_lines;
}

bool LogCapture::contains(const QString& text) const
{
    std::lock_guard lock(g_mutex);
    for (const QString& l : g_lines)
        if (l.contains(text))
            return true;
    return false;
}
