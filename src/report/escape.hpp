#pragma once

#include <string>
#include <string_view>

namespace vantrel::report {

/// Appends `text` to `out` for HTML text or a quoted attribute: & < > " ' become references,
/// invalid UTF-8 becomes U+FFFD, and C0 controls other than tab, CR and LF are dropped. Everything
/// else, emoji included, stays as it is.
void append_html_escaped(std::string& out, std::string_view text);
std::string html_escaped(std::string_view text);

/// Appends `text` to `out` for XML 1.0 character data or a quoted attribute: & < > " become
/// references, and what XML 1.0 forbids (invalid UTF-8, most C0 controls, U+FFFE, U+FFFF) is
/// replaced by U+FFFD, so the output always parses.
void append_xml_escaped(std::string& out, std::string_view text);

/// One CSV field as RFC 4180 writes it: quoted, with quotes doubled, when it holds a comma,
/// a quote, CR or LF; as it is otherwise. A field that starts with =, +, -, @, tab or CR gets a
/// leading apostrophe, so that a spreadsheet shows it as text instead of running it.
std::string csv_field(std::string_view text);

} // namespace vantrel::report
