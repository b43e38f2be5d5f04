/*
 * Spreads numbered jobs over long-lived threads through one shared queue. run() queues all bands
 * but the first, wakes the workers, does band 0 itself and blocks until its own counter reaches
 * zero. That counter belongs to the batch, so callers on several threads can share the queue and
 * still wait only for their own bands.
 */
#include "picture/BandPool.h"

namespace picture::detail {

BandPool::BandPool(int workers)
{
    for (int i = 0; i < workers; ++i)
        m_threads.emplace_back([this] { work(); });
}

BandPool::~BandPool()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex, so a worker between its check and its sleep cannot miss the
        // wake-up.
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

void BandPool::work()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            // Workers leave only once the queue is empty, so tasks queued before the stop still
            // run.
            if (m_tasks.empty())
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
    }
}

// A count above 1 needs at least one worker, since the caller takes band 0 only.
void BandPool::run(int count, const std::function<void(int)>& job)
{
    if (count <= 0)
        return;
    struct Batch {
        std::mutex mutex;
        std::condition_variable done;
        int left = 0;
    } batch;
    batch.left = count - 1;
    {
        std::lock_guard lock(m_mutex);
        for (int i = 1; i < count; ++i) {
            // Capturing batch and job by reference works because run() stays on the stack until
            // the last task has counted down.
            m_tasks.emplace_back([&batch, &job, i] {
                job(i);
                std::lock_guard l(batch.mutex);
                if (--batch.left == 0)
                    batch.done.notify_all();
            });
        }
    }
    m_wake.notify_all();
    job(0);
    std::unique_lock lock(batch.mutex);
    batch.done.wait(lock, [&batch] { return batch.left == 0; });
}

} // namespace picture::detail
