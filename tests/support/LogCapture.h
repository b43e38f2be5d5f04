#pragma once
// Collects the log lines written while it lives (from any thread). With a category, only that
// logging category's lines (and uncategorised ones) are kept. Fatal messages still reach the
// handler that was installed before, so a test that aborts says why.
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace testsupport {

class LogCapture {
public:
    explicit LogCapture(const char* category = nullptr);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    // True when some line holds the text.
    bool contains(const QString& text) const;

private:
    QtMessageHandler m_previous = nullptr;
};

} // namespace testsupport
