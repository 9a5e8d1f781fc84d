#include "report/escape.hpp"

#include <cstdint>

namespace vantrel::report {

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

/// Length of the well-formed UTF-8 sequence at the start of `s` (1 to 4), with its code point;
/// 0 when the bytes there are not one.
std::size_t utf8_sequence(std::string_view s, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t length = 0;
    char32_t min = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (s.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) {
            return 0;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return length;
}

enum class Target { Html, Xml };

template <Target target> void append_escaped(std::string& out, std::string_view text) {
    out.reserve(out.size() + text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        const std::size_t length = utf8_sequence(text.substr(i), cp);
        if (length == 0) {
            out += REPLACEMENT;
            ++i;
            continue;
        }
        switch (cp) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += target == Target::Html ? "&#39;" : "'";
            break;
        default:
            if (cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r') {
                if constexpr (target == Target::Xml) {
                    out += REPLACEMENT;
                }
            } else if (cp == 0xFFFE || cp == 0xFFFF) {
                out += REPLACEMENT;
            } else {
                out.append(text.data() + i, length);
            }
            break;
        }
        i += length;
    }
}

} // namespace

void append_html_escaped(std::string& out, std::string_view text) {
    append_escaped<Target::Html>(out, text);
}

std::string html_escaped(std::string_view text) {
    std::string out;
    append_html_escaped(out, text);
    return out;
}

void append_xml_escaped(std::string& out, std::string_view text) {
    append_escaped<Target::Xml>(out, text);
}

std::string csv_field(std::string_view text) {
    // A spreadsheet runs a cell that starts like a formula; a file name or a message such as
    // "=HYPERLINK(...)" must stay text, so it gets the apostrophe that marks text there.
    const bool formula_like =
        !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
    if (!formula_like && text.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        std::string out(1, '\'');
        out.append(text);
        return out;
    }
    std::string out = formula_like ? "\"'" : "\"";
    for (const char c : text) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
    return out;
}

} // namespace vantrel::report
