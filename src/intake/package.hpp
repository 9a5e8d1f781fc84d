#pragma once

#include "part_buffer.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel::intake::detail {

/// Limits on what one document may make us inflate.
inline constexpr std::size_t MAX_MAIN_PART_BYTES = std::size_t{128} << 20;
inline constexpr std::size_t RATIO_GRACE_BYTES = std::size_t{100} << 10;
inline constexpr std::size_t MAX_INFLATE_RATIO = 100;
inline constexpr std::size_t MAX_RELS_BYTES = std::size_t{4} << 20;

/// Opens the package held in `package_bytes` (which must outlive the call), finds the
/// word-processing main part through the package relationships and returns its inflated bytes.
/// Throws IntakeError for everything that is not a readable .docx package.
PartBuffer read_main_document_part(std::string_view package_bytes);

/// A zip entry name from a part path: empty and "." segments dropped, ".." taking back the
/// segment before it (never above the package root), no leading slash.
std::string normalize_part_path(std::string_view path);

/// The zip entry name of the main part that read_main_document_part reads ("word/document.xml"
/// in most documents). Throws IntakeError as read_main_document_part does.
std::string main_document_part_name(std::string_view package_bytes);

} // namespace vantrel::intake::detail
