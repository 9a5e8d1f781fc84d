#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace vantrel::intake::detail {

/// Parses one package part in place into `doc`; `buffer` must outlive `doc`.
/// UTF-16 input (BOM or declaration) is converted to UTF-8 first. Refuses, with an IntakeError
/// of kind MalformedXml: a DTD (never expanded), invalid UTF-8 or UTF-16, characters that XML 1.0
/// forbids (raw or as character references, so `&#0;` can never become a NUL), encodings other
/// than UTF-8 and UTF-16, and XML that is not well-formed.
void parse_package_xml(std::string& buffer, pugi::xml_document& doc, std::string_view part_name);

} // namespace vantrel::intake::detail
