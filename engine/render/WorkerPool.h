#pragma once
// The renderer's worker threads: a pool that lives as long as the process and
// runs a frame's row bands, each band taken by whichever thread is free next.
// The thread count is a setting; every count gives the same pixels.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class WorkerPool {
public:
    static WorkerPool& instance();

    // 0 (the default) is the hardware's threads, at most 8; 1 runs everything
    // on the calling thread.
    void setThreads(int count);
    int threads() const;

    // Calls task(worker, index) once for every index in [0, count), the
    // indices handed out in order to whichever thread asks next; worker is 0
    // on the calling thread, 1.. on the pool's, so a task can keep state per
    // worker. Returns when every call has returned. From inside a task it runs
    // everything on that task's thread, under its worker number.
    void run(int count, const std::function<void(int worker, int index)>& task);

private:
    WorkerPool() = default;
    void start(int workers);
    void stop();
    void work(int worker);
    void drain(int worker);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<std::thread> threads_;
    int wanted_ = 0;
    bool stopping_ = false;
    // The job in hand; guarded by mutex_ except for the claims of indices.
    unsigned long generation_ = 0;
    const std::function<void(int, int)>* task_ = nullptr;
    int count_ = 0;
    int next_ = 0;
    int busy_ = 0;
};

}  // namespace engine
