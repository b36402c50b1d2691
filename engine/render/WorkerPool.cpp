/*
 * Spreads the indices of a job over the calling thread and a set of kept threads. run publishes
 * the job under mutex_ and raises generation_ to wake the workers; caller and workers then claim
 * indices in drain until none are left, and run waits for the calls still going.
 */
#include "engine/render/WorkerPool.h"

#include <algorithm>

namespace engine {

namespace {
constexpr int kMostThreads = 8;
// The worker a task runs on, or -1 outside tasks: a nested run stays on it.
thread_local int currentWorker = -1;
}  // namespace

WorkerPool& WorkerPool::instance() {
    // Never destroyed: a canvas that outlives the others at exit (a render
    // texture in the director's last scene) may still execute its draws.
    static WorkerPool* pool = new WorkerPool;
    return *pool;
}

void WorkerPool::setThreads(int count) {
    std::lock_guard lock(mutex_);
    wanted_ = std::clamp(count, 0, 64);
}

int WorkerPool::threads() const {
    {
        std::lock_guard lock(mutex_);
        if (wanted_ > 0) return wanted_;
    }
    const int hardware = static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may give 0 when the count is unknown; the clamp makes that 1.
    return std::clamp(hardware, 1, kMostThreads);
}

void WorkerPool::start(int workers) {
    {
        std::lock_guard lock(mutex_);
        stopping_ = false;
    }
    for (int i = 1; i <= workers; ++i) threads_.emplace_back([this, i] { work(i); });
}

void WorkerPool::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
}

void WorkerPool::run(int count, const std::function<void(int, int)>& task) {
    if (count <= 0) return;
    // A nested run must not reach oneJob: the outer job holds it until this very task returns.
    const int total = currentWorker >= 0 ? 1 : threads();
    if (total <= 1 || count == 1) {
        const int worker = std::max(currentWorker, 0);
        for (int i = 0; i < count; ++i) task(worker, i);
        return;
    }
    // One job at a time, whoever calls.
    static std::mutex oneJob;
    std::lock_guard job(oneJob);
    const int workers = total - 1;
    // A changed thread count takes hold here, between jobs, since oneJob is held and no worker has
    // a task.
    if (static_cast<int>(threads_.size()) != workers) {
        stop();
        start(workers);
    }
    {
        std::lock_guard lock(mutex_);
        task_ = &task;
        count_ = count;
        next_ = 0;
        busy_ = 0;
        ++generation_;
    }
    wake_.notify_all();
    currentWorker = 0;
    drain(0);
    currentWorker = -1;
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return next_ >= count_ && busy_ == 0; });
    // Cleared so that a worker waking late finds no task, rather than the caller's function, which
    // may be gone by then.
    task_ = nullptr;
}

void WorkerPool::drain(int worker) {
    std::unique_lock lock(mutex_);
    while (task_ && next_ < count_) {
        const int index = next_++;
        // Counted in the same hold of the lock as the claim, so run cannot see the last index
        // taken and busy_ at 0 while its call is still to come.
        ++busy_;
        const auto* task = task_;
        lock.unlock();
        (*task)(worker, index);
        lock.lock();
        if (--busy_ == 0 && next_ >= count_) done_.notify_all();
    }
}

void WorkerPool::work(int worker) {
    currentWorker = worker;
    unsigned long seen = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_) return;
            seen = generation_;
        }
        drain(worker);
    }
}

}  // namespace engine
