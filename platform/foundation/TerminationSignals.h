#pragma once
// Turns SIGINT and SIGTERM into a call on the main thread, so that the program and the export
// harnesses can cancel what runs, remove their scratch files and exit instead of dying with
// them left behind. The signal handler only writes to a pipe; the handler given here runs from
// the main thread's event loop (a QSocketNotifier on that pipe). A second signal of the same
// kind, once the first has arrived, ends the process as the default action would.
//
// Ownership: one object at a time, made on the main thread (with a Qt application running or to
// come) and kept for as long as the handler should run; its destruction restores the previous
// dispositions. Threads: main thread only; received() may be read from any thread.
#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

class TerminationSignals : public QObject {
public:
    using Handler = std::function<void(int signal)>;

    explicit TerminationSignals(Handler handler, QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // The first signal that arrived; 0 before one did.
    static int received();
    // The exit status of a process ended by the signal: 128 + its number.
    static int exitCode(int signal) { return 128 + signal; }

private:
    void readPipe();

    Handler handler_;
    std::unique_ptr<QSocketNotifier> notifier_;
};
