#pragma once
// Modal alerts. In the application they are QMessageBoxes; while an AlertRecorder lives
// they are recorded and answered from its script, so no test waits on a dialog.
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

class QWidget;

// Answers of AlertPanel::run.
enum AlertPanelReturn : int { AlertDefaultReturn = 1, AlertAlternateReturn = 0, AlertOtherReturn = -1 };
// Answers of Alert: the first added button answers 1000, the next 1001, ...
enum AlertButtonReturn : int {
    AlertFirstButtonReturn = 1000,
    AlertSecondButtonReturn = 1001,
    AlertThirdButtonReturn = 1002
};

struct AlertRecord {
    QString title;       // the message text in bold
    QString message;     // the informative text
    QStringList buttons; // in order: default, alternate, other (or as added)
    QList<bool> enabled; // per button
    int answer = 0;
    bool asSheet = false;
};

class AlertPanel {
public:
    // Empty button titles are left out; an empty default becomes "OK". Safe from any thread:
    // the panel runs on the main thread and the caller waits for the answer.
    static int run(const QString& title, const QString& message, const QString& defaultButton = QStringLiteral("OK"),
                   const QString& alternateButton = {}, const QString& otherButton = {});
};

// An alert built up step by step.
class Alert {
public:
    void setMessageText(const QString& text) { m_messageText = text; }
    void setInformativeText(const QString& text) { m_informativeText = text; }
    QString messageText() const { return m_messageText; }
    QString informativeText() const { return m_informativeText; }
    int addButton(const QString& title); // its index; it answers AlertFirstButtonReturn + index
    void setButtonEnabled(int index, bool enabled);
    QStringList buttonTitles() const { return m_buttons; }

    int runModal(QWidget* parent = nullptr);
    // Window-modal over window; done runs later on the main thread with the answer.
    void beginSheetModal(QWidget* window, std::function<void(int)> done);

private:
    QString m_messageText;
    QString m_informativeText;
    QStringList m_buttons;
    QList<bool> m_enabled;
};

class AlertRecorder {
public:
    AlertRecorder();
    ~AlertRecorder();
    AlertRecorder(const AlertRecorder&) = delete;
    AlertRecorder& operator=(const AlertRecorder&) = delete;

    // The next alerts answer these codes in turn; then each answers its first button.
    void scriptAnswer(int code);
    // The next alert answers the button with this title (its first button if none matches).
    void scriptButton(const QString& title);

    std::vector<AlertRecord> records() const;
    std::size_t count() const;
    AlertRecord last() const;

    // Used by the alerts: records and answers. firstCode answers the first button.
    int answer(AlertRecord record, int firstCode, int (*codeForIndex)(int));

private:
    mutable std::mutex m_mutex;
    std::vector<AlertRecord> m_records;
    std::deque<std::pair<int, QString>> m_script; // code, or a title when the string is set
};
