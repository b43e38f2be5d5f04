/*
 * Passes SIGINT and SIGTERM through a non-blocking pipe into the Qt event loop. The constructor
 * opens the pipe, attaches the notifier and only then installs onSignal, so a caught signal has
 * somewhere to go. Pipe and first-signal record are process-wide and outlive the object, so a
 * later instance reuses both.
 */
#include "foundation/TerminationSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
std::atomic<int> g_received{0};
struct sigaction g_previousInt {
}, g_previousTerm{};

void onSignal(int signal)
{
    int expected = 0;
    // Succeeds only while the value is still 0, so SIGINT followed by SIGTERM leaves SIGINT
    // recorded.
    g_received.compare_exchange_strong(expected, signal);
    // The interrupted code may be about to read errno, which write() can change.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void install(int signal, struct sigaction* previous)
{
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Once caught, the signal's default action is back: a second one ends the process.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    ::sigaction(signal, &action, previous);
}

} // namespace

TerminationSignals::TerminationSignals(Handler handler, QObject* parent) : QObject(parent), handler_(std::move(handler))
{
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readPipe(); });
    install(SIGINT, &g_previousInt);
    install(SIGTERM, &g_previousTerm);
}

TerminationSignals::~TerminationSignals()
{
    if (!notifier_)
        return;
    ::sigaction(SIGINT, &g_previousInt, nullptr);
    ::sigaction(SIGTERM, &g_previousTerm, nullptr);
}

int TerminationSignals::received()
{
    return g_received.load();
}

void TerminationSignals::readPipe()
{
    unsigned char byte = 0;
    // Drains every queued byte; the non-blocking read fails once the pipe is empty, ending the
    // loop.
    while (::read(g_pipe[0], &byte, 1) == 1) {
        if (handler_)
            handler_(byte);
    }
}
