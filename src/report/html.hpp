#pragma once

#include "report/model.hpp"

#include <string>

namespace vantrel::report {

/// The report as one self-contained HTML document (UTF-8): inline CSS, no script, nothing
/// fetched. Stamp, counts, alerts and unfilled blanks come first, then the cards by category with
/// their advice and full sample clauses; an error report shows the stamp and the error. Every
/// text is escaped. The markup keeps to tables, divs and inline styles that Qt's rich-text
/// engine also lays out, so the window can print the same document to PDF; the print styles
/// give A4 pages on which no card is split.
std::string render_html(const Report& report);

} // namespace vantrel::report
