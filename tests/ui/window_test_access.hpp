#pragma once

// The one seam of the window that the dialog seam does not cover: how the worker is started,
// so that a test can hold a run back and observe the window in between.
#include "ui/vantrel_app.hpp"

#include <functional>
#include <utility>

namespace vantrel::ui {

struct WindowTestAccess {
    static void set_worker_starter(VantrelApp& app,
                                   std::function<void(std::function<void()>)> starter) {
        app.start_worker_ = std::move(starter);
    }
};

} // namespace vantrel::ui
