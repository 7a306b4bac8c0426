/*
 * Runs a job on a helper thread and checks the caller's interruption callback every 20
 * milliseconds while it waits. The Job is shared by pointer between both threads, so the work, its
 * exception and the done flag stay alive for whichever side finishes last. After an interruption
 * the helper runs on, detached, and stores its outcome in a Job that nobody reads.
 */
#include "Interruptible.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace pihost {
namespace {

// Shared by the caller and the helper; whoever leaves last releases it.
struct Job {
    std::function<void()> work;
    std::mutex lock;
    std::condition_variable finished;
    bool isDone = false;
    std::exception_ptr failure;
};

constexpr auto kPollInterval = std::chrono::milliseconds(20);

} // namespace

IoStatus RunInterruptibly(std::function<void()> work, const InterruptCheck& interrupted)
{
    if (!interrupted) {
        work();
        return IoStatus::Done;
    }
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    std::thread helper([job] {
        std::exception_ptr failure;
        try {
            job->work();
        } catch (...) {
            failure = std::current_exception();
        }
        job->work = nullptr; // releases what the work owns, even when nobody waits
        std::lock_guard<std::mutex> guard(job->lock);
        job->failure = failure;
        job->isDone = true;
        job->finished.notify_all();
    });
    std::unique_lock<std::mutex> guard(job->lock);
    // wait_for with a predicate returns true as soon as isDone is set, so interrupted() is only
    // asked after a wait that timed out.
    while (!job->finished.wait_for(guard, kPollInterval, [&] { return job->isDone; })) {
        if (interrupted()) {
            guard.unlock();
            // The detached helper still holds its own copy of the job pointer, so it can finish
            // and write its result after this function has returned.
            helper.detach();
            return IoStatus::Interrupted;
        }
    }
    guard.unlock();
    helper.join();
    if (job->failure)
        std::rethrow_exception(job->failure);
    return IoStatus::Done;
}

} // namespace pihost
