#pragma once
// A few worker threads that run the bands of one draw; the calling thread runs a band as well and
// waits for the rest. Several threads may run batches at once.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace picture::detail {

class BandPool {
public:
    explicit BandPool(int workers);
    ~BandPool();
    BandPool(const BandPool&) = delete;
    BandPool& operator=(const BandPool&) = delete;

    int workers() const { return int(m_threads.size()); }
    // Runs job(0) .. job(count - 1), spread over the workers and the caller; returns when all are done.
    void run(int count, const std::function<void(int)>& job);

private:
    void work();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace picture::detail
