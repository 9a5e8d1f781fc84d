#include "intake/normalize.hpp"

#include "intake/text.hpp"

#include <utf8proc.h>

#include <cstdlib>
#include <memory>

namespace vantrel::intake {

namespace {

/// True when `cp` comes out of NFKC unchanged whatever surrounds it: no decomposition, not a
/// combining mark and never the second half of a composition (marks and Hangul jamo).
bool is_nfkc_inert(char32_t cp) noexcept {
    if (cp < 0x80) {
        return true;
    }
    if (cp >= 0x1100 && cp <= 0x11FF) {
        return false; // conjoining jamo compose algorithmically
    }
    const utf8proc_property_t* prop = utf8proc_get_property(static_cast<utf8proc_int32_t>(cp));
    return prop->decomp_seqindex == UINT16_MAX && prop->combining_class == 0 &&
           prop->category != UTF8PROC_CATEGORY_MN && prop->category != UTF8PROC_CATEGORY_MC &&
           prop->category != UTF8PROC_CATEGORY_ME;
}

/// Copies `text`, replacing each malformed UTF-8 byte with U+FFFD.
std::string repair_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        const char32_t cp = next_code_point(text, pos);
        if (cp == 0xFFFD && pos - start == 1) {
            out += "\xEF\xBF\xBD";
            continue;
        }
        out.append(text.substr(start, pos - start));
    }
    return out;
}

struct FreeDeleter {
    void operator()(utf8proc_uint8_t* p) const noexcept { std::free(p); }
};

std::string nfkc(std::string_view text) {
    // Most contract text (kanji, kana, ASCII) is already in NFKC; skip the library's
    // decompose-recompose round trip for it.
    bool inert = true;
    for (std::size_t pos = 0; pos < text.size() && inert;) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (byte < 0x80) {
            ++pos;
            continue;
        }
        inert = is_nfkc_inert(next_code_point(text, pos));
    }
    if (inert) {
        return std::string(text);
    }
    utf8proc_uint8_t* mapped = nullptr;
    const utf8proc_ssize_t len = utf8proc_map(
        reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
        static_cast<utf8proc_ssize_t>(text.size()), &mapped,
        static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_COMPAT));
    const std::unique_ptr<utf8proc_uint8_t, FreeDeleter> owner(mapped);
    if (len < 0) {
        // Only out-of-memory remains possible once the input is valid UTF-8.
        throw std::bad_alloc();
    }
    return std::string(reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(len));
}

} // namespace

std::string _normalize(std::optional<std::string_view> text) {
    if (!text || text->empty()) {
        return {};
    }
    std::string normalized;
    if (is_valid_utf8(*text)) {
        normalized = nfkc(*text);
    } else {
        normalized = nfkc(repair_utf8(*text));
    }
    const std::string_view trimmed = trim_white_space(normalized);
    if (trimmed.size() == normalized.size()) {
        return normalized;
    }
    return std::string(trimmed);
}

} // namespace vantrel::intake
