#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel::intake::detail {

/// `_normalize` with a ceiling: writes the normalised, trimmed `text` to `out` and returns true,
/// or returns false as soon as the result would exceed `max_bytes`. Long text is normalised
/// piece by piece, split where no composition can cross, so the work buffers stay small.
bool normalize_bounded(std::string_view text, std::size_t max_bytes, std::string& out);

} // namespace vantrel::intake::detail
