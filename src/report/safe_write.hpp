#pragma once

#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vantrel::report {

/// Why an output was not written; the message is Japanese and names the output path.
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// True when `a` and `b` name the same file: the same file on disk when both exist, otherwise
/// the same absolute, normalised path.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

/// Writes `bytes` to `target` without ever leaving a partial file: the bytes go to a new
/// temporary file in the target's folder, which is flushed and then renamed over `target`.
/// Refuses, before writing anything, a target that is one of `inputs`. On any failure the
/// temporary file is removed, `target` is left as it was, and WriteError is thrown.
void write_file_safely(const std::filesystem::path& target, std::string_view bytes,
                       std::span<const std::filesystem::path> inputs = {});

} // namespace vantrel::report
