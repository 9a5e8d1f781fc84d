#include "intake/normalize.hpp"

#include "intake/text.hpp"
#include "normalize_detail.hpp"

#include <utf8proc.h>

#include <cstdint>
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

/// NFKC of valid UTF-8 `text` by the library, appended to `out`.
void append_library_nfkc(std::string_view text, std::string& out) {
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
    out.append(reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(len));
}

/// Full-width ASCII forms and the ideographic space, frequent in Japanese contracts: NFKC maps
/// each to one ASCII character. 0 for anything else.
char folded_ascii(char32_t cp) noexcept {
    if (cp >= 0xFF01 && cp <= 0xFF5E) {
        return static_cast<char>(cp - 0xFEE0);
    }
    return cp == 0x3000 ? ' ' : '\0';
}

bool inert_at(std::string_view text, std::size_t pos) noexcept {
    if (pos >= text.size()) {
        return true;
    }
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
        return true;
    }
    return is_nfkc_inert(next_code_point(text, pos));
}

/// NFKC of valid UTF-8 `text`, appended to `out`. Inert code points are copied and full-width
/// ASCII forms folded directly; only the stretches around other code points go through the
/// library, split where nothing can compose or reorder across.
void append_nfkc(std::string_view text, std::string& out) {
    constexpr std::size_t NONE = std::string_view::npos;
    // The code point copied just before, which a following mark may still compose with.
    std::size_t starter_in = NONE;
    std::size_t starter_out = NONE;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            starter_in = start;
            starter_out = out.size();
            out += text[pos++];
            continue;
        }
        const char32_t cp = next_code_point(text, pos);
        if (is_nfkc_inert(cp)) {
            starter_in = start;
            starter_out = out.size();
            out.append(text.substr(start, pos - start));
            continue;
        }
        const char folded = folded_ascii(cp);
        if (folded != '\0' && inert_at(text, pos)) {
            out += folded;
            starter_in = NONE;
            continue;
        }
        std::size_t begin = start;
        if (starter_in != NONE) {
            begin = starter_in;
            out.resize(starter_out);
        }
        std::size_t end = pos;
        while (!inert_at(text, end)) {
            next_code_point(text, end);
        }
        append_library_nfkc(text.substr(begin, end - begin), out);
        pos = end;
        starter_in = NONE;
    }
}

/// Where to end a piece of about `CHUNK` bytes: before a code point that nothing before it
/// can compose or reorder with. The whole rest when there is no such point nearby.
std::size_t piece_end(std::string_view text, std::size_t begin) {
    constexpr std::size_t CHUNK = std::size_t{64} << 10;
    constexpr std::size_t SEARCH = std::size_t{64} << 10;
    if (text.size() - begin <= CHUNK + SEARCH) {
        return text.size();
    }
    std::size_t pos = begin + CHUNK;
    while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) {
        ++pos;
    }
    const std::size_t limit = begin + CHUNK + SEARCH;
    while (pos < limit) {
        std::size_t next = pos;
        if (is_nfkc_inert(next_code_point(text, next))) {
            return pos;
        }
        pos = next;
    }
    return pos;
}

} // namespace

namespace detail {

bool normalize_bounded(std::string_view text, std::size_t max_bytes, std::string& out) {
    out.clear();
    std::string repaired;
    if (!is_valid_utf8(text)) {
        repaired = repair_utf8(text);
        text = repaired;
    }
    for (std::size_t begin = 0; begin < text.size();) {
        const std::size_t end = piece_end(text, begin);
        append_nfkc(text.substr(begin, end - begin), out);
        begin = end;
        // Before trimming: trailing white space may still be counted, which only errs
        // towards refusing sooner by at most that white space.
        if (out.size() > max_bytes && out.size() - max_bytes > (std::size_t{64} << 10)) {
            return false;
        }
    }
    const std::string_view trimmed = trim_white_space(out);
    if (trimmed.size() > max_bytes) {
        return false;
    }
    if (trimmed.size() != out.size()) {
        const std::size_t offset = static_cast<std::size_t>(trimmed.data() - out.data());
        const std::size_t length = trimmed.size();
        out.erase(0, offset);
        out.resize(length);
    }
    return true;
}

} // namespace detail

std::string _normalize(std::optional<std::string_view> text) {
    std::string out;
    if (text) {
        detail::normalize_bounded(*text, SIZE_MAX, out);
    }
    return out;
}

} // namespace vantrel::intake
