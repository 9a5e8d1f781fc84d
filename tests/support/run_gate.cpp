#include "support/run_gate.hpp"

namespace vantrel::testing {

ui::ReviewWorker::ItemHook RunGate::hold_after(std::size_t at) {
    return [this, at](std::size_t done, std::stop_token stop) {
        if (done != at)
            return;
        reached_.store(true);
        std::unique_lock lock(mutex_);
        opened_cv_.wait(lock, stop, [this] { return opened_; });
    };
}

void RunGate::open() {
    {
        std::lock_guard lock(mutex_);
        opened_ = true;
    }
    opened_cv_.notify_all();
}

} // namespace vantrel::testing
