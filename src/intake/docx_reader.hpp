#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <string_view>
#include <vector>

namespace vantrel::intake::detail {

/// A cell spanning more grid columns than this counts as spanning this many: no real table
/// has more, and it bounds how often one cell's text can be repeated.
inline constexpr std::size_t MAX_GRID_SPAN = 64;

/// Receives what the reader finds in the body, in document order.
class DocumentSink {
public:
    virtual ~DocumentSink() = default;
    /// Text of one body-level paragraph (may be empty).
    virtual void paragraph(std::string_view text) = 0;
    /// One row of a body-level table: one entry per grid position that a cell covers.
    virtual void table_row(const std::vector<std::string_view>& cells) = 0;
};

/// Walks the parsed main part of a word-processing document. Elements are matched by namespace
/// URI (transitional and strict). The walk uses explicit stacks, so nesting depth cannot
/// overflow the call stack. Throws IntakeError (NoMainPart) when the root is not a document.
void read_document(const pugi::xml_document& doc, DocumentSink& sink);

} // namespace vantrel::intake::detail
