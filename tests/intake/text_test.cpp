#include "intake/text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vantrel::intake {
namespace {

TEST(WhiteSpace, ExactlyTheTwentyNineCodePoints) {
    std::size_t count = 0;
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        count += is_white_space(cp) ? 1 : 0;
    }
    EXPECT_EQ(count, 29u);
    for (const char32_t cp : {0x09u, 0x0Du, 0x1Cu, 0x1Fu, 0x20u, 0x85u, 0xA0u, 0x1680u, 0x2000u,
                              0x200Au, 0x2028u, 0x2029u, 0x202Fu, 0x205Fu, 0x3000u}) {
        EXPECT_TRUE(is_white_space(cp)) << std::hex << static_cast<unsigned>(cp);
    }
    for (const char32_t cp : {0x08u, 0x0Eu, 0x1Bu, 0x21u, 0x200Bu, 0x180Eu, 0xFEFFu, 0x3001u}) {
        EXPECT_FALSE(is_white_space(cp)) << std::hex << static_cast<unsigned>(cp);
    }
}

TEST(WhiteSpace, TrimBothEndsOnly) {
    struct Case {
        std::string_view in;
        std::string_view out;
    };
    const Case cases[] = {
        {"", ""},
        {"\u3000\u3000", ""},
        {" \t\n\u00A0x y\u2029\u3000", "x y"},
        {"\u3000第１条\u3000（目的）\u3000", "第１条\u3000（目的）"},
        {"\u200Bx\u200B", "\u200Bx\u200B"}, // zero-width space is not white space
        {"𠮷 😀", "𠮷 😀"},
        {"\u0085😀\u0085", "😀"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.in));
        EXPECT_EQ(trim_white_space(c.in), c.out);
    }
}

TEST(CodePoints, CountOffsetAndSliceOutsideTheBmp) {
    const std::string_view text = "a𠮷😀あ"; // 1 + 4 + 4 + 3 bytes
    EXPECT_EQ(code_point_count(text), 4u);
    EXPECT_EQ(code_point_count(""), 0u);
    EXPECT_EQ(byte_offset_of_code_point(text, 0), 0u);
    EXPECT_EQ(byte_offset_of_code_point(text, 2), 5u);
    EXPECT_EQ(byte_offset_of_code_point(text, 3), 9u);
    EXPECT_EQ(byte_offset_of_code_point(text, 4), text.size());
    EXPECT_EQ(byte_offset_of_code_point(text, 99), text.size());
    EXPECT_EQ(slice_code_points(text, 1, 3), "𠮷😀");
    EXPECT_EQ(slice_code_points(text, 3, 99), "あ");
    EXPECT_EQ(slice_code_points(text, 2, 2), "");
    EXPECT_EQ(slice_code_points(text, 3, 1), "");
    EXPECT_EQ(slice_code_points(text, 7, 9), "");
}

TEST(CodePoints, DecodeAdvancesOverEverySequenceAndPastMalformedBytes) {
    const std::string_view text = "a\u00E9あ𠮷\xFF";
    std::size_t pos = 0;
    EXPECT_EQ(next_code_point(text, pos), U'a');
    EXPECT_EQ(next_code_point(text, pos), U'\u00E9');
    EXPECT_EQ(next_code_point(text, pos), U'あ');
    EXPECT_EQ(next_code_point(text, pos), U'𠮷');
    EXPECT_EQ(pos, text.size() - 1);
    EXPECT_EQ(next_code_point(text, pos), char32_t{0xFFFD});
    EXPECT_EQ(pos, text.size());
}

TEST(CodePoints, Utf8Validity) {
    struct Case {
        std::string_view bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain", true},
        {"第1条 𠮷 😀 \U0010FFFF", true},
        {"\xC0\xAF", false},         // overlong '/'
        {"\xE0\x80\xAF", false},     // overlong
        {"\xF0\x80\x80\xAF", false}, // overlong
        {"\xED\xA0\x80", false},     // surrogate U+D800
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
        {"\xF0\x9F\x98", false},     // truncated emoji
        {"\x80", false},             // stray continuation byte
        {"a\xFE", false},
        {std::string_view("a\0b", 3), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        EXPECT_EQ(is_valid_utf8(c.bytes), c.valid);
    }
}

} // namespace
} // namespace vantrel::intake
