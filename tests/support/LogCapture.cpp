/*
 * Swaps in a Qt message handler that gathers log lines, and puts the former one back when the
 * capture ends. The handler is a plain function without an object, so lines, category and former
 * handler are globals behind one mutex, shared by all captures.
 */
#include "support/LogCapture.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>

namespace testsupport {

namespace {
QMutex g_mutex;
QStringList g_lines;
QByteArray g_category;
QtMessageHandler g_previous = nullptr;

void collect(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    QtMessageHandler previous = nullptr;
    {
        // The lock ends with this block, so the former handler is called without it.
        QMutexLocker lock(&g_mutex);
        if (g_category.isEmpty() || !context.category || g_category == context.category)
            g_lines.append(message);
        previous = g_previous;
    }
    if (previous && previous != collect && type == QtFatalMsg)
        previous(type, context, message);
}
} // namespace

LogCapture::LogCapture(const char* category)
{
    {
        QMutexLocker lock(&g_mutex);
        // Emptied before the handler is installed, so no line of this capture is lost.
        g_lines.clear();
        g_category = category ? QByteArray(category) : QByteArray();
    }
    m_previous = qInstallMessageHandler(collect);
    QMutexLocker lock(&g_mutex);
    g_previous = m_previous;
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&g_mutex);
    return g_lines;
}

bool LogCapture::contains(const QString& text) const
{
    // lines() returns a copy, so the search runs without the lock.
    for (const QString& line : lines())
        if (line.contains(text))
            return true;
    return false;
}

} // namespace testsupport
