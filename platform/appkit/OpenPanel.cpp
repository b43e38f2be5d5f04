/*
 * Asks for file paths through QFileDialog, or takes them from the FilePanelScript registered in
 * g_script. The entry points look at g_script first: a script records the request and answers it
 * with no dialog made, otherwise configure turns the options into dialog settings. The run methods
 * return the choice directly, while OpenPanel::beginSheet hands it to done. From a real dialog, a
 * cancel and an empty selection both come out as no value.
 */
#include "appkit/OpenPanel.h"

#include "foundation/MainThread.h"

#include <QFileDialog>
#include <atomic>

namespace {

// Points to the script constructed last and does not own it; null means real dialogs.
std::atomic<FilePanelScript*> g_script{nullptr};

// Builds one filter for all types: png and jpg give "Files (*.png *.jpg)".
QString nameFilter(const QStringList& types)
{
    if (types.isEmpty())
        return {};
    QStringList patterns;
    for (const auto& t : types)
        patterns.append(QStringLiteral("*.") + t);
    return QStringLiteral("Files (%1)").arg(patterns.join(QLatin1Char(' ')));
}

void configure(QFileDialog& dialog, const FilePanelOptions& o, bool save)
{
    dialog.setWindowTitle(o.title);
    if (!o.prompt.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, o.prompt);
    if (!o.directory.isEmpty())
        dialog.setDirectory(o.directory);
    if (!o.allowedFileTypes.isEmpty())
        dialog.setNameFilter(nameFilter(o.allowedFileTypes));
    // Collected first and set once at the end, because setOptions replaces the whole set.
    QFileDialog::Options opts;
    if (!o.resolvesAliases)
        opts |= QFileDialog::DontResolveSymlinks;
    // ReadOnly takes folder creation away; in Qt's own dialog it stops renaming and deleting too.
    if (!o.canCreateDirectories)
        opts |= QFileDialog::ReadOnly;
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!o.nameFieldValue.isEmpty())
            dialog.selectFile(o.nameFieldValue);
    } else if (o.canChooseDirectories && !o.canChooseFiles) {
        dialog.setFileMode(QFileDialog::Directory);
        opts |= QFileDialog::ShowDirsOnly;
    } else {
        dialog.setFileMode(o.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    dialog.setOptions(opts);
}

} // namespace

FilePanelScript::FilePanelScript()
{
    g_script = this;
}

FilePanelScript::~FilePanelScript()
{
    // Clears the pointer only if it still names this script, so a script registered later stays in
    // force. The exchange writes to its first argument, which is why a local copy is passed.
    FilePanelScript* self = this;
    g_script.compare_exchange_strong(self, nullptr);
}

void FilePanelScript::scriptPaths(const QStringList& paths)
{
    std::lock_guard lock(m_mutex);
    m_script.emplace_back(true, paths);
}

void FilePanelScript::scriptCancel()
{
    std::lock_guard lock(m_mutex);
    m_script.emplace_back(false, QStringList());
}

std::vector<FilePanelScript::Request> FilePanelScript::requests() const
{
    std::lock_guard lock(m_mutex);
    // The copy is made under the lock, so the caller can read it while further panels are
    // answered.
    return m_requests;
}

std::optional<QStringList> FilePanelScript::answer(Request request)
{
    std::lock_guard lock(m_mutex);
    // Recorded before the script is consulted, so a request shows up in requests() even when no
    // answer is left. After one scriptPaths call, three panels leave three requests: the first
    // gets the paths, the other two count as cancelled.
    m_requests.push_back(std::move(request));
    if (m_script.empty())
        return std::nullopt;
    // Copied out of the queue, since pop_front destroys the front entry.
    const auto [chosen, paths] = m_script.front();
    m_script.pop_front();
    if (!chosen)
        return std::nullopt;
    return paths;
}

std::optional<QStringList> OpenPanel::run(const FilePanelOptions& options, QWidget* parent)
{
    if (auto* s = g_script.load())
        return s->answer({false, false, options});
    QFileDialog dialog(parent);
    configure(dialog, options, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles();
}

void OpenPanel::beginSheet(QWidget* window, const FilePanelOptions& options,
                           std::function<void(std::optional<QStringList>)> done)
{
    if (auto* s = g_script.load()) {
        // The answer is taken here and not in the posted call, so script entries are used up in
        // the order the panels were asked for.
        auto result = s->answer({false, true, options});
        performOnMainThread(
            [done = std::move(done), result] {
                if (done)
                    done(result);
            },
            false);
        return;
    }
    auto* dialog = new QFileDialog(window);
    // The dialog deletes itself once closed; with no parent window, nothing else would.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    configure(*dialog, options, false);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int code) {
        std::optional<QStringList> result;
        if (code == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
            result = dialog->selectedFiles();
        if (done)
            done(result);
    });
    dialog->open();
}

std::optional<QString> SavePanel::run(const FilePanelOptions& options, QWidget* parent)
{
    if (auto* s = g_script.load()) {
        auto a = s->answer({true, false, options});
        // An empty scripted list counts as a cancel here, and of several paths only the first is
        // used.
        if (!a || a->isEmpty())
            return std::nullopt;
        return a->first();
    }
    QFileDialog dialog(parent);
    configure(dialog, options, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}
