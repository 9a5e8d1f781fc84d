#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel::bench {

/// Inflates word/document.xml of `package` into `out` (whole, trusting the declared size).
void inflate_main_part(std::string_view package, std::string& out);

/// The reference cost: inflate the main part and parse it with pugixml's defaults, nothing else.
/// Returns the number of bytes parsed.
std::size_t inflate_and_parse(std::string_view package);

} // namespace vantrel::bench
