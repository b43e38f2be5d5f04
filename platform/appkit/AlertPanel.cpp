/*
 * Shows alerts as QMessageBoxes, or records and answers them from a script while a recorder is
 * registered in g_recorder. AlertPanel and Alert both build a list of titles, look for a recorder,
 * and otherwise build the box. A button's position in that list is what links the two ways:
 * panelCode or alertCode turns it into the answer. The run calls move to the main thread and wait,
 * while beginSheetModal returns at once and hands the code to a callback.
 */
#include "appkit/AlertPanel.h"

#include "foundation/MainThread.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <atomic>

namespace {

// Not owned. Null means real dialogs; a recorder sets it in its constructor and clears it in its
// destructor.
std::atomic<AlertRecorder*> g_recorder{nullptr};

// Positions 0, 1 and 2 become 1, 0 and -1, so the code is not the index.
int panelCode(int index)
{
    return index == 0 ? AlertDefaultReturn : index == 1 ? AlertAlternateReturn : AlertOtherReturn;
}
int alertCode(int index)
{
    return AlertFirstButtonReturn + index;
}

} // namespace

AlertRecorder::AlertRecorder()
{
    // The newest recorder takes over, and an earlier one is not put back when this one ends.
    g_recorder = this;
}

AlertRecorder::~AlertRecorder()
{
    // Clears the pointer only if it still names this recorder, so destroying an older one leaves a
    // newer one in place. The local copy is needed because a failed exchange overwrites its first
    // argument.
    AlertRecorder* self = this;
    g_recorder.compare_exchange_strong(self, nullptr);
}

void AlertRecorder::scriptAnswer(int code)
{
    std::lock_guard lock(m_mutex);
    m_script.emplace_back(code, QString());
}

void AlertRecorder::scriptButton(const QString& title)
{
    std::lock_guard lock(m_mutex);
    // An empty string marks an entry as a plain code, so an empty title is stored as a space to
    // stay a title entry.
    m_script.emplace_back(0, title.isEmpty() ? QStringLiteral(" ") : title);
}

std::vector<AlertRecord> AlertRecorder::records() const
{
    std::lock_guard lock(m_mutex);
    return m_records;
}

std::size_t AlertRecorder::count() const
{
    std::lock_guard lock(m_mutex);
    return m_records.size();
}

AlertRecord AlertRecorder::last() const
{
    std::lock_guard lock(m_mutex);
    return m_records.empty() ? AlertRecord{} : m_records.back();
}

// Uses up one script entry per alert, or answers firstCode when the script is empty. A scripted
// code is returned as given, without checking it against the buttons. A title is looked up by
// position: one found at index 1 gives 0 through panelCode but 1001 through alertCode.
int AlertRecorder::answer(AlertRecord record, int firstCode, int (*codeForIndex)(int))
{
    std::lock_guard lock(m_mutex);
    int code = firstCode;
    if (!m_script.empty()) {
        const auto [scripted, title] = m_script.front();
        m_script.pop_front();
        if (title.isEmpty()) {
            code = scripted;
        } else {
            const int index = record.buttons.indexOf(title);
            code = codeForIndex(index < 0 ? 0 : index);
        }
    }
    record.answer = code;
    m_records.push_back(record);
    return code;
}

int AlertPanel::run(const QString& title, const QString& message, const QString& defaultButton,
                    const QString& alternateButton, const QString& otherButton)
{
    if (!isMainThread()) {
        int result = AlertDefaultReturn;
        // Runs the same call again on the main thread. Capturing by reference works because this
        // thread waits until result is set.
        performOnMainThread([&] { result = run(title, message, defaultButton, alternateButton, otherButton); }, true);
        return result;
    }
    AlertRecord record;
    record.title = title;
    record.message = message;
    record.buttons.append(defaultButton.isEmpty() ? QStringLiteral("OK") : defaultButton);
    if (!alternateButton.isEmpty())
        record.buttons.append(alternateButton);
    if (!otherButton.isEmpty()) {
        if (alternateButton.isEmpty())
            record.buttons.append(QString()); // keeps "other" at its own index
        record.buttons.append(otherButton);
    }
    for (int i = 0; i < record.buttons.size(); ++i)
        record.enabled.append(true);
    if (auto* r = g_recorder.load())
        return r->answer(record, AlertDefaultReturn, panelCode);

    QMessageBox box;
    box.setText(title);
    box.setInformativeText(message);
    box.setIcon(QMessageBox::Warning);
    QList<QAbstractButton*> buttons;
    for (int i = 0; i < record.buttons.size(); ++i) {
        if (record.buttons[i].isEmpty()) {
            // A null entry holds the place of the empty title, so "other" stays at index 2 and
            // still answers -1.
            buttons.append(nullptr);
            continue;
        }
        const auto role = i == 0   ? QMessageBox::AcceptRole
                          : i == 1 ? QMessageBox::RejectRole
                                   : QMessageBox::DestructiveRole;
        buttons.append(box.addButton(record.buttons[i], role));
    }
    // The first entry is never null, because an empty default title was replaced by "OK".
    box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
    box.exec();
    const int index = buttons.indexOf(box.clickedButton());
    return panelCode(index < 0 ? 0 : index);
}

int Alert::addButton(const QString& title)
{
    // Both lists grow together, so one index serves the title and its enabled state.
    m_buttons.append(title);
    m_enabled.append(true);
    return int(m_buttons.size()) - 1;
}

void Alert::setButtonEnabled(int index, bool enabled)
{
    if (index >= 0 && index < m_enabled.size())
        m_enabled[index] = enabled;
}

int Alert::runModal(QWidget* parent)
{
    if (!isMainThread()) {
        int result = AlertFirstButtonReturn;
        performOnMainThread([&] { result = runModal(parent); }, true);
        return result;
    }
    // Works on copies, so the "OK" fallback does not become a button of the alert itself.
    QStringList titles = m_buttons;
    QList<bool> enabled = m_enabled;
    if (titles.isEmpty()) {
        titles.append(QStringLiteral("OK"));
        enabled.append(true);
    }
    if (auto* r = g_recorder.load())
        return r->answer({m_messageText, m_informativeText, titles, enabled, 0, false}, AlertFirstButtonReturn,
                         alertCode);

    QMessageBox box(parent);
    box.setText(m_messageText);
    box.setInformativeText(m_informativeText);
    QList<QAbstractButton*> buttons;
    for (int i = 0; i < titles.size(); ++i) {
        QAbstractButton* b = box.addButton(titles[i], i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        b->setEnabled(enabled[i]);
        buttons.append(b);
    }
    box.exec();
    const int index = buttons.indexOf(box.clickedButton());
    return alertCode(index < 0 ? 0 : index);
}

// Call this on the main thread when no recorder is set: unlike runModal it does not switch
// threads, and Qt widgets must be created there.
void Alert::beginSheetModal(QWidget* window, std::function<void(int)> done)
{
    QStringList titles = m_buttons;
    QList<bool> enabled = m_enabled;
    if (titles.isEmpty()) {
        titles.append(QStringLiteral("OK"));
        enabled.append(true);
    }
    if (auto* r = g_recorder.load()) {
        // The answer is chosen and recorded before this returns; only done is left for later, as
        // with a real sheet.
        const int code = r->answer({m_messageText, m_informativeText, titles, enabled, 0, true}, AlertFirstButtonReturn,
                                   alertCode);
        performOnMainThread(
            [done = std::move(done), code] {
                if (done)
                    done(code);
            },
            false);
        return;
    }
    auto* box = new QMessageBox(window);
    // The box outlives this function, so it deletes itself once closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    box->setText(m_messageText);
    box->setInformativeText(m_informativeText);
    // Shared with the click handler, which needs the list after this function has returned.
    auto buttons = std::make_shared<QList<QAbstractButton*>>();
    for (int i = 0; i < titles.size(); ++i) {
        QAbstractButton* b = box->addButton(titles[i], i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        b->setEnabled(enabled[i]);
        buttons->append(b);
    }
    QObject::connect(box, &QMessageBox::buttonClicked, box, [buttons, done = std::move(done)](QAbstractButton* b) {
        const int index = buttons->indexOf(b);
        if (done)
            done(alertCode(index < 0 ? 0 : index));
    });
    box->open();
}
