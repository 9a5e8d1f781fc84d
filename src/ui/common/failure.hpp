#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

namespace vantrel::ui {

/// Writes the error stream's record of a failure caught at an entry point of the window: where
/// it was caught, the exception's type (with the intake's error kind) and its message.
/// Callable from any thread.
void report_failure(const char* where, const std::exception& error);
void report_unknown_failure(const char* where);

/// The first `count` code points of a message, repaired first if it is not valid UTF-8.
std::string first_code_points(std::string_view message, std::size_t count);

} // namespace vantrel::ui
