#include "foundation/MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace {

std::mutex g_threadsMutex;
std::condition_variable g_threadsDone;
int g_running = 0;

// Work handed to the main thread goes through our own guarded queue, and the wake-up is a
// call by name that carries no data: every hand-off is then ordered by a std::mutex, which
// the thread checkers can see (Qt's own event queue locks are invisible to them).
struct Job {
    std::function<void()> fn;
    bool done = false; // guarded by g_jobsMutex
    bool waited = false;
};

std::mutex g_jobsMutex;
std::condition_variable g_jobsDone;
std::deque<std::shared_ptr<Job>> g_jobs;

} // namespace

class MainThreadDispatcher : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void drain()
    {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::lock_guard lock(g_jobsMutex);
                if (g_jobs.empty())
                    return;
                job = std::move(g_jobs.front());
                g_jobs.pop_front();
            }
            if (job->fn)
                job->fn();
            std::lock_guard lock(g_jobsMutex);
            job->fn = nullptr; // release what it captured on this thread, before the waiter goes on
            job->done = true;
            if (job->waited)
                g_jobsDone.notify_all();
        }
    }
};

namespace {

MainThreadDispatcher* dispatcher()
{
    static MainThreadDispatcher* d = [] {
        auto* obj = new MainThreadDispatcher; // lives as long as the process
        obj->moveToThread(QCoreApplication::instance()->thread());
        return obj;
    }();
    return d;
}

} // namespace

bool isMainThread()
{
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void performOnMainThread(std::function<void()> fn, bool waitUntilDone)
{
    if (!fn)
        return;
    if (!QCoreApplication::instance() || (waitUntilDone && isMainThread())) {
        fn();
        return;
    }
    auto job = std::make_shared<Job>();
    job->fn = std::move(fn);
    job->waited = waitUntilDone;
    MainThreadDispatcher* d = dispatcher();
    {
        std::lock_guard lock(g_jobsMutex);
        g_jobs.push_back(job);
    }
    QMetaObject::invokeMethod(d, "drain", Qt::QueuedConnection);
    if (!waitUntilDone)
        return;
    std::unique_lock lock(g_jobsMutex);
    g_jobsDone.wait(lock, [&] { return job->done; });
}

void detachNewThread(std::function<void()> fn)
{
    {
        std::lock_guard lock(g_threadsMutex);
        ++g_running;
    }
    std::thread([fn = std::move(fn)]() mutable {
        if (fn)
            fn();
        fn = nullptr; // release what it holds before it counts as finished
        std::lock_guard lock(g_threadsMutex);
        --g_running;
        g_threadsDone.notify_all();
    }).detach();
}

int runningDetachedThreads()
{
    std::lock_guard lock(g_threadsMutex);
    return g_running;
}

bool waitForDetachedThreads(int timeoutMs)
{
    std::unique_lock lock(g_threadsMutex);
    return g_threadsDone.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return g_running == 0; });
}

#include "MainThread.moc"
