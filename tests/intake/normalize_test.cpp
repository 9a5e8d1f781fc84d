#include "intake/normalize.hpp"

#include "intake/text.hpp"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace vantrel::intake {
namespace {

TEST(Normalize, AbsentEmptyAndWhiteSpaceOnlyGiveEmpty) {
    EXPECT_EQ(_normalize(std::nullopt), "");
    EXPECT_EQ(_normalize(""), "");
    EXPECT_EQ(_normalize(" \t\r\n\u3000\u00A0\u2003\u205F"), "");
}

TEST(Normalize, NfkcThenTrim) {
    struct Case {
        std::string_view in;
        std::string_view out;
    };
    const Case cases[] = {
        {"\u3000第１条（目的）\u3000", "第1条(目的)"},
        {"ｶﾞｲﾄﾞ", "ガイド"},                      // half-width katakana, voiced mark joins
        {"①②", "12"},                             // circled numbers
        {"ＡＢＣ ａｂｃ", "ABC abc"},             // case kept
        {"甲\u3000乙", "甲 乙"},                  // inner ideographic space becomes U+0020
        {"a\u00A0b", "a b"},                      // inner no-break space too
        {" 行1\n行2\t ", "行1\n行2"},             // inner line feed and tab stay
        {"e\u0301", "\u00E9"},                    // composition
        {"\uFF0D\u2011", "-\u2010"},              // full-width and no-break hyphens
        {"\u200B本文\u200B", "\u200B本文\u200B"}, // zero-width is not white space
        {"𠮷野家 😀", "𠮷野家 😀"},                 // outside the BMP, unchanged
        {"\u3000\u2160\u3000", "I"},              // Roman numeral, then trimmed
        {"\u3231", "(株)"},                       // parenthesised ideograph
        {"か\u3099", "が"},                       // combining voiced mark after an inert kana
        {"\u1100\u1161", "\uAC00"},               // Hangul jamo compose
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.in));
        EXPECT_EQ(_normalize(c.in), c.out);
    }
}

TEST(Normalize, InvalidUtf8IsRepairedNotRejected) {
    const std::string out = _normalize(std::string_view("a\xFF\xC0z"));
    EXPECT_EQ(out, "a\uFFFD\uFFFDz");
    EXPECT_TRUE(is_valid_utf8(out));
}

/// The fast path must agree with the library on every code point it lets through.
TEST(Normalize, AgreesWithUtf8procForEverySingleCodePoint) {
    for (char32_t cp = 1; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            continue;
        }
        utf8proc_uint8_t buf[8] = {};
        const auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(cp), buf);
        const std::string one(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
        utf8proc_uint8_t* expected = utf8proc_NFKC(buf);
        ASSERT_NE(expected, nullptr);
        const std::string want(trim_white_space(reinterpret_cast<const char*>(expected)));
        std::free(expected);
        ASSERT_EQ(_normalize(one), want) << std::hex << static_cast<unsigned>(cp);
    }
}

/// Random mixes of inert text, full-width forms, marks that compose or reorder, jamo and
/// compatibility characters must normalise exactly as the library does on the whole string.
TEST(Normalize, AgreesWithUtf8procOnMixedStrings) {
    const char* const alphabet[] = {
        "a",      "e",      "A",      " ",      "\u0301", "\u0323", "\u0307", "か",
        "\u3099", "\u309A", "ｶ",      "\uFF9E", "Ａ",     "１",     "（",     "\u3000",
        "\u00A0", "\u1100", "\u1161", "\u11A8", "가",     "①",      "𠮷",     "😀",
        "\u0B47", "\u0B3E", "\u1E0A", "第",     "条",     "\uFDFA", "\u2126", "\uFB01",
    };
    constexpr std::size_t SIZE = sizeof alphabet / sizeof alphabet[0];
    std::uint32_t state = 12345;
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int length = 1 + static_cast<int>(state % 9);
        for (int i = 0; i < length; ++i) {
            state = state * 1103515245u + 12345u;
            text += alphabet[(state >> 16) % SIZE];
        }
        utf8proc_uint8_t* expected =
            utf8proc_NFKC(reinterpret_cast<const utf8proc_uint8_t*>(text.c_str()));
        ASSERT_NE(expected, nullptr);
        const std::string want(trim_white_space(reinterpret_cast<const char*>(expected)));
        std::free(expected);
        ASSERT_EQ(_normalize(text), want) << text;
    }
}

} // namespace
} // namespace vantrel::intake
