#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantrel::intake {

/// NFKC, then white space removed from both ends. An absent value gives "".
/// Never fails: text that is not valid UTF-8 is repaired (U+FFFD) before normalising.
std::string _normalize(std::optional<std::string_view> text);

} // namespace vantrel::intake
