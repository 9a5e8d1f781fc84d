#pragma once

#include "ui/worker/review_worker.hpp"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <stop_token>

namespace vantrel::testing {

/// Holds a run on its worker thread after a given number of judged items, until `open` is
/// called or the run is asked to stop (as when the window closes).
class RunGate {
public:
    /// The hook to give the worker: it waits at `done` == `at`.
    ui::ReviewWorker::ItemHook hold_after(std::size_t at);
    /// True once the run waits at the gate (or has passed it).
    bool reached() const noexcept { return reached_.load(); }
    void open();

private:
    std::mutex mutex_;
    std::condition_variable_any opened_cv_;
    bool opened_ = false;
    std::atomic<bool> reached_{false};
};

} // namespace vantrel::testing
