#pragma once

#include "report/model.hpp"

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vantrel::report {

/// Why a commented copy could not be made; the message is Japanese.
class AnnotateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The author of every comment that a commented copy adds.
inline constexpr std::string_view COMMENT_AUTHOR = "Vantrel";

/// A copy of the .docx package `package_bytes` with one Word comment for every No or Review
/// result of `report`: icon, id and question, the reason, the first action and the sample
/// clause when there is one. Each comment spans the paragraph of the result's best evidence
/// (for a table row, the row's first paragraph), or the first paragraph when the result has no
/// evidence. `element_offsets` are those that intake::extract_contract_text gave for these
/// bytes. Comments go into the main part's comments part, which is created with its
/// relationship and content type when the package has none; comments already there are kept
/// and new ones take fresh ids. The main part gains only the comment marks, so its text blocks
/// stay the same; every other part is copied unchanged, compressed bytes included.
/// Throws AnnotateError when the report has an error, belongs to other bytes, or the offsets
/// do not fit the document, and intake::IntakeError when the package cannot be read.
std::string annotate_docx(std::string_view package_bytes,
                          std::span<const std::size_t> element_offsets, const Report& report);

/// The number of comments annotate_docx adds for `report`: its No and Review results.
std::size_t comment_count(const Report& report);

} // namespace vantrel::report
