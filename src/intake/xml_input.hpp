#pragma once

#include "part_buffer.hpp"

#include <pugixml.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::intake::detail {

/// Where the body of a main part sits, so that its children can be parsed a slice at a time.
/// Offsets are bytes into the prepared buffer. `usable` is false whenever the layout is anything
/// but plain (no body, more than 64 KiB before the body's content or after it, content outside
/// the root, unbalanced tags);
/// the caller then parses the whole part at once.
struct Skeleton {
    bool usable = false;
    std::size_t root_begin = 0;            ///< '<' of the root start tag
    std::size_t content_begin = 0;         ///< just after the body start tag
    std::size_t content_end = 0;           ///< '<' of the body end tag
    std::size_t root_end = 0;              ///< just after the root end tag
    std::size_t body_begin = 0;            ///< '<' of the body start tag
    std::vector<std::size_t> child_starts; ///< '<' of each element directly inside the body
};

/// Brings one package part to UTF-8 in `buffer` (converting UTF-16 with a BOM or declaration)
/// and checks it in one pass. Refuses, with an IntakeError of kind MalformedXml: a DTD (never
/// expanded), invalid UTF-8 or UTF-16, characters that XML 1.0 forbids (raw or as character
/// references, so `&#0;` can never become a NUL) and encodings other than UTF-8 and UTF-16.
/// Whether the XML is well-formed is left to the parser.
Skeleton prepare_package_xml(PartBuffer& buffer, std::string_view part_name);

/// Parses a prepared buffer in place into `doc`; `buffer` must outlive `doc`. Throws
/// MalformedXml when it is not well-formed or holds a DTD.
void parse_prepared_xml(PartBuffer& buffer, pugi::xml_document& doc, std::string_view part_name);

/// Parses a prepared buffer in place, reporting failure (not well-formed, DTD) as false.
bool try_parse_prepared_xml(char* data, std::size_t size, pugi::xml_document& doc);

/// prepare_package_xml, then parse_prepared_xml.
void parse_package_xml(PartBuffer& buffer, pugi::xml_document& doc, std::string_view part_name);

} // namespace vantrel::intake::detail
